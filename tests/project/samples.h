/*
 * Builds the projects and theme rows that the project tests write and read, and compares two
 * projects field by field. The small helpers each fill one group of ThemeRecord fields, so a
 * sample reads as a list of settings; fieldSurvey and view assemble the project and its views, and
 * sample combines them into three views. The expectSame functions walk project, then views, then
 * theme slots, adding a location such as "view 2 slot 1" to each failure so the message names the
 * field that differs. crlf gives the byte form of a file's text.
 */
#pragma once
// Projects to write and read in the tests, and field-by-field comparisons that name what differs.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "core/velmm1.h"
#include "platform/vb/cp932.h"
#include "project/vpj.h"
#include "support/qtprint.h"

namespace projtest {

// A theme row: its kind, names and file, and the name of its selection layer.
inline ThemeRecord theme(int16_t kind, const QString& name, const QString& work, const QString& file,
                         const QString& selLayer = {}) {
    ThemeRecord t;
    t.ShapeKind = kind;
    t.ThemeName = name;
    t.WorkName = work;
    t.FilePath = file;
    t.SelLayer = selLayer;
    return t;
}

// The symbol of a theme row: colour, size, style, and 1 in `shown` for a layer on the map.
inline void symbol(ThemeRecord& t, int32_t color, int16_t size, int16_t style = 0, int16_t shown = 0) {
    t.SymColor = color;
    t.SymSize = size;
    t.SymStyle = style;
    t.Shown = shown;
}

// The label settings of a theme row: field, font and size, with colour, bold and italic left at 0
// unless given.
inline void labels(ThemeRecord& t, const QString& field, const QString& font, int16_t size, int32_t color = 0,
                   int16_t bold = 0, int16_t italic = 0) {
    t.LabelField = field;
    t.LabelFont = font;
    t.LabelSize = size;
    t.LabelColor = color;
    t.LabelBold = bold;
    t.LabelItalic = italic;
}

// Graduated colours on `field` in `count` classes, switched on by `on`.
inline void gradation(ThemeRecord& t, int16_t on, const QString& field, int16_t count, const QString& file = {},
                      int32_t top = 0, int32_t bottom = 0) {
    t.GradOn = on;
    t.GradField = field;
    t.GradCount = count;
    t.GradFile = file;
    t.TopColor = top;
    t.BottomColor = bottom;
}

// The scale range within which the theme is drawn.
inline void scales(ThemeRecord& t, double min, double max) {
    t.MinScale = min;
    t.MaxScale = max;
}

// A project "現場調査" stored at `path`, with the global and toolbar colours of the samples.
inline project::Project fieldSurvey(const QString& path, project::Place mainWindow) {
    project::Project p;
    p.ProjName = QStringLiteral("現場調査");
    p.ProjPath = path;
    p.mainWindow = mainWindow;
    p.GlobalColors = {0xFFFFFF, 0xFFFF, 255, 0xFF8080};
    // Slot i gets 0xC0C0C0 minus i times 0x010101, so slot 0 is 0xC0C0C0, slot 1 0xBFBFBF and slot
    // 5 0xBBBBBB; since every slot differs, a shifted or swapped slot fails the comparison.
    for (size_t i = 0; i < p.ToolbarColors.size(); ++i) p.ToolbarColors[i] = 0xC0C0C0 - static_cast<int32_t>(i) * 0x010101;
    return p;
}

// A view from its window place, record, extent and themes; the theme vector is moved in, and an
// omitted list leaves the view without themes.
inline project::View view(project::Place window, const ViewRecord& record, project::Extent extent,
                          std::vector<ThemeRecord> themes = {}) {
    project::View v;
    v.window = window;
    v.record = record;
    v.extent = extent;
    v.themes = std::move(themes);
    return v;
}

// Three views, one of each coordinate system the views use most (UTM, plane rectangular, latitude
// and longitude), with themes of every kind carrying styles, labels, gradations, scale ranges,
// selections and Japanese names. Numbers need every digit a double has.
inline project::Project sample() {
    project::Project p = fieldSurvey(QStringLiteral("/home/user/地図/現場調査.VPJ"), {15, -60, 19200, 11520});

    ThemeRecord pnt = theme(0, QStringLiteral("基準点"), QStringLiteral("基準点"), QStringLiteral("/data/基準点.shp"),
                            QStringLiteral("TMPS1"));
    symbol(pnt, 255, 7, 3, 1);
    pnt.SelFlags = QStringLiteral("0110010");
    labels(pnt, QStringLiteral("名称"), QStringLiteral("ＭＳ ゴシック"), 9, 0x800000, 1, 1);
    scales(pnt, 25000, 500);
    // Commas in the work name and file path, a space in OrgPath, and below a label row with an
    // empty field.
    ThemeRecord line = theme(1, QStringLiteral("道路中心線"), QStringLiteral("road,center"),
                             QStringLiteral("/data/road,center.shp"), QStringLiteral("TMPS2"));
    symbol(line, 0x0080FF, 2, 4, 1);
    line.OrgPath = QStringLiteral("/data/old road.shp");
    labels(line, {}, QStringLiteral("ＭＳ 明朝"), 8);
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so it comes back equal only when written with
    // all 17 significant digits.
    scales(line, 0.1 + 0.2, 1e-7);
    ThemeRecord poly = theme(2, QStringLiteral("筆界"), QStringLiteral("fude"), QStringLiteral("/data/fude.shp"),
                             QStringLiteral("TMPS3"));
    symbol(poly, 0x00FF00, 1, 10);
    poly.OutColor = 0x404040;
    gradation(poly, 1, QStringLiteral("面積"), 100, QStringLiteral("/data/筆界.GIN"), 0x0000FF, 0xFF0000);
    poly.UniqueOn = 1;
    // A minimum above the maximum, and a negative maximum.
    scales(poly, 1e15, -2.5);
    // An image theme (kind 4) with no selection layer, shown.
    ThemeRecord image = theme(4, QStringLiteral("航空写真"), QStringLiteral("ortho.2024"), QStringLiteral("/img/ortho.2024.tif"));
    image.Shown = 1;
    project::View utm = view({0, 0, 9600, 7200}, {QStringLiteral("ＵＴＭビュー"), 0xFFFFFF, 0},
                             {3950123.4567890123, 3949000.25, 384000.125, 386543.987654321}, {pnt, line, poly, image});
    utm.centerX = 385272.0563271605;
    utm.centerY = 3949561.8533945063;

    ThemeRecord parcel = theme(2, QStringLiteral("地番"), QStringLiteral("chiban"), QStringLiteral("/data/chiban.shp"),
                               QStringLiteral("TMPS4"));
    parcel.SymColor = 0xFFFFC0;
    labels(parcel, QStringLiteral("地番"), QStringLiteral("ＭＳ Ｐゴシック"), 11, 0x0000C0);
    gradation(parcel, 0, QStringLiteral("地目"), 2);
    // 1234567890123.5 needs 14 significant digits, beyond what single precision or a short format
    // keeps.
    parcel.MaxScale = 1234567890123.5;
    project::View plane = view({300, 450, 7500, 6000}, {QStringLiteral("測量座標"), 0xE0FFFF, 1},
                               {-35000.5, -36000.25, -12000, -10500.125}, {parcel});
    plane.centerX = -11250.0625;
    plane.centerY = -35500.375;

    // The view of coordinate system 2 has black background 0 and no themes, so its theme list
    // stays empty.
    project::View geo = view({600, 900, 4800, 3600}, {QStringLiteral("十進緯度経度"), 0, 2},
                             {35.6812362, 35.6791, 139.7649308, 139.7712});  // no theme
    geo.centerX = 139.76806540000001;
    geo.centerY = 35.68016810000001;
    p.views = {utm, plane, geo};
    return p;
}

// Streams `where` and the field's name as written, e.g. "view 2 slot 1 SymColor"; it expands `a`,
// `b` and `where`, so every function using it names its parameters so.
#define PROJTEST_SAME(field) EXPECT_EQ(a.field, b.field) << where << " " #field
inline void expectSameTheme(const ThemeRecord& a, const ThemeRecord& b, const std::string& where) {
    PROJTEST_SAME(ThemeName); PROJTEST_SAME(WorkName); PROJTEST_SAME(FilePath); PROJTEST_SAME(OrgPath);
    PROJTEST_SAME(ShapeKind); PROJTEST_SAME(SymStyle); PROJTEST_SAME(SymColor); PROJTEST_SAME(Shown);
    PROJTEST_SAME(OutColor); PROJTEST_SAME(SymSize); PROJTEST_SAME(SelLayer); PROJTEST_SAME(SelFlags);
    PROJTEST_SAME(LabelField); PROJTEST_SAME(LabelFont); PROJTEST_SAME(LabelSize); PROJTEST_SAME(LabelBold);
    PROJTEST_SAME(LabelItalic); PROJTEST_SAME(LabelColor); PROJTEST_SAME(EditState); PROJTEST_SAME(GradOn);
    PROJTEST_SAME(GradField); PROJTEST_SAME(GradCount); PROJTEST_SAME(GradFile); PROJTEST_SAME(TopColor);
    PROJTEST_SAME(BottomColor); PROJTEST_SAME(UniqueOn); PROJTEST_SAME(MinScale); PROJTEST_SAME(MaxScale);
}

inline void expectSameViewRecord(const ViewRecord& a, const ViewRecord& b, const std::string& where) {
    PROJTEST_SAME(ViewName); PROJTEST_SAME(BackColor); PROJTEST_SAME(CoordSys);
}

inline void expectSameView(const project::View& a, const project::View& b, const std::string& where) {
    // stage is compared although the samples leave it as View's default.
    PROJTEST_SAME(stage);
    PROJTEST_SAME(window.left); PROJTEST_SAME(window.top); PROJTEST_SAME(window.width); PROJTEST_SAME(window.height);
    expectSameViewRecord(a.record, b.record, where);
    PROJTEST_SAME(extent.top); PROJTEST_SAME(extent.bottom); PROJTEST_SAME(extent.left); PROJTEST_SAME(extent.right);
    PROJTEST_SAME(centerX); PROJTEST_SAME(centerY);
    // On a size mismatch ASSERT_EQ returns from this function only, so the loop never indexes past
    // the shorter vector while the caller goes on with the next view.
    ASSERT_EQ(a.themes.size(), b.themes.size()) << where;
    for (size_t t = 0; t < a.themes.size(); ++t)
        expectSameTheme(a.themes[t], b.themes[t], where + " slot " + std::to_string(t));
}

// With the default empty `where`, messages read " view 1 ..." with a leading space.
inline void expectSameProject(const project::Project& a, const project::Project& b, const std::string& where = {}) {
    PROJTEST_SAME(ProjName); PROJTEST_SAME(ProjPath);
    PROJTEST_SAME(mainWindow.left); PROJTEST_SAME(mainWindow.top);
    PROJTEST_SAME(mainWindow.width); PROJTEST_SAME(mainWindow.height);
    PROJTEST_SAME(GlobalColors); PROJTEST_SAME(ToolbarColors);
    ASSERT_EQ(a.views.size(), b.views.size()) << where;
    for (size_t k = 0; k < a.views.size(); ++k)
        expectSameView(a.views[k], b.views[k], where + " view " + std::to_string(k + 1));
}
#undef PROJTEST_SAME

// The text of a file as CP932 bytes with CR LF after each line.
inline QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    // Each line is converted on its own and gets CR LF, the last included; an empty list gives an
    // empty array.
    for (const QString& l : lines) out += vb::toCp932(l) + "\r\n";
    return out;
}

}  // namespace projtest
