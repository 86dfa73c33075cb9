#pragma once
// Projects to write and read in the tests, and field-by-field comparisons that name what differs.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/velmm1.h"
#include "platform/vb/cp932.h"
#include "project/vpj.h"
#include "support/qtprint.h"

namespace projtest {

inline ThemeRecord theme(int16_t kind, const QString& name, const QString& work, const QString& file) {
    ThemeRecord t;
    t.ShapeKind = kind;
    t.ThemeName = name;
    t.WorkName = work;
    t.FilePath = file;
    return t;
}

// Three views, one of each coordinate system the views use most (UTM, plane rectangular, latitude
// and longitude), with themes of every kind carrying styles, labels, gradations, scale ranges,
// selections and Japanese names. Numbers need every digit a double has.
inline project::Project sample() {
    project::Project p;
    p.ProjName = QStringLiteral("現場調査");
    p.ProjPath = QStringLiteral("/home/user/地図/現場調査.VPJ");
    p.mainWindow = {15, -60, 19200, 11520};
    p.GlobalColors = {0xFFFFFF, 0xFFFF, 255, 0xFF8080};
    for (size_t i = 0; i < p.ToolbarColors.size(); ++i) p.ToolbarColors[i] = 0xC0C0C0 - static_cast<int32_t>(i) * 0x010101;

    project::View utm;
    utm.window = {0, 0, 9600, 7200};
    utm.record = {QStringLiteral("ＵＴＭビュー"), 0xFFFFFF, 0};
    utm.extent = {3950123.4567890123, 3949000.25, 384000.125, 386543.987654321};
    utm.centerX = 385272.0563271605;
    utm.centerY = 3949561.8533945063;
    ThemeRecord pnt = theme(0, QStringLiteral("基準点"), QStringLiteral("基準点"), QStringLiteral("/data/基準点.shp"));
    pnt.SymColor = 255;
    pnt.Shown = 1;
    pnt.SymSize = 7;
    pnt.SymStyle = 3;
    pnt.SelLayer = QStringLiteral("TMPS1");
    pnt.SelFlags = QStringLiteral("0110010");
    pnt.LabelField = QStringLiteral("名称");
    pnt.LabelFont = QStringLiteral("ＭＳ ゴシック");
    pnt.LabelSize = 9;
    pnt.LabelBold = 1;
    pnt.LabelItalic = 1;
    pnt.LabelColor = 0x800000;
    pnt.MinScale = 25000;
    pnt.MaxScale = 500;
    ThemeRecord line = theme(1, QStringLiteral("道路中心線"), QStringLiteral("road,center"), QStringLiteral("/data/road,center.shp"));
    line.SymColor = 0x0080FF;
    line.Shown = 1;
    line.SymSize = 2;
    line.SymStyle = 4;
    line.SelLayer = QStringLiteral("TMPS2");
    line.OrgPath = QStringLiteral("/data/old road.shp");
    line.LabelFont = QStringLiteral("ＭＳ 明朝");
    line.LabelSize = 8;
    line.MinScale = 0.1 + 0.2;
    line.MaxScale = 1e-7;
    ThemeRecord poly = theme(2, QStringLiteral("筆界"), QStringLiteral("fude"), QStringLiteral("/data/fude.shp"));
    poly.SymColor = 0x00FF00;
    poly.OutColor = 0x404040;
    poly.SymSize = 1;
    poly.SymStyle = 10;
    poly.SelLayer = QStringLiteral("TMPS3");
    poly.GradOn = 1;
    poly.GradField = QStringLiteral("面積");
    poly.GradCount = 100;
    poly.GradFile = QStringLiteral("/data/筆界.GIN");
    poly.TopColor = 0x0000FF;
    poly.BottomColor = 0xFF0000;
    poly.UniqueOn = 1;
    poly.MinScale = 1e15;
    poly.MaxScale = -2.5;
    ThemeRecord image = theme(4, QStringLiteral("航空写真"), QStringLiteral("ortho.2024"), QStringLiteral("/img/ortho.2024.tif"));
    image.Shown = 1;
    utm.themes = {pnt, line, poly, image};

    project::View plane;
    plane.window = {300, 450, 7500, 6000};
    plane.record = {QStringLiteral("測量座標"), 0xE0FFFF, 1};
    plane.extent = {-35000.5, -36000.25, -12000, -10500.125};
    plane.centerX = -11250.0625;
    plane.centerY = -35500.375;
    ThemeRecord parcel = theme(2, QStringLiteral("地番"), QStringLiteral("chiban"), QStringLiteral("/data/chiban.shp"));
    parcel.SymColor = 0xFFFFC0;
    parcel.SelLayer = QStringLiteral("TMPS4");
    parcel.LabelField = QStringLiteral("地番");
    parcel.LabelFont = QStringLiteral("ＭＳ Ｐゴシック");
    parcel.LabelSize = 11;
    parcel.LabelColor = 0x0000C0;
    parcel.GradField = QStringLiteral("地目");
    parcel.GradCount = 2;
    parcel.MaxScale = 1234567890123.5;
    plane.themes = {parcel};

    project::View geo;
    geo.window = {600, 900, 4800, 3600};
    geo.record = {QStringLiteral("十進緯度経度"), 0, 2};
    geo.extent = {35.6812362, 35.6791, 139.7649308, 139.7712};
    geo.centerX = 139.76806540000001;
    geo.centerY = 35.68016810000001;
    p.views = {utm, plane, geo};  // the last view has no theme
    return p;
}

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
    PROJTEST_SAME(stage);
    PROJTEST_SAME(window.left); PROJTEST_SAME(window.top); PROJTEST_SAME(window.width); PROJTEST_SAME(window.height);
    expectSameViewRecord(a.record, b.record, where);
    PROJTEST_SAME(extent.top); PROJTEST_SAME(extent.bottom); PROJTEST_SAME(extent.left); PROJTEST_SAME(extent.right);
    PROJTEST_SAME(centerX); PROJTEST_SAME(centerY);
    ASSERT_EQ(a.themes.size(), b.themes.size()) << where;
    for (size_t t = 0; t < a.themes.size(); ++t)
        expectSameTheme(a.themes[t], b.themes[t], where + " slot " + std::to_string(t));
}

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
    for (const QString& l : lines) out += vb::toCp932(l) + "\r\n";
    return out;
}

}  // namespace projtest
