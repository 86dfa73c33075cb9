// Polygon building on the map window: the command "CLEAN" makes a new polygon theme of the current
// theme's lines, the cleaning into the view's first theme, and the rebuild step of the split and cut
// operations, with the written polygons read back by GDAL's SQLite dialect (ST_IsValid, ST_Area).
#include <QDateTime>
#include <QProgressBar>
#include <QRegularExpression>

#include "../../shpwrite/ogrcheck.h"
#include "geometry/network.h"
#include "mapview/ui/mapview_fixture.h"
#include "support/scenario.h"

using namespace mapviewtest;

namespace {

class CleanTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
        // A square with a cross through it (four cells), the cross's line given twice and a dangle.
        streets = shapefile("streets", {"LINESTRING(0 0,0 100,100 100,100 0,0 0)", "LINESTRING(50 -10,50 110)",
                                        "LINESTRING(-10 50,110 50)", "LINESTRING(50 -10,50 110)",
                                        "LINESTRING(100 100,130 130)"});
    }

    // Count, valid count and total area of the polygons of a shapefile, read by ogrinfo.
    struct Summary {
        int n = -1, valid = -1;
        double area = -1;
    };
    Summary summary(const QString& shp) {
        const QString layer = QFileInfo(shp).completeBaseName();
        const QString out = shpwtest::run("ogrinfo", {"-q", "-dialect", "sqlite", "-sql",
                                                      QStringLiteral("SELECT COUNT(*) AS n, SUM(ST_IsValid(geometry)) "
                                                                     "AS valid, SUM(ST_Area(geometry)) AS area FROM \"%1\"")
                                                          .arg(layer),
                                                      shp})
                                .out;
        Summary s;
        auto grab = [&](const char* name) {
            const auto m = QRegularExpression(QStringLiteral("%1 \\(\\w+\\) = ([-0-9.e+]+)").arg(QLatin1String(name))).match(out);
            return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
        };
        s.n = static_cast<int>(grab("n"));
        s.valid = static_cast<int>(grab("valid"));
        s.area = grab("area");
        return s;
    }
    QString statusText() { return main->statusPanel(4); }

    QString streets;
};

TEST_F(CleanTest, CleanCommandMakesANewPolygonTheme) {
    MAPF& w = addView();
    showTheme(1, 0, "streets", streets, 1);
    w.Text1.setText("ALLSEL");
    ASSERT_EQ(m1().ThemeTable(0, 1).SelFlags, "11111");
    ASSERT_GT(m1().VertexCount, 0);
    dialogs().answerFile(data_.path() + "/cells.shp", 2);
    w.Text1.setText(QString());
    w.Text1.setText("CLEAN");
    ASSERT_EQ(m1().ThemeCount(1), 2);
    const ThemeRecord& made = m1().ThemeTable(0, 1);
    EXPECT_EQ(made.ShapeKind, 2);
    EXPECT_EQ(made.Shown, 1);
    EXPECT_EQ(m1().ThemeTable(1, 1).ThemeName, "streets");
    EXPECT_EQ(m1().CurTheme(1), 2);  // the source theme is current again
    EXPECT_TRUE(layerNames(1).contains(made.ThemeName));
    const Summary s = summary(tc.file("SPTEMP/" + made.WorkName + ".shp"));
    EXPECT_EQ(s.n, 4);
    EXPECT_EQ(s.valid, 4);
    EXPECT_NEAR(s.area, 10000, 1e-6);
    EXPECT_EQ(m1().ReadErr, 0);
    EXPECT_EQ(statusText(), "");
}

TEST_F(CleanTest, CleaningIntoTheFirstTheme) {
    const QString cells = shapefile("cells", {"POLYGON((500 500,600 500,600 600,500 500))"});
    MAPF& w = addView();
    showTheme(1, 1, "streets", streets, 1);
    showTheme(1, 0, "cells", cells, 2);
    m1().CurTheme(1) = 2;
    w.Text1.setText("ALLSEL");
    ASSERT_GT(m1().VertexCount, 0);
    m1().ThemeTable(0, 1).EditState = 1;
    w.CLEAN_SECREN();
    EXPECT_EQ(m1().CurTheme(1), 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).EditState, 0);
    EXPECT_EQ(m1().MapEditMode(1), 0);
    const Summary s = summary(tc.file("SPTEMP/cells.shp"));
    EXPECT_EQ(s.n, 4);
    EXPECT_EQ(s.valid, 4);
    EXPECT_NEAR(s.area, 10000, 1e-6);
}

// The written polygons, one per feature, read by ogrinfo: area, number of holes and the text of the
// geometry.
struct Written {
    double area = 0;
    int holes = -1;
    QString wkt;
};

std::vector<Written> written(const QString& shp) {
    const QString layer = QFileInfo(shp).completeBaseName();
    const QString listing = shpwtest::run("ogrinfo", {"-q", "-dialect", "sqlite", "-sql",
                                                      QStringLiteral("SELECT ST_Area(geometry) AS a, NumInteriorRing(geometry) "
                                                                     "AS h, AsText(geometry) AS w FROM \"%1\"")
                                                          .arg(layer),
                                                      shp})
                                .out;
    std::vector<Written> out;
    for (const QString& line : listing.split('\n')) {
        const QString t = line.trimmed();
        if (t.startsWith("OGRFeature")) out.emplace_back();
        if (out.empty()) continue;
        if (t.startsWith("a (Real) = ")) out.back().area = t.mid(11).toDouble();
        if (t.startsWith("h (Integer) = ")) out.back().holes = t.mid(14).toInt();
        if (t.startsWith("w (String) = ")) out.back().wkt = t.mid(13);
    }
    return out;
}

// The cases of polygon building as a user meets them, cleaned from the view's second theme into its
// first and read back by GDAL: every ring a polygon of its own without holes, and the points that
// the node-to-node edges carry.
TEST_F(CleanTest, RingsBecomeFeaturesOfOneRing) {
    struct Case {
        const char* what;
        QStringList lines;
        std::vector<double> areas;  // ascending
        QString carried;            // a piece of text every polygon holds
    } cases[] = {
        // A slanted rectangle and a line across the middles of its long sides: two halves, each with
        // the midpoint of the crossing line's edge between the sides.
        {"rectangle halves", {"LINESTRING(0 0,40 20,30 40,-10 20,0 0)", "LINESTRING(22 6,8 34)"}, {500, 500}, "15 20"},
        // Along the axes the edge's first point comes twice: the centre, in every quarter.
        {"square with a cross",
         {"LINESTRING(0 0,0 100,100 100,100 0,0 0)", "LINESTRING(50 -10,50 110)", "LINESTRING(-10 50,110 50)"},
         {2500, 2500, 2500, 2500},
         "50 50, 50 50"},
        {"island", {"LINESTRING(0 0,0 10,10 10,10 0,0 0)", "LINESTRING(3 3,3 6,6 6,6 3,3 3)"}, {9, 100}, ""},
        // The diagonal, the selection's last line, joins two corners without running along the
        // square: it stays and halves it.
        {"square with its diagonal", {"LINESTRING(0 0,0 10,10 10,10 0,0 0)", "LINESTRING(0 0,10 10)"}, {50, 50}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = data_.path() + QStringLiteral("/case%1").arg(++n);
        QDir().mkpath(dir);
        const QString lines = shapefile("lines", c.lines, dir);
        const QString cells = shapefile("cells", {"POLYGON((500 500,600 500,600 600,500 500))"}, dir);
        MAPF& w = addView();
        const int16_t v = w.ViewNo;
        showTheme(v, 1, QStringLiteral("lines%1").arg(n), lines, 1);
        showTheme(v, 0, QStringLiteral("cells%1").arg(n), cells, 2);
        m1().CurTheme(v) = 2;
        w.Text1.setText("ALLSEL");
        ASSERT_GT(m1().VertexCount, 0);
        w.CLEAN_SECREN();
        ASSERT_EQ(m1().ReadErr, 0);
        const std::vector<Written> got = written(tc.file("SPTEMP/" + m1().ThemeTable(0, v).WorkName + ".shp"));
        std::vector<double> areas;
        for (const Written& f : got) {
            areas.push_back(f.area);
            EXPECT_EQ(f.holes, 0) << f.wkt.toStdString();
            EXPECT_TRUE(f.wkt.startsWith("POLYGON")) << f.wkt.toStdString();
            if (!c.carried.isEmpty()) {
                EXPECT_TRUE(f.wkt.contains(c.carried)) << f.wkt.toStdString();
            }
        }
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t k = 0; k < areas.size(); ++k) EXPECT_NEAR(areas[k], c.areas[k], 1e-9);
    }
}

// The cleaning into the first theme writes its table with AppendRows as it finds it and clears it
// afterwards; the cleaning into a new theme clears it before it writes.
TEST_F(CleanTest, AppendRowsClearedAsEachCleaningDoes) {
    auto ids = [&](const QString& shp) {
        const QString listing =
            shpwtest::run("ogrinfo", {"-q", "-sql", QStringLiteral("SELECT ID FROM \"%1\"").arg(QFileInfo(shp).completeBaseName()), shp})
                .out;
        QStringList out;
        for (const QString& line : listing.split('\n'))
            if (line.trimmed().startsWith("ID ")) out << line.trimmed().section(" = ", 1);
        return out;
    };
    const QString cells = shapefile("cells", {"POLYGON((500 500,600 500,600 600,500 500))"});
    MAPF& w = addView();
    showTheme(1, 1, "streets", streets, 1);
    showTheme(1, 0, "cells", cells, 2);
    m1().CurTheme(1) = 2;
    w.Text1.setText("ALLSEL");
    m1().AppendRows(1) = 1;
    w.CLEAN_SECREN();
    EXPECT_EQ(m1().AppendRows(1), 0);
    EXPECT_EQ(ids(tc.file("SPTEMP/cells.shp")), QStringList({"0", "0", "0", "0"}));  // blank rows

    m1().CurTheme(1) = 2;
    m1().ThemeTable(1, 1).SelFlags.clear();
    m1().AppendRows(1) = 1;
    dialogs().answerFile(data_.path() + "/made.shp", 2);
    w.Text1.setText(QString());
    w.Text1.setText("CLEAN");
    EXPECT_EQ(m1().AppendRows(1), 0);
    EXPECT_EQ(ids(tc.file("SPTEMP/" + m1().ThemeTable(0, 1).WorkName + ".shp")), QStringList({"1", "2", "3", "4"}));
}

TEST_F(CleanTest, RebuildStepLeavesTheRingsForTheCaller) {
    MAPF& w = addView();
    showTheme(1, 0, "streets", streets, 1);
    w.Text1.setText("ALLSEL");
    EXPECT_TRUE(w.CLEAN_SEC2());
    int faces = 0;
    for (int32_t i = 0; i < m1().RingCount; ++i)
        if (m1().RingX(i) == FeatureMarkX && m1().RingY(i) == 0) ++faces;
    EXPECT_EQ(faces, 4);
    // The buffer is zeroed, its count that of the network; the hourglass and the text stay for the caller.
    ASSERT_GT(m1().VertexCount, 0);
    for (int32_t i = 0; i <= m1().VertexCount; ++i) ASSERT_EQ(m1().VertexX(i), 0) << i;
    EXPECT_FALSE(main->PBar1->isVisible());
}

TEST_F(CleanTest, FailuresWriteNothingAndSaySo) {
    const QString cells = shapefile("cells", {"POLYGON((500 500,600 500,600 600,500 500))"});
    MAPF& w = addView();
    showTheme(1, 1, "streets", streets, 1);
    showTheme(1, 0, "cells", cells, 2);
    // The first theme's working copy, which a failed cleaning must leave as it is.
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(QString(cells).replace(".shp", ext), tc.file(QStringLiteral("SPTEMP/cells") + ext)));
    auto smallBuffer = [&](int capacity = 24) {
        overflowingLines(capacity);
        m1().ThemeTable(1, 1).SelFlags = "1";  // the buffer holds the second theme's selection
    };
    smallBuffer();
    EXPECT_FALSE(w.CLEAN_SEC2());
    EXPECT_EQ(m1().ReadErr, 0);  // the failure is its caller's to act on, not every later command's
    EXPECT_EQ(m1().RingCount, 0);
    EXPECT_EQ(statusText(), "ERR CLEAN_SEC");
    smallBuffer();
    w.CLEAN_SECREN();
    EXPECT_EQ(m1().ReadErr, 1);
    EXPECT_EQ(statusText(), "ERR CLEAN_SEC");
    const Summary s = summary(tc.file("SPTEMP/cells.shp"));
    EXPECT_EQ(s.n, 1);  // the first theme's copy is as it was

    // A writer that cannot write the theme: the run says so, not that it succeeded.
    smallBuffer(1000);
    main->setStatusPanel(4, QString());
    m1().ThemeTable(0, 1).WorkName = "../cells";
    w.CLEAN_SECREN();
    EXPECT_EQ(m1().ReadErr, 1);
    EXPECT_EQ(statusText(), "ERR CLEAN_SEC");
}

// The string-path tracer writes the rings it keeps into the current theme, each a polygon that GDAL
// reads as an outer ring; a network without nodes gives nothing and leaves the theme alone; a network
// of more than 10000 entries is refused with a message before anything is changed.
TEST_F(CleanTest, StringPathTracerOnTheCurrentTheme) {
    const QString cells = shapefile("cells", {"POLYGON((500 500,600 500,600 600,500 500))"});
    MAPF& w = addView();
    showTheme(1, 0, "cells", cells, 2);
    const QString work = tc.file("SPTEMP/cells.shp");
    auto load = [&](const std::vector<std::vector<std::pair<double, double>>>& lines, int32_t capacity = 1000) {
        m1().VertexCapacity = capacity;
        m1().VertexX.ReDim(0, capacity);
        m1().VertexY.ReDim(0, capacity);
        m1().VertexCount = 0;
        auto put = [&](double x, double y) {
            m1().VertexX(m1().VertexCount) = x;
            m1().VertexY(m1().VertexCount) = y;
            ++m1().VertexCount;
        };
        for (const auto& l : lines) {
            for (const auto& [x, y] : l) put(x, y);
            put(FeatureMarkX, 0);
        }
        geometry::cleaning::PrepareNetwork(m1());
        m1().RingCount = 0;
        m1().TraceCount = 0;
    };

    // Lines that meet nowhere: no node, no path, nothing written; the bar ends full and hidden.
    load({{{0, 0}, {0, 10}}, {{5, 0}, {5, 10}}});
    const int32_t count = m1().VertexCount;
    ASSERT_GT(count, 0);
    main->PBar1->setVisible(true);
    w.CLEAN2();
    EXPECT_EQ(m1().VertexCount, count);
    for (int32_t i = 0; i <= count; ++i) ASSERT_EQ(m1().VertexX(i), 0) << i;
    EXPECT_EQ(m1().RingCount, 0);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(main->PBar1->value(), main->PBar1->maximum());
    EXPECT_FALSE(main->PBar1->isVisible());

    // Two squares side by side: the tracer keeps the right one, written clockwise.
    load({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}});
    w.CLEAN2();
    EXPECT_EQ(m1().VertexCount, m1().RingCount - 1);
    const std::vector<Written> got = written(work);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].area, 100, 1e-9);
    EXPECT_EQ(got[0].holes, 0);
    EXPECT_EQ(got[0].wkt, "POLYGON((10 10, 20 10, 20 0, 10 0, 10 10))");
    EXPECT_EQ(summary(work).valid, 1);

    // A street grid of more than 10000 entries: refused with the reason, nothing touched.
    std::vector<std::vector<std::pair<double, double>>> grid;
    for (int dir = 0; dir < 2; ++dir)
        for (int s = 0; s < 60; ++s) {
            std::vector<std::pair<double, double>> street;
            for (int k = 0; k < 100; ++k) {
                const double along = -5 + 600.0 * k / 99, across = 10.0 * s;
                street.push_back(dir == 0 ? std::make_pair(along, across) : std::make_pair(across, along));
            }
            grid.push_back(street);
        }
    load(grid, 100000);
    ASSERT_GT(m1().VertexCount, 10000);
    const int32_t before = m1().VertexCount;
    const double firstX = m1().VertexX(0);
    const QDateTime lastWrite = QFileInfo(work).lastModified();
    main->PBar1->setVisible(false);
    dialogs().answerMsgBox(ui::vbOK);
    w.CLEAN2();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].contains("10000")) << dialogs().messages()[0].toStdString();
    EXPECT_EQ(m1().VertexCount, before);
    EXPECT_EQ(m1().VertexX(0), firstX);
    EXPECT_EQ(m1().RingCount, 0);
    EXPECT_FALSE(main->PBar1->isVisible());
    EXPECT_EQ(QFileInfo(work).lastModified(), lastWrite);
}

// The streets of a view cleaned into the faces of its polygon theme, as a user sees it.
TEST_F(CleanTest, CleanScenario) {
    VTEST_SCENARIO_ONLY();
    const QString cells = shapefile("cells", {"POLYGON((500 500,600 500,600 600,500 500))"});
    MAPF& w = addView();
    showTheme(1, 1, "streets", streets, 1);
    showTheme(1, 0, "cells", cells, 2);
    w.Map1->setExtent(gis::Rectangle(-30, -30, 150, 150));
    m1().CurTheme(1) = 2;
    vtest::scenarioShot(*main, "clean-01-streets");
    w.Text1.setText("ALLSEL");
    vtest::scenarioShot(*main, "clean-02-streets-selected");
    w.CLEAN_SECREN();
    w.Map1->setExtent(gis::Rectangle(-30, -30, 150, 150));
    vtest::scenarioShot(*main, "clean-03-faces");
}

}  // namespace
