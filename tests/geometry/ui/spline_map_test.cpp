// Spline smoothing on a real map window: the user selects a line with the map's rectangle tool and
// the command box receives "SPL"; the line's working copy, read back by GDAL's ogrinfo, holds the
// smoothed line in the selected record's place (ends kept, samples counted, simple by GEOS) and the
// other records as they were (a vertex at (0, 0) among them). A selection of two lines leaves the
// working copy byte for byte as it was.
#include <geos_c.h>

#include <QLabel>
#include <QRegularExpression>

#include "mapview/ui/mapview_fixture.h"
#include "shpwrite/ogrcheck.h"
#include "support/scenario.h"

using namespace mapviewtest;

namespace {

bool simpleByGeos(const std::vector<double>& xy) {
    GEOSContextHandle_t h = GEOS_init_r();
    const auto n = static_cast<unsigned>(xy.size() / 2);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, i, xy[2 * i], xy[2 * i + 1]);
    GEOSGeometry* g = GEOSGeom_createLineString_r(h, seq);
    const bool simple = GEOSisSimple_r(h, g) == 1;
    GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
    return simple;
}

class SplineMapTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
    }

    // A line theme under shape edit, as the start of an edit leaves it: the theme's files copied into
    // SPTEMP under its WorkName, FilePath on the copy, OrgPath on the theme's own file.
    ThemeRecord& editedLines(const QStringList& wkts) {
        const QString own = shapefile("roads", wkts);
        for (const char* ext : {".shp", ".shx", ".dbf"})
            EXPECT_TRUE(QFile::copy(own.left(own.size() - 4) + ext, tc.file(QStringLiteral("SPTEMP/roads") + ext)));
        ThemeRecord& t = showTheme(1, 0, "roads", work(), 1);
        t.OrgPath = own;
        t.EditState = 1;
        t.SymSize = 2;
        t.Shown = 1;
        w->Map1->Layers().Item(0)->setVisible(true);
        w->Map1->setExtent(gis::Rectangle(-10, -10, 410, 310));
        w->Map1->Refresh();
        return t;
    }
    QString work() { return tc.file("SPTEMP/roads.shp"); }

    // The rectangle tool dragged over the map points' box.
    void selectBox(double x1, double y1, double x2, double y2) {
        if (m1().MapToolMode(1) != 140) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(1), 140);
        dragOnMap(*w, pixelOf(*w, x1, y1), pixelOf(*w, x2, y2));
    }
    void sendSpl() {
        w->Text1.setText(QString());
        w->Text1.setText(QStringLiteral("SPL"));
    }
    QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    MAPF* w = nullptr;
};

const QStringList Roads = {
    "LINESTRING (20 20,60 40,100 20,140 40)",
    "LINESTRING (200 100,260 160,320 120,380 200,300 260,220 240)",
    "LINESTRING (20 200,80 280,140 200)",
};

// The user's way: select the middle line with the rectangle tool, send "SPL".
TEST_F(SplineMapTest, SelectedLineIsSmoothedInItsPlace) {
    editedLines(Roads);
    selectBox(330, 110, 390, 210);
    ASSERT_EQ(m1().SelCount, 1);
    ASSERT_EQ(m1().SelList(0), 2);
    ASSERT_EQ(m1().VertexCount, 6);
    sendSpl();

    const QString listing = shpwtest::readsClean(work(), 3);
    const QStringList g = shpwtest::geometries(listing);
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0], "LINESTRING (20 20,60 40,100 20,140 40)");
    EXPECT_EQ(g[2], "LINESTRING (20 200,80 280,140 200)");
    const std::vector<double> xy = shpwtest::numbers(g[1]);
    // Six vertices: eleven control points, eight spans of 21 samples and the last vertex.
    ASSERT_EQ(xy.size(), 2u * 169);
    EXPECT_EQ(xy[0], 200);
    EXPECT_EQ(xy[1], 100);
    EXPECT_EQ(xy[xy.size() - 2], 220);
    EXPECT_EQ(xy[xy.size() - 1], 240);
    EXPECT_TRUE(simpleByGeos(xy));
    // The record keeps its attribute row.
    EXPECT_TRUE(listing.contains("NAME (String) = N2"));
    // The operation's end: the buffer empty, RingList two entries with the samples' count.
    EXPECT_EQ(m1().VertexCount, 0);
    EXPECT_EQ(m1().RingCount, 170);
    EXPECT_EQ(m1().RingX.UBound(), 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).EditState, 1);
    EXPECT_TRUE(layerNames(1).contains("roads"));
}

// Two lines selected: nothing is written, the status says so.
TEST_F(SplineMapTest, RefusedSelectionsLeaveTheWorkingCopy) {
    editedLines(Roads);
    const QByteArray before = bytes(work());
    selectBox(0, 0, 400, 300);
    ASSERT_EQ(m1().SelCount, 3);
    sendSpl();
    EXPECT_EQ(bytes(work()), before);
    EXPECT_EQ(main->statusPanel(4), "スプライン曲線化できません");
    EXPECT_GT(m1().VertexCount, 0);  // the selection's buffer stays for the next command
}

// A vertex at (0, 0) is a coordinate like any other: the theme that holds one is smoothed, and that
// record comes back as it was.
TEST_F(SplineMapTest, AThemeWithAVertexAtTheOriginIsSmoothed) {
    editedLines({"LINESTRING (100 100,200 150,300 100,350 200)", "LINESTRING (-5 -5,0 0,40 20)"});
    selectBox(280, 90, 360, 210);
    ASSERT_EQ(m1().SelCount, 1);
    sendSpl();
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(work(), 2));
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(shpwtest::numbers(g[0]).size(), 2u * 85);  // four vertices: seven control points, 85 samples
    EXPECT_EQ(g[1], "LINESTRING (-5 -5,0 0,40 20)");
    EXPECT_NE(main->statusPanel(4), "スプライン曲線化できません");
}

// A theme created new has no file of its own until its edit ends: its line is smoothed from the
// working copy and written there.
TEST_F(SplineMapTest, ALineOfAThemeCreatedNewIsSmoothedInItsWorkingCopy) {
    ThemeRecord& t = editedLines(Roads);
    t.FilePath = data_.filePath(QStringLiteral("saved/roads.shp"));  // nothing there yet
    t.OrgPath.clear();
    selectBox(330, 110, 390, 210);
    ASSERT_EQ(m1().SelCount, 1);
    sendSpl();
    EXPECT_NE(main->statusPanel(4), "スプライン曲線化できません");
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(work(), 3));
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0], "LINESTRING (20 20,60 40,100 20,140 40)");
    EXPECT_EQ(shpwtest::numbers(g[1]).size(), 2u * 169);
    EXPECT_EQ(g[2], "LINESTRING (20 200,80 280,140 200)");
    EXPECT_FALSE(QFile::exists(t.FilePath));
}

// A line of one or two vertices has no span and cannot be smoothed: refused as a selection of two
// lines is, the working copy byte for byte as it was (no one-point record in it), RingList and the
// buffer as they were.
struct ShortLine {
    const char* name;
    std::vector<std::pair<double, double>> vertices;  // the selected line as the buffer holds it
};

class ShortLineTest : public SplineMapTest, public ::testing::WithParamInterface<ShortLine> {};

TEST_P(ShortLineTest, IsRefused) {
    const ShortLine& c = GetParam();
    editedLines(Roads);
    const QByteArray before = bytes(work());
    m1().VertexCount = static_cast<int32_t>(c.vertices.size());
    for (size_t i = 0; i < c.vertices.size(); ++i)
        m1().VertexX(int64_t(i)) = c.vertices[i].first, m1().VertexY(int64_t(i)) = c.vertices[i].second;
    m1().SelList(0) = 2;
    m1().SelCount = 1;
    m1().RingCount = 0;
    sendSpl();
    EXPECT_EQ(bytes(work()), before);
    EXPECT_EQ(main->statusPanel(4), "スプライン曲線化できません");
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(work(), 3))[1],
              "LINESTRING (200 100,260 160,320 120,380 200,300 260,220 240)");
    EXPECT_EQ(m1().RingCount, 0);
    EXPECT_EQ(m1().VertexCount, static_cast<int32_t>(c.vertices.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortLineTest,
                         ::testing::Values(ShortLine{"OneVertex", {{260, 160}}},
                                           ShortLine{"TwoVertices", {{200, 100}, {260, 160}}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// In a point or polygon theme nothing is written, and the main window is told all the same.
TEST_F(SplineMapTest, PolygonThemeIsNotWrittenButTold) {
    const QString own = shapefile("parcels", {"POLYGON ((20 20,20 60,60 60,60 20,20 20))"});
    ThemeRecord& t = showTheme(1, 0, "parcels", own, 2);
    const QByteArray before = bytes(own);
    const double ring[][2] = {{20, 20}, {20, 60}, {60, 60}, {60, 20}, {20, 20}};
    m1().VertexCount = 5;
    for (int i = 0; i < 5; ++i) m1().VertexX(i) = ring[i][0], m1().VertexY(i) = ring[i][1];
    m1().SelList(0) = 1;
    m1().SelCount = 1;
    // What the main window is told, recorded in place of its commands for this test.
    QStringList told;
    main->CMDTXT.setHandler([&] {
        if (!main->CMDTXT.Text().isEmpty()) told << main->CMDTXT.Text();
    });
    sendSpl();
    EXPECT_EQ(bytes(t.FilePath), before);
    EXPECT_EQ(told, QStringList{"POMOV"});
    EXPECT_EQ(m1().VertexCount, 0);
    EXPECT_EQ(m1().RingX.UBound(), 1);
    EXPECT_EQ(main->statusPanel(4), "");
}

TEST_F(SplineMapTest, SplineScenario) {
    VTEST_SCENARIO_ONLY();
    editedLines(Roads);
    w->showMaximized();
    w->Map1->setExtent(gis::Rectangle(-10, -10, 410, 310));
    QApplication::processEvents();
    vtest::scenarioShot(*main, "01-lines-under-edit");
    selectBox(330, 110, 390, 210);
    vtest::scenarioShot(*main, "02-line-selected");
    sendSpl();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "03-line-smoothed");
}

}  // namespace
