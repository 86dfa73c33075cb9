// The map window's arithmetic without a widget: the extent history, the zoom-out extent, the scale
// readout and the scale ranges, and what closing a view clears and deletes.
#include <gtest/gtest.h>

#include <QFile>

#include "core/selfiles.h"
#include "core/velmm1.h"
#include "mapview/navigation.h"
#include "mapview/scale.h"
#include "mapview/viewclose.h"
#include "support/context.h"

using gis::Rectangle;

namespace {

TEST(ExtentHistory, KeepsTheTenLatestOldestFirst) {
    mapview::ExtentHistory h;
    EXPECT_EQ(h.count(), 0);
    for (int i = 1; i <= 10; ++i) h.push(Rectangle(i, 0, i + 1, 1));
    EXPECT_EQ(h.count(), 10);
    EXPECT_EQ(h.at(0).Left(), 1);
    EXPECT_EQ(h.at(9).Left(), 10);
    EXPECT_EQ(h.at(10), Rectangle());  // never written
    // The eleventh step: entries 1 to 9 move to 0 to 8, the new one lands at 9.
    h.push(Rectangle(11, 0, 12, 1));
    EXPECT_EQ(h.count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.at(i).Left(), i + 2) << i;
    EXPECT_EQ(h.at(10), Rectangle());
    EXPECT_THROW(h.at(11), vb::Error);
    EXPECT_THROW(h.at(-1), vb::Error);
}

TEST(ZoomOut, ClickAndBox) {
    const Rectangle e(0, 0, 1000, 800);  // centre (500, 400)
    const gis::Point p(100, 200);
    struct Case {
        const char* what;
        Rectangle r;
        std::optional<Rectangle> expected;
    } cases[] = {
        // One and a half times as wide and high, centred on the press.
        {"click", Rectangle(100, 200, 100, 200), Rectangle(-650, -400, 850, 800)},
        // a = 800 / 50 = 16, b = 1000 / 100 = 10: scaled by 16 about the press point.
        {"box", Rectangle(100, 200, 200, 250), Rectangle(100 - 8000, 200 - 6400, 100 + 8000, 200 + 6400)},
        // Equal ratios take b (the same factor).
        {"square box", Rectangle(0, 0, 500, 400), Rectangle(100 - 1000, 200 - 800, 100 + 1000, 200 + 800)},
        {"no height", Rectangle(100, 200, 300, 200), std::nullopt},
        {"no width", Rectangle(100, 200, 100, 300), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = mapview::ZoomOutExtent(e, c.r, p);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->Left(), c.expected->Left()) << c.what;
        EXPECT_DOUBLE_EQ(got->Right(), c.expected->Right()) << c.what;
        EXPECT_DOUBLE_EQ(got->Bottom(), c.expected->Bottom()) << c.what;
        EXPECT_DOUBLE_EQ(got->Top(), c.expected->Top()) << c.what;
    }
}

class ScaleTest : public vtest::ContextTest {};

TEST_F(ScaleTest, ReadoutOfAMetricView) {
    // A map 4092 twips high is 0.0721693 m on the screen.
    struct Case {
        double extentHeight;
        const char* text;
    } cases[] = {{1000, "13856.30"}, {1500, "20784.46"}, {0.5, "6.93"}, {1e9, "13856304985.34"}};
    for (const Case& c : cases) {
        const auto s = mapview::ScaleDenominator(ctx(), 0, Rectangle(0, 0, 10, c.extentHeight), 4092);
        ASSERT_TRUE(s);
        EXPECT_EQ(mapview::ScaleText(*s), c.text) << c.extentHeight;
    }
    // Any coordinate system but latitude and longitude reads map units as metres.
    for (int16_t sys : std::initializer_list<int16_t>{1, 3, -1})
        EXPECT_EQ(mapview::ScaleText(*mapview::ScaleDenominator(ctx(), sys, Rectangle(0, 0, 1, 1000), 4092)),
                  "13856.30");
    // A map without height has no scale.
    EXPECT_FALSE(mapview::ScaleDenominator(ctx(), 0, Rectangle(0, 0, 10, 10), 0));
    EXPECT_FALSE(mapview::ScaleDenominator(ctx(), 0, Rectangle(0, 0, 10, 10), -15));
}

TEST_F(ScaleTest, LatLongWithoutTheGeodesyLibraryReadsZero) {
    // No registration beside this program: both conversions keep the previous northing.
    ctx().m1.UtmNorth = 3874485;
    const auto s = mapview::ScaleDenominator(ctx(), mapview::CoordSysLatLong, Rectangle(139, 35, 139.1, 35.1), 4092);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, 0);
}

// A range is in force with both limits; a shown theme without one belongs on the map (Show puts a
// layer on only when it is not there), so a range cleared brings the theme back.
TEST(ScaleRange, InForceOnlyWhenShownWithBothLimits) {
    ThemeRecord t;
    t.Shown = 1;
    t.MinScale = 20000;
    t.MaxScale = 10000;
    using A = mapview::RangeAction;
    struct Case {
        double readout;
        A action;
    } inRange[] = {{20000, A::Show}, {10000, A::Show}, {13856.3, A::Show}, {20000.01, A::Hide},
                   {9999.99, A::Hide}, {0, A::Leave}, {-5, A::Leave}};
    for (const Case& c : inRange) EXPECT_EQ(mapview::ScaleRangeAction(t, c.readout), c.action) << c.readout;

    ThemeRecord onlyMin = t;
    onlyMin.MaxScale = 0;
    EXPECT_EQ(mapview::ScaleRangeAction(onlyMin, 30000), A::Show);
    ThemeRecord onlyMax = t;
    onlyMax.MinScale = 0;
    EXPECT_EQ(mapview::ScaleRangeAction(onlyMax, 5000), A::Show);
    ThemeRecord cleared = t;
    cleared.MinScale = cleared.MaxScale = 0;
    for (double r : {5000.0, 0.0}) EXPECT_EQ(mapview::ScaleRangeAction(cleared, r), A::Show) << r;
    ThemeRecord hidden = t;
    hidden.Shown = 0;
    EXPECT_EQ(mapview::ScaleRangeAction(hidden, 50000), A::Leave);
    // A minimum below the maximum is never in range.
    ThemeRecord crossed = t;
    crossed.MinScale = 5000;
    for (double r : {4000.0, 7000.0, 30000.0}) EXPECT_EQ(mapview::ScaleRangeAction(crossed, r), A::Hide) << r;
}

class ViewCloseTest : public vtest::ContextTest {
protected:
    ThemeRecord& slot(int i, int v, const QString& work, const QString& sel) {
        ThemeRecord& t = ctx().m1.ThemeTable(i, v);
        t.ThemeName = work.isEmpty() ? QString() : work + QStringLiteral("_theme");
        t.WorkName = work;
        t.SelLayer = sel;
        return t;
    }
    static QStringList withExtensions(const QString& base) {
        return {base + ".shp", base + ".shx", base + ".gen", base + ".dbf", base + ".dbt", base + ".cpg"};
    }
};

TEST_F(ViewCloseTest, FilesOfTheViewButNotThoseAnotherViewUses) {
    VELMM1& m1 = ctx().m1;
    m1.ThemeCount(2) = 3;
    slot(0, 2, "roads", "TMPS1");
    slot(1, 2, "", "TMPS2");            // no working name: no files
    slot(2, 2, "rivers", "TMPS3");
    slot(3, 2, "lakes", "TMPS4");       // slot ThemeCount: closing takes it too
    slot(4, 2, "towns", "TMPS5");       // past it: left alone
    slot(0, 1, "RIVERS", "TMPS9");      // the same data shown in view 1: its working copy stays
    slot(1, 1, "other", "TMPS4");       // a selection layer of the same name in view 1 stays
    QStringList expected = withExtensions("TMPS1") + withExtensions("SPTEMP/roads") + withExtensions("TMPS3") +
                           withExtensions("SPTEMP/lakes");
    EXPECT_EQ(mapview::ViewWorkFiles(m1, ctx().io, 2, tc.path()), expected);

    // Names that are not plain file names never reach a delete.
    slot(0, 2, "../../outside", "sub/TMPS1");
    slot(2, 2, "..", ".");
    EXPECT_EQ(mapview::ViewWorkFiles(m1, ctx().io, 2, tc.path()), withExtensions("SPTEMP/lakes"));
}

// Only the files the program made go, beside the program and in SPTEMP alike, and of those only the
// ones with data; a file of the view's names that another program wrote (in SPTEMP: a folder of the
// user's that SPTEMP is a link to) stays.
TEST_F(ViewCloseTest, DeletesOnlyTheProgramsFilesWithData) {
    VELMM1& m1 = ctx().m1;
    m1.ThemeCount(1) = 1;
    slot(0, 1, "roads", "TMPS1");
    slot(1, 1, "rivers", "TMPS2");
    m1.ThemeCount(1) = 2;
    core::NoteSelLayer(m1, ctx().io, tc.path(), "TMPS1");
    // Written by the program, through its Io.
    for (const char* name : {"TMPS1.shp", "TMPS1.GEN", "TMPS1.dbt", "SPTEMP/roads.dbf", "SPTEMP/roads.shx",
                             "SPTEMP/roads.cpg", "SPTEMP/roads.DBT"})
        tc.writeFile(QString::fromLatin1(name), "x");
    tc.writeFile("TMPS1.dbf", "");
    // Written by another program.
    for (const char* name : {"keep.shp", "TMPS2.shp", "TMPS2.dbf", "SPTEMP/rivers.shp", "SPTEMP/rivers.dbf"}) {
        QFile f(tc.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    mapview::DeleteViewWorkFiles(ctx(), 1);
    EXPECT_FALSE(QFile::exists(tc.file("TMPS1.shp")));
    EXPECT_FALSE(QFile::exists(tc.file("TMPS1.GEN")));  // the name is found in any case
    EXPECT_FALSE(QFile::exists(tc.file("TMPS1.dbt")));
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/roads.DBT")));
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/roads.dbf")));
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/roads.shx")));
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/roads.cpg")));
    EXPECT_TRUE(QFile::exists(tc.file("TMPS1.dbf")));  // empty: File_Chk fails
    EXPECT_TRUE(QFile::exists(tc.file("keep.shp")));
    EXPECT_TRUE(QFile::exists(tc.file("TMPS2.shp")));  // the user's, though a selection layer's name
    EXPECT_TRUE(QFile::exists(tc.file("TMPS2.dbf")));
    EXPECT_TRUE(QFile::exists(tc.file("SPTEMP/rivers.shp")));
    EXPECT_TRUE(QFile::exists(tc.file("SPTEMP/rivers.dbf")));
}

TEST_F(ViewCloseTest, ClearingKeepsOrgPathAndGradation) {
    VELMM1& m1 = ctx().m1;
    m1.ThemeCount(3) = 1;
    m1.CurTheme(3) = 1;
    m1.MapToolMode(3) = 141;
    m1.MapEditMode(3) = 3;
    for (int i : {0, 1, 2}) {
        ThemeRecord& t = slot(i, 3, QStringLiteral("w%1").arg(i), "TMPS1");
        t.OrgPath = "/data/org.shp";
        t.GradOn = 1;
        t.GradField = "POP";
        t.GradCount = 5;
        t.GradFile = "/data/pop.GIN";
        t.TopColor = 255;
        t.BottomColor = 65280;
        t.UniqueOn = 1;
        t.MinScale = 20000;
        t.LabelField = "NAME";
        t.EditState = 1;
    }
    mapview::ClearView(m1, 3);
    EXPECT_EQ(m1.MapToolMode(3), 0);
    EXPECT_EQ(m1.MapEditMode(3), 0);
    EXPECT_EQ(m1.CurTheme(3), 0);
    for (int i : {0, 1}) {
        const ThemeRecord& t = m1.ThemeTable(i, 3);
        EXPECT_TRUE(t.ThemeName.isEmpty() && t.WorkName.isEmpty() && t.SelLayer.isEmpty() && t.LabelField.isEmpty());
        EXPECT_EQ(t.EditState, 0);
        EXPECT_EQ(t.MinScale, 0);
        EXPECT_EQ(t.OrgPath, "/data/org.shp");
        EXPECT_EQ(t.GradField, "POP");
        EXPECT_EQ(t.GradFile, "/data/pop.GIN");
        EXPECT_EQ(t.BottomColor, 65280);
        EXPECT_EQ(t.UniqueOn, 1);
    }
    EXPECT_EQ(m1.ThemeTable(2, 3).WorkName, "w2");  // past ThemeCount

    m1.ViewCount = 3;
    m1.ViewTable(3).ViewName = "View03";
    mapview::ResetAllViews(m1);
    EXPECT_EQ(m1.ViewCount, 0);
    EXPECT_EQ(m1.ThemeCount(3), 0);
    EXPECT_TRUE(m1.ThemeTable(2, 3).WorkName.isEmpty());
    EXPECT_TRUE(m1.ThemeTable(0, 3).OrgPath.isEmpty());
    EXPECT_TRUE(m1.ViewTable(3).ViewName.isEmpty());
}

}  // namespace
