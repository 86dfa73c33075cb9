// The windows' save-as writers and rewrites of a working copy: the save dialog, the theme the saved
// file becomes, the layer a rewrite puts back on the map, and what a failure leaves.
#include <gtest/gtest.h>

#include <QDir>

#include <functional>

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "shpwrite/fixture.h"
#include "shpwrite/ogrcheck.h"
#include "support/scenario.h"

using shpwtest::setBuffer;

namespace {

using XY = std::pair<double, double>;

// Squares k = 1, 2, ...: (10k, 0) - (10k + 5, 5), a FeatureMark between them.
std::vector<XY> squares(int n) {
    std::vector<XY> out;
    for (int k = 1; k <= n; ++k) {
        if (k > 1) out.push_back({FeatureMarkX, 0});
        const double x = 10.0 * k;
        for (XY p : std::vector<XY>{{x, 0}, {x, 5}, {x + 5, 5}, {x + 5, 0}, {x, 0}}) out.push_back(p);
    }
    return out;
}

QStringList squareWkts(int n) {
    QStringList out;
    for (int k = 1; k <= n; ++k)
        out << QStringLiteral("POLYGON ((%1 0,%1 5,%2 5,%2 0,%1 0))").arg(10 * k).arg(10 * k + 5);
    return out;
}

class RewriteWindows : public mapviewtest::MapViewTest {
protected:
    gis::MapLayer* layerNamed(int v, const QString& name) {
        for (const auto& l : window(v).Map1->Layers())
            if (l->Name() == name) return dynamic_cast<gis::MapLayer*>(l.get());
        return nullptr;
    }
};

TEST_F(RewriteWindows, SaveAsRegistersTheSavedFileOnce) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const int v = (addView(), m1().ViewCount);
    setBuffer(m1(), squares(2));
    const QString chosen = tc.root() + "/v1.2/parcels";
    ASSERT_TRUE(QDir().mkpath(tc.root() + "/v1.2"));
    dialogs().answerFile(chosen);
    main->SHP_WRT_Poly();
    const auto& shown = dialogs().shown().back();
    EXPECT_EQ(shown.state.DialogTitle, "シェープファイル保存(Polygon Shape)");
    EXPECT_EQ(shown.state.FilterIndex, 2);
    EXPECT_EQ(m1().SaveFailed, 0);
    EXPECT_TRUE(QFile::exists(chosen + ".shp"));
    ASSERT_EQ(m1().ThemeCount(v), 1);
    EXPECT_EQ(m1().ThemeTable(0, v).FilePath, chosen + ".shp");
    EXPECT_EQ(m1().ThemeTable(0, v).ShapeKind, 2);

    // The same file again from the map window: rewritten in place, no second theme.
    dialogs().answerFile(chosen + ".shp");
    window(v).SHP_WRT_Poly();
    EXPECT_EQ(m1().ThemeCount(v), 1);
    EXPECT_FALSE(tc.exists("POLTEMP.gen"));
}

TEST_F(RewriteWindows, ACancelledOrFailedSaveSaysSo) {
    const int v = (addView(), m1().ViewCount);
    setBuffer(m1(), {{1, 2}, {3, 4}});
    dialogs().cancelCommon();
    window(v).SHP_WRT_Point();
    EXPECT_EQ(m1().SaveFailed, 1);
    EXPECT_TRUE(dialogs().messages().isEmpty());

    m1().SaveFailed = 0;
    dialogs().answerFile(tc.root() + "/no such folder/points.shp");
    dialogs().answerMsgBox(ui::vbOK);
    window(v).SHP_WRT_Point();
    EXPECT_EQ(m1().SaveFailed, 1);
    EXPECT_EQ(dialogs().messages(), QStringList({"SHPファイル書き込みエラー"}));
    EXPECT_EQ(m1().ThemeCount(v), 0);

    dialogs().answerFile(tc.root() + "/no such folder/lines.shp");
    dialogs().answerMsgBox(ui::vbOK);
    main->SHP_WRT_Line();
    EXPECT_EQ(dialogs().messages().last(), "SHPファイル読込エラー");
}

// The working copy's layer is drawn as a theme under edit is, whichever rewrite wrote it: in the edit
// colour, with the theme's own size and style.
TEST_F(RewriteWindows, WholeRewriteShowsTheWorkingCopyAsAThemeUnderEdit) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const int v = (addView(), m1().ViewCount);
    // Without a current theme nothing is written.
    setBuffer(m1(), squares(1));
    main->Line_DrawALL();
    EXPECT_TRUE(m1().LastErrorText.startsWith("(Line_DrawALL)")) << m1().LastErrorText.toStdString();
    EXPECT_EQ(QDir(tc.file("SPTEMP")).entryList(QDir::Files | QDir::Hidden), QStringList());
    m1().LastErrorText.clear();

    const QString own = shapefile("parcels", squareWkts(3));
    ThemeRecord& t = showTheme(v, 0, "parcels", own, 2);
    t.SymColor = 0x123456;
    m1().GlobalColors(EditColorIndex) = 255;
    setBuffer(m1(), squares(2));  // the third feature deleted
    m1().DelList(0) = 3;
    m1().DelCount = 1;
    main->Poly_DrawALL();
    EXPECT_TRUE(m1().LastErrorText.isEmpty()) << m1().LastErrorText.toStdString();
    EXPECT_EQ(layerNames(v).count("parcels"), 1);
    gis::MapLayer* layer = layerNamed(v, "parcels");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(QFileInfo(layer->File()).canonicalFilePath(), QFileInfo(tc.file("SPTEMP/parcels.shp")).canonicalFilePath());
    EXPECT_EQ(layer->Symbol().Color(), 255u);
    EXPECT_EQ(layer->Records()->Count(), 2);

    // Under edit, a failed rewrite (its working table gone) leaves the layer as it was.
    t.EditState = 1;
    t.FilePath = tc.file("SPTEMP/parcels.shp");
    QFile::remove(tc.file("SPTEMP/parcels.dbf"));
    m1().DelCount = 0;
    main->Poly_DrawALL();
    EXPECT_TRUE(m1().LastErrorText.startsWith("(POLY_DrawALL)")) << m1().LastErrorText.toStdString();
    EXPECT_EQ(layerNamed(v, "parcels"), layer);
}

// The main window's point rewrite takes the vertex markers "PPTEMP" off the map before it
// converts, as the main window's point converter does, and draws the points in the edit colour
// with the theme's own size and style.
TEST_F(RewriteWindows, MainWindowPointRewriteTakesTheMarkersOffAndDrawsInTheEditColour) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const int v = (addView(), m1().ViewCount);
    const QString own = shapefile("wells", {"POINT (1 1)", "POINT (2 2)"});
    ThemeRecord& t = showTheme(v, 0, "wells", own, 0);
    t.SymColor = 0x123456;
    t.SymSize = 7;
    t.SymStyle = 2;
    m1().GlobalColors(EditColorIndex) = 0x0000FF;
    auto markers = std::make_shared<gis::MapLayer>(ctx().io);
    markers->setFile(own);
    markers->setName("PPTEMP");
    window(v).Map1->Layers().Add(markers);
    setBuffer(m1(), {{1, 1}, {2, 2}, {3, 3}});
    main->Point_DrawALL();
    EXPECT_TRUE(m1().LastErrorText.isEmpty()) << m1().LastErrorText.toStdString();
    EXPECT_EQ(layerNames(v), QStringList{"wells"});
    gis::MapLayer* layer = layerNamed(v, "wells");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Records()->Count(), 3);
    EXPECT_EQ(layer->Symbol().Color(), 0x0000FFu);
    EXPECT_EQ(layer->Symbol().Size(), 7);
    EXPECT_EQ(layer->Symbol().Style(), 2);
}

// A rewrite puts the theme's new layer at its place in the list, under the theme above it: the main
// window's whole rewrite put it on top of the map, over the theme above it.
TEST_F(RewriteWindows, ARewritePutsTheLayerAtItsPlaceInTheList) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const int v = (addView(), m1().ViewCount);
    showTheme(v, 2, "below", shapefile("below", squareWkts(1)), 2);
    showTheme(v, 0, "above", shapefile("above", squareWkts(1)), 2);
    showTheme(v, 1, "lines", shapefile("lines", {"LINESTRING (0 0,1 1)", "LINESTRING (2 2,3 3)"}), 1);
    ASSERT_EQ(layerNames(v), QStringList({"above", "lines", "below"}));
    const std::pair<const char*, std::function<void()>> rewrites[] = {
        {"the map window's rewrite after a split", [&] { window(v).Line_DrawALL2(); }},
        {"the main window's whole rewrite", [&] { main->Line_DrawALL(); }},
    };
    for (const auto& [what, rewrite] : rewrites) {
        SCOPED_TRACE(what);
        // The second line became two.
        setBuffer(m1(), {{0, 0}, {1, 1}, {FeatureMarkX, 0}, {2, 2}, {2.5, 2.5}, {FeatureMarkX, 0}, {2.5, 2.5}, {3, 3}});
        m1().VertexX(0) = 0.5;  // (0, 0) would end the data
        rewrite();
        EXPECT_TRUE(m1().LastErrorText.isEmpty()) << m1().LastErrorText.toStdString();
        EXPECT_EQ(layerNames(v), QStringList({"above", "lines", "below"}));
        EXPECT_EQ(layerNamed(v, "lines")->Records()->Count(), 3);
    }
}

TEST_F(RewriteWindows, BufferResetsAndReliefFiles) {
    const int v = (addView(), m1().ViewCount);
    setBuffer(m1(), squares(1));
    m1().MapEditMode(v) = 3;  // a polygon being digitised keeps its vertices
    main->Poly_Ini();
    EXPECT_EQ(m1().VertexX(0), 10);
    m1().MapEditMode(v) = 2;
    main->Poly_Ini();
    EXPECT_EQ(m1().VertexX(0), 0);
    EXPECT_EQ(m1().VertexCount, 0);

    setBuffer(m1(), squares(2));
    main->Line_Ini();
    EXPECT_EQ(m1().VertexCount, 0);
    EXPECT_EQ(m1().VertexX.UBound(), m1().VertexCapacity);

    setBuffer(m1(), squares(2));
    main->Poly_Draw_New(tc.file("SPTEMP"), "THREED");
    EXPECT_TRUE(tc.exists("SPTEMP/THREED.shp") && tc.exists("SPTEMP/THREED.dbf") && tc.exists("SPTEMP/THREED.gen"));
    main->Poly_Draw_New(tc.file("no such folder"), "THREED");
    EXPECT_FALSE(QDir(tc.file("no such folder")).exists());
    EXPECT_EQ(m1().LastErrorText, "");  // ended silently, without a note
}

// A failed rewrite leaves its note in the shared status text ("(name)" and the error's message) only
// when it is one of the main window's whole rewrites or the polygon rewrite after edits; the map
// window's whole rewrites and its line rewrite after edits end without one.
TEST_F(RewriteWindows, OnlyTheRewritesThatNoteTheirFailureLeaveANote) {
    MAPF& w = addView();
    m1().CurTheme(m1().ViewCount) = 0;  // no current theme: every rewrite fails
    struct Case {
        const char* what;
        std::function<void()> run;
        QString note;
    } cases[] = {
        {"main Point_DrawALL", [&] { main->Point_DrawALL(); }, "(Point_DrawALL)"},
        {"main Line_DrawALL", [&] { main->Line_DrawALL(); }, "(Line_DrawALL)"},
        {"main Poly_DrawALL", [&] { main->Poly_DrawALL(); }, "(POLY_DrawALL)"},
        {"map Poly_DrawALL2", [&] { w.Poly_DrawALL2(); }, "(Poly_DrawALL2)"},
        {"map Line_DrawALL2", [&] { w.Line_DrawALL2(); }, ""},
        {"map Line_DrawALL", [&] { w.Line_DrawALL(); }, ""},
        {"map Poly_DrawALL", [&] { w.Poly_DrawALL(); }, ""},
        {"map Poly_Draw", [&] { w.Poly_Draw(); }, ""},
        {"map Point_Draw3", [&] { w.Point_Draw3(); }, ""},
    };
    for (const Case& c : cases) {
        m1().LastErrorText.clear();
        setBuffer(m1(), squares(1));
        c.run();
        if (c.note.isEmpty()) {
            EXPECT_EQ(m1().LastErrorText, "") << c.what;
        } else {
            EXPECT_TRUE(m1().LastErrorText.startsWith(c.note)) << c.what << ": " << m1().LastErrorText.toStdString();
            EXPECT_GT(m1().LastErrorText.size(), c.note.size()) << c.what << ": the error's message follows";
        }
    }
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// The map window's buffer resets, and its fixed-path writers in the program folder: the buffer's
// vertices as one closed ring, and the window's two arcs.
TEST_F(RewriteWindows, MapWindowBufferResetsAndFixedPathWriters) {
    MAPF& w = addView();
    const int v = m1().ViewCount;
    setBuffer(m1(), squares(1));
    m1().MapEditMode(v) = 4;  // a rectangle being digitised keeps its vertices
    w.Poly_Ini();
    EXPECT_EQ(m1().VertexCount, 5);
    m1().MapEditMode(v) = 0;
    w.Poly_Ini();
    EXPECT_EQ(m1().VertexCount, 0);
    setBuffer(m1(), squares(1));
    w.Point_Ini();
    EXPECT_EQ(m1().VertexCount, 0);
    setBuffer(m1(), squares(1));
    w.Line_Ini();
    EXPECT_EQ(m1().VertexX(0), 0);

    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    setBuffer(m1(), {{0, 0}, {0, 5}, {5, 5}, {5, 0}});
    w.PL_Draw();
    EXPECT_TRUE(m1().LastErrorText.isEmpty()) << m1().LastErrorText.toStdString();
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(tc.file("GENSHP3.shp"), 1)),
              QStringList{"POLYGON ((0 0,0 5,5 5,5 0,0 0))"});
    EXPECT_TRUE(tc.exists("GENSHP3.gen"));

    w.ArcXY = {1, 2, 3, 4, 5, 6, 7, 8};
    w.ArcGen();
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(tc.file("GENSHP.shp"), 2)),
              (QStringList{"LINESTRING (1 2,3 4)", "LINESTRING (5 6,7 8)"}));
}

// The point converter's variant of either window: the points of the generate file (the index
// column passed over, END skipped) as a new pair with a new table of their own, whatever the active
// view digitises: a table there, which the window's converter would keep and append to during point
// input, is written anew with the IDs 1 .. n. The main window's variant leaves the vertex markers on
// the map and LastDbfPath as they were.
TEST_F(RewriteWindows, PointConverterVariantsWriteANewTableWhateverTheViewDigitises) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    MAPF& w = addView();
    const int v = m1().ViewCount;
    m1().MapEditMode(v) = 1;
    auto markers = std::make_shared<gis::MapLayer>(ctx().io);
    markers->setFile(shapefile("markers", {"POINT (0 0)"}));
    markers->setName("PPTEMP");
    w.Map1->Layers().Add(markers);
    m1().LastDbfPath = "before.dbf";
    const QString gen = data_.path() + "/points.gen";
    {
        QFile f(gen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shpwtest::crlf({"7  1   2", "3  3   4", "9  5   6", "END", "END"}));
    }
    const struct {
        const char* window;
        std::function<void(const QString&)> convert;
    } cases[] = {
        {"map", [&](const QString& base) { w.Point_EntR(gen, base); }},
        {"main", [&](const QString& base) { main->Point_EntR(gen, base); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // The old pair: two points with a table of names.
        const QString shp = shapefile(c.window, {"POINT (8 8)", "POINT (9 9)"});
        c.convert(shp.chopped(4));
        const QString listing = shpwtest::readsClean(shp, 3);
        EXPECT_EQ(shpwtest::geometries(listing), (QStringList{"POINT (1 2)", "POINT (3 4)", "POINT (5 6)"}));
        EXPECT_EQ(shpwtest::fieldValues(listing, "ID"), (QStringList{"1", "2", "3"}));
        EXPECT_FALSE(listing.contains("NAME")) << listing.toStdString();
    }
    EXPECT_EQ(m1().LastDbfPath, "before.dbf");
    EXPECT_TRUE(layerNames(v).contains("PPTEMP"));
}

TEST_F(RewriteWindows, RewriteScenario) {
    VTEST_SCENARIO_ONLY();
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    MAPF& w = addView();
    const int v = m1().ViewCount;
    showTheme(v, 0, "parcels", shapefile("parcels", squareWkts(4)), 2);
    m1().ThemeTable(0, v).Shown = 1;
    main->LayLstDraw();
    w.Map1->setExtent(w.Map1->FullExtent());
    QApplication::processEvents();
    vtest::scenarioShot(*main, "10-rewrite-theme");
    // The second and fourth parcels deleted: the working copy holds the others.
    std::vector<XY> kept;
    for (int k : {1, 3}) {
        if (!kept.empty()) kept.push_back({FeatureMarkX, 0});
        for (XY p : std::vector<XY>{{10.0 * k, 0}, {10.0 * k, 5}, {10.0 * k + 5, 5}, {10.0 * k + 5, 0}, {10.0 * k, 0}})
            kept.push_back(p);
    }
    setBuffer(m1(), kept);
    m1().DelList(0) = 2;
    m1().DelList(1) = 4;
    m1().DelCount = 2;
    main->Poly_DrawALL();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "20-rewrite-working-copy");
    // Saved under a new name: a theme of the view.
    dialogs().answerFile(tc.root() + "/kept.shp");
    main->SHP_WRT_Poly();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "30-rewrite-saved-as-theme");
}

}  // namespace
