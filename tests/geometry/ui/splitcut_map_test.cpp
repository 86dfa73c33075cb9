// Split, cut and donut on a real map window: a feature selected with the point tool, copied to the
// clipboard with "BUN1", the cutting shape drawn with synthetic mouse events in the split and cut
// edit modes; GDAL reads the rewritten working copy: its pieces valid, their areas the original's,
// the attribute rows in step, a donut's hole a hole.
#include <QDateTime>
#include <QFileInfo>
#include <QProgressBar>
#include <QThread>

#include "geometry/shapeinput.h"

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "shpwrite/ogrcheck.h"
#include "support/scenario.h"

using namespace mapviewtest;

namespace {

struct Row {
    QString name;
    double area = 0;
    int valid = -1;
    int rings = 0;
};

class SplitMapTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
        const QString base = shapefile("base", {"POLYGON((0 0,1000 0,1000 800,0 800,0 0))"});
        ThemeRecord& b = showTheme(1, 1, "base", base);
        b.Shown = 1;
        b.SymColor = 0xFFFFFF;
        orig = shapefile("parcels", {"POLYGON((200 200,200 600,600 600,600 200,200 200))",
                                     "POLYGON((700 100,700 300,900 300,900 100,700 100))"});
        ThemeRecord& t = showTheme(1, 0, "parcels", orig);
        // The working copy as the start of an edit leaves it.
        for (const char* ext : {".shp", ".shx", ".dbf"})
            ASSERT_TRUE(QFile::copy(data_.filePath(QStringLiteral("parcels") + ext), tc.file(QStringLiteral("SPTEMP/parcels") + ext)));
        t.OrgPath = orig;
        t.FilePath = work();
        t.EditState = 1;
        t.OwnRecordsKept = 2;  // the copy holds the own file's two records one for one
        t.Shown = 1;
        t.SymSize = 1;  // outlined, so that the pieces show apart
        for (const auto& l : w->Map1->Layers()) l->setVisible(true);
        w->Map1->Refresh();
        QApplication::processEvents();
    }
    QString work() { return tc.file("SPTEMP/parcels.shp"); }

    // Selects the feature under the map point with the point tool, copies it to the clipboard as
    // "BUN1" does and chooses the edit mode, as the hidden edit menu would.
    void selectAndChoose(double x, double y, int16_t editMode) {
        main->MapTool_Click(3);
        // The button may still stand pressed from the last selection: the click raised it.
        if (m1().MapToolMode(1) != 143) main->MapTool_Click(3);
        ASSERT_EQ(m1().MapToolMode(1), 143);
        clickOnMap(*w, pixelOf(*w, x, y));
        ASSERT_EQ(m1().SelCount, 1);
        w->Text1.setText(QString());
        w->Text1.setText("BUN1");
        m1().MapToolMode(1) = 0;
        m1().MapEditMode(1) = editMode;
    }
    // Each feature of the working copy as GDAL reads it: its name, area, validity and ring count.
    std::vector<Row> rows() {
        const shpwtest::Run r = shpwtest::run(
            "ogrinfo", {"-q", "-dialect", "SQLite", "-sql",
                        "SELECT NAME AS n, ST_Area(geometry) AS a, ST_IsValid(geometry) AS v, "
                        "NumInteriorRings(geometry) + 1 AS k FROM parcels",
                        work()});
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        std::vector<Row> out;
        for (const QString& block : r.out.split(QStringLiteral("OGRFeature"), Qt::SkipEmptyParts)) {
            // A column's type is taken from the first row: a null geometry there makes it a text.
            static const QRegularExpression n(QStringLiteral("n \\(String\\) = (\\S*)")), a(QStringLiteral("a \\(\\w+\\) = (\\S+)")),
                v(QStringLiteral("v \\(\\w+\\) = (\\S+)")), k(QStringLiteral("k \\(\\w+\\) = (\\S+)"));
            if (!a.match(block).hasMatch()) continue;
            Row row;
            const auto mn = n.match(block);
            row.name = mn.hasMatch() ? mn.captured(1) : QString();
            row.area = a.match(block).captured(1).toDouble();
            row.valid = v.match(block).captured(1).toInt();
            row.rings = k.match(block).captured(1).toInt();
            out.push_back(row);
        }
        return out;
    }

    // The features into the clipboard as "BUN1" puts the selected ones there, with their records
    // selected.
    void putClipboard(const geometry::Features& features, const std::vector<int32_t>& records) {
        std::vector<std::pair<double, double>> e;
        for (const geometry::Feature& f : features) {
            if (!e.empty()) e.push_back({FeatureMarkX, 0});
            for (size_t i = 0; i < f.parts.size(); ++i) {
                if (i > 0) e.push_back({PartMarkX, 0});
                for (const geometry::XY& p : f.parts[i]) e.push_back({p.x, p.y});
            }
        }
        m1().VertexX.ReDim(0, m1().VertexCapacity);
        m1().VertexY.ReDim(0, m1().VertexCapacity);
        for (size_t i = 0; i < e.size(); ++i) m1().VertexX(int64_t(i)) = e[i].first, m1().VertexY(int64_t(i)) = e[i].second;
        m1().VertexCount = static_cast<int32_t>(e.size());
        w->BunL1_sec();
        for (size_t i = 0; i < records.size(); ++i) m1().SelList(int64_t(i)) = records[i];
        m1().SelCount = static_cast<int32_t>(records.size());
    }
    void setCutLine(const std::vector<std::pair<double, double>>& pts) {
        const auto n = static_cast<int64_t>(pts.size());
        m1().CutLineX.ReDim(0, n), m1().CutLineY.ReDim(0, n);
        for (int64_t i = 0; i < n; ++i) m1().CutLineX(i) = pts[size_t(i)].first, m1().CutLineY(i) = pts[size_t(i)].second;
        m1().CutCount = static_cast<int32_t>(n);
    }

    // The theme of slot 0: a shapefile `name` of the given features, of the given kind, under edit on
    // its working copy in SPTEMP. A theme `created` new has nothing at its FilePath until its edit
    // ends: the features are in the working copy alone.
    ThemeRecord& underEdit(const QString& name, const QStringList& wkts, int16_t kind, bool created = false) {
        const QString own = shapefile(name, wkts);
        for (const char* ext : {".shp", ".shx", ".dbf"})
            EXPECT_TRUE(QFile::copy(data_.filePath(name + ext), tc.file(QStringLiteral("SPTEMP/") + name + ext)));
        ThemeRecord& t = m1().ThemeTable(0, 1);
        t.ThemeName = t.WorkName = name;
        t.OrgPath = created ? QString() : own;
        t.FilePath = created ? data_.filePath(QStringLiteral("saved/") + name + QStringLiteral(".shp"))
                             : tc.file(QStringLiteral("SPTEMP/") + name + QStringLiteral(".shp"));
        t.ShapeKind = kind;
        t.EditState = 1;
        return t;
    }

    MAPF* w = nullptr;
    QString orig;
};

TEST_F(SplitMapTest, ALineDrawnAcrossAPolygonSplitsItIntoValidPiecesOfItsArea) {
    selectAndChoose(400, 400, 18);
    ASSERT_EQ(m1().ClipCount, 5);  // the selected square, closed
    trackClicksOnMap(*w, {pixelOf(*w, 100, 400), pixelOf(*w, 700, 420)});
    const QString listing = shpwtest::readsClean(work(), 3);
    EXPECT_EQ(shpwtest::geometries(listing).filter(QStringLiteral("POLYGON ((")).size(), 3);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 3u);
    for (const Row& row : r) {
        EXPECT_EQ(row.valid, 1);
        EXPECT_EQ(row.rings, 1);
    }
    // The first piece keeps the square's row, the other square stays, the second piece is new.
    EXPECT_EQ(r[0].name, "N1");
    EXPECT_EQ(r[1].name, "N2");
    EXPECT_NE(r[2].name, "N1");
    EXPECT_NEAR(r[0].area + r[2].area, 160000, 1e-6);
    EXPECT_NEAR(r[1].area, 40000, 1e-9);
    EXPECT_GT(r[0].area, 1000);
    EXPECT_GT(r[2].area, 1000);
    // The arm is done: the polygon building cleared the edit mode, no map tool, the readout gone,
    // the selection dropped, and the theme is still under edit on its working copy.
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(m1().MapToolMode(1), 0);
    EXPECT_EQ(main->statusPanel(4), "");
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "");
    EXPECT_EQ(m1().ThemeTable(0, 1).EditState, 1);
    EXPECT_EQ(m1().VertexCount, 0);
    EXPECT_EQ(layerNames(1).count("parcels"), 1);
    // A piece added: the working copy no longer holds the own file's records one for one.
    EXPECT_EQ(m1().ThemeTable(0, 1).OwnRecordsKept, -1);

    // The same clipboard again: the square it holds is no longer in the theme, so nothing is
    // written over its pieces, and the reason stays in the status bar.
    const QByteArray before = [&] {
        QFile f(work());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    m1().MapEditMode(1) = 18;
    trackClicksOnMap(*w, {pixelOf(*w, 400, 100), pixelOf(*w, 420, 700)});
    QFile f(work());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(main->statusPanel(4).contains(QStringLiteral("テーマにありません"))) << main->statusPanel(4).toStdString();
}

TEST_F(SplitMapTest, ALineThatSplitsNothingLeavesTheThemeAsItWas) {
    selectAndChoose(400, 400, 18);
    const QFileInfo before(work());
    const QDateTime when = before.lastModified();
    QThread::msleep(20);
    trackClicksOnMap(*w, {pixelOf(*w, 100, 700), pixelOf(*w, 900, 720)});
    EXPECT_EQ(QFileInfo(work()).lastModified(), when);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(m1().MapToolMode(1), 0);
}

TEST_F(SplitMapTest, ADonutsHoleIsAHoleToGdal) {
    selectAndChoose(400, 400, 21);
    m1().CutShape = 0;  // a rectangle
    const QPoint a = pixelOf(*w, 300, 500), b = pixelOf(*w, 500, 300);
    dragOnMap(*w, a, b);
    const gis::Point p = at(*w, a), q = at(*w, b);
    const double hole = std::abs((q.X() - p.X()) * (q.Y() - p.Y()));
    shpwtest::readsClean(work(), 2);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].rings, 2);
    EXPECT_EQ(r[0].valid, 1);
    EXPECT_NEAR(r[0].area, 160000 - hole, 1e-6);
    EXPECT_EQ(r[0].name, "N1");
    const QStringList g = shpwtest::geometries(shpwtest::run("ogrinfo", {"-al", work()}).out);
    EXPECT_TRUE(g[0].startsWith("POLYGON ((")) << g[0].toStdString();
    // The hole leaves every record in its place.
    EXPECT_EQ(m1().ThemeTable(0, 1).OwnRecordsKept, 2);
}

// The polygon split runs the polygon building: its status text and progress bar, the edit mode
// cleared. Two selected squares crossed by one line: each square's pieces go back to it.
TEST_F(SplitMapTest, PolygonSplitRunsThePolygonBuildingOverTheSelection) {
    const geometry::Features theme = geometry::readShapes(vb::Io::disk(), work());
    putClipboard({theme[0], theme[1]}, {1, 2});
    setCutLine({{100, 250}, {1000, 250}});
    m1().MapEditMode(1) = 18;
    main->PBar1->setMaximum(1);
    w->Line_bun();
    EXPECT_EQ(main->statusPanel(4), QStringLiteral("ただいま図形解析中です、しばらくお待ち下さい"));
    EXPECT_EQ(m1().MapEditMode(1), 0);
    // The bar ran over the network.
    EXPECT_GT(main->PBar1->maximum(), 1);
    EXPECT_FALSE(main->PBar1->isVisible());
    shpwtest::readsClean(work(), 4);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].name, "N1");
    EXPECT_EQ(r[1].name, "N2");
    for (size_t i : {2, 3}) EXPECT_TRUE(r[i].name != "N1" && r[i].name != "N2") << r[i].name.toStdString();
    EXPECT_NEAR(r[0].area + r[2].area, 160000, 1e-6);
    EXPECT_NEAR(r[1].area + r[3].area, 40000, 1e-6);
    for (const Row& row : r) EXPECT_GT(row.area, 1000);
}

// The polygon cut runs the polygon building as the split does: its status text and progress bar,
// the edit mode and AppendRows cleared.
TEST_F(SplitMapTest, PolygonCutRunsThePolygonBuilding) {
    const geometry::Features theme = geometry::readShapes(vb::Io::disk(), work());
    putClipboard({theme[0]}, {1});
    setCutLine({{500, 700}, {700, 700}, {700, 500}, {500, 500}, {500, 700}});
    m1().MapEditMode(1) = 20;
    m1().AppendRows(1) = 1;
    main->PBar1->setMaximum(1);
    w->CUT_Poly();
    EXPECT_EQ(main->statusPanel(4), QStringLiteral("ただいま図形解析中です、しばらくお待ち下さい"));
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(m1().AppendRows(1), 0);
    EXPECT_GT(main->PBar1->maximum(), 1);
    EXPECT_FALSE(main->PBar1->isVisible());
    shpwtest::readsClean(work(), 2);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0].area, 160000 - 10000, 1e-6);
    EXPECT_NEAR(r[1].area, 40000, 1e-6);
}

// What a cut leaves of the feature, as GDAL reads the working copy: a feature cut away entirely
// stays as a record without geometry that keeps its row, so the records after it keep theirs; a
// shape wholly inside the feature takes nothing.
struct CutCase {
    const char* name;
    int record;                      // the feature in the clipboard
    double left, top, right, bottom;  // the drawn rectangle
    int nullRecord;                  // the record whose geometry is gone, 0 none
    double areas[2];                 // the records' areas (a null record 0)
    bool written;                    // the working copy is rewritten
};

class CutMapTest : public SplitMapTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutMapTest, WhatTheCutLeaves) {
    const CutCase& c = GetParam();
    const geometry::Features theme = geometry::readShapes(vb::Io::disk(), work());
    putClipboard({theme[size_t(c.record - 1)]}, {c.record});
    setCutLine({{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}, {c.left, c.top}});
    const QDateTime before = QFileInfo(work()).lastModified();
    QThread::msleep(20);
    w->CUT_Poly();
    EXPECT_EQ(QFileInfo(work()).lastModified() != before, c.written);
    const QString listing = shpwtest::readsClean(work(), 2);
    const QStringList g = shpwtest::featureGeometries(listing);
    ASSERT_EQ(g.size(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(g[i].isEmpty(), c.nullRecord == i + 1) << g[i].toStdString();
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].name, "N1");
    EXPECT_EQ(r[1].name, "N2");
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(r[i].area, c.areas[i], 1e-6) << i;
    EXPECT_EQ(m1().VertexCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutMapTest,
    ::testing::Values(CutCase{"CutAwayEntirely", 2, 650, 350, 950, 50, 2, {160000, 0}, true},
                      CutCase{"FirstCutAwayEntirely", 1, 100, 700, 650, 100, 1, {0, 40000}, true},
                      CutCase{"WhollyInside", 1, 300, 500, 500, 300, 0, {160000, 40000}, false},
                      CutCase{"OverACorner", 1, 500, 700, 700, 500, 0, {160000 - 10000, 40000}, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The shapes of the cut arms: a drawn circle's points go into the vertex buffer and, closed, into
// the cut shape; a polygon drawn for a cut serves that cut alone, released however it ends, so that
// a later cut drawn as a rectangle cuts with the rectangle.
TEST_F(SplitMapTest, CircleIntoTheBufferAndTheDrawnPolygonForItsCutAlone) {
    // Nothing in the clipboard: the operation refuses, and what the arm drew stays to be seen.
    m1().ClipCount = 0;
    m1().MapEditMode(1) = 19;
    m1().CutShape = 2;
    dragOnMap(*w, pixelOf(*w, 300, 500), pixelOf(*w, 500, 300));
    ASSERT_EQ(m1().VertexCount, 359);
    ASSERT_EQ(m1().CutCount, 360);
    for (int i = 0; i < 359; ++i) {
        EXPECT_EQ(m1().CutLineX(i), m1().VertexX(i)) << i;
        EXPECT_EQ(m1().CutLineY(i), m1().VertexY(i)) << i;
    }
    EXPECT_EQ(m1().CutLineX(359), m1().CutLineX(0));
    EXPECT_EQ(m1().CutLineY(359), m1().CutLineY(0));

    m1().MapEditMode(1) = 20;
    m1().CutShape = 1;
    const std::vector<QPoint> around = {pixelOf(*w, 650, 350), pixelOf(*w, 950, 350), pixelOf(*w, 950, 50), pixelOf(*w, 650, 50)};
    trackClicksOnMap(*w, around);
    EXPECT_EQ(m1().CutCount, 5);
    // The cut refused (nothing in the clipboard) has released its polygon.
    EXPECT_FALSE(m1().CutPoly);

    // A rectangle over the first square's corner: the corner goes, not what the polygon covered.
    const geometry::Features theme = geometry::readShapes(vb::Io::disk(), work());
    putClipboard({theme[0]}, {1});
    m1().MapEditMode(1) = 20;
    m1().CutShape = 0;
    const QPoint a = pixelOf(*w, 500, 700), b = pixelOf(*w, 700, 500);
    dragOnMap(*w, a, b);
    const double corner = (600 - at(*w, a).X()) * (600 - at(*w, b).Y());
    shpwtest::readsClean(work(), 2);
    EXPECT_NEAR(rows()[0].area, 160000 - corner, 1e-6);

    // With the second square in the clipboard the cut takes it whole and releases the polygon.
    putClipboard({theme[1]}, {2});
    m1().CutShape = 1;
    m1().MapEditMode(1) = 20;
    trackClicksOnMap(*w, around);
    EXPECT_FALSE(m1().CutPoly);
    const QStringList g = shpwtest::featureGeometries(shpwtest::readsClean(work(), 2));
    ASSERT_EQ(g.size(), 2);
    EXPECT_TRUE(g[1].isEmpty()) << g[1].toStdString();
}

// A line or ring drawn across itself inside the square [200, 600]²: the faces traced leave most of
// the square out, so the split and the cut are refused, the working copy is left as it was, the
// arrow is back and status panel 4 says why.
TEST_F(SplitMapTest, ASplitOrCutThatWouldLosePartOfTheFeatureIsRefused) {
    auto bytes = [&] {
        QFile f(work());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const geometry::Features theme = geometry::readShapes(vb::Io::disk(), work());
    const std::vector<std::pair<double, double>> crossing = {{100, 400}, {440, 400}, {440, 520}, {360, 280}, {360, 100}};
    std::vector<std::pair<double, double>> ring = crossing;
    ring.insert(ring.end(), {{100, 100}, {100, 400}});
    struct Step {
        std::vector<std::pair<double, double>> cut;
        void (MAPF::*op)();
        int16_t mode;
        QString said;
    } steps[] = {{crossing, &MAPF::Line_bun, 18, QStringLiteral("分割しませんでした")},
                 {ring, &MAPF::CUT_Poly, 20, QStringLiteral("切り取りませんでした")}};
    for (const Step& step : steps) {
        main->setStatusPanel(4, QString());
        putClipboard({theme[0]}, {1});
        setCutLine(step.cut);
        m1().MapEditMode(1) = step.mode;
        EXPECT_THROW((w->*step.op)(), vb::Error);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
        EXPECT_TRUE(main->statusPanel(4).contains(step.said)) << main->statusPanel(4).toStdString();
    }
}

TEST_F(SplitMapTest, LinesSplitAndCutThroughTheWindow) {
    // A line theme on its working copy, its feature copied straight into the clipboard.
    ThemeRecord& t = underEdit("roads", {"LINESTRING(100 400,900 400)", "LINESTRING(100 700,900 700)"}, 1);
    m1().VertexCount = 2;
    m1().VertexX(0) = 100, m1().VertexY(0) = 400, m1().VertexX(1) = 900, m1().VertexY(1) = 400;
    w->BunL1_sec();
    m1().SelList(0) = 1;
    m1().SelCount = 1;
    // Split at x = 300, then cut out 500 .. 700.
    m1().CutLineX.ReDim(0, 2), m1().CutLineY.ReDim(0, 2);
    m1().CutLineX(0) = 300, m1().CutLineY(0) = 0, m1().CutLineX(1) = 300, m1().CutLineY(1) = 800;
    m1().CutCount = 2;
    w->Line_bun_Line();
    QString listing = shpwtest::readsClean(t.FilePath, 3);
    QStringList g = shpwtest::geometries(listing);
    EXPECT_EQ(g[0], "LINESTRING (100 400,300 400)");
    EXPECT_EQ(g[2], "LINESTRING (300 400,900 400)");
    // The clipboard now holds the second piece, selected as feature 3.
    m1().VertexCount = 2;
    m1().VertexX(0) = 300, m1().VertexY(0) = 400, m1().VertexX(1) = 900, m1().VertexY(1) = 400;
    w->BunL1_sec();
    m1().SelList(0) = 3;
    m1().SelCount = 1;
    const double ring[][2] = {{500, 300}, {700, 300}, {700, 500}, {500, 500}, {500, 300}};
    m1().CutLineX.ReDim(0, 5), m1().CutLineY.ReDim(0, 5);
    for (int i = 0; i < 5; ++i) m1().CutLineX(i) = ring[i][0], m1().CutLineY(i) = ring[i][1];
    m1().CutCount = 5;
    w->CUT_Line();
    listing = shpwtest::readsClean(t.FilePath, 4);
    g = shpwtest::geometries(listing);
    EXPECT_EQ(g[2], "LINESTRING (300 400,500 400)");
    EXPECT_EQ(g[3], "LINESTRING (700 400,900 400)");
    EXPECT_EQ(g[1], "LINESTRING (100 700,900 700)");
}

// A line of two parts crossed once by a line drawn on the map: two lines, the first in the line's
// place with its row, the second the rest of the first part with the whole second part, two parts
// of one record, as GDAL reads them. Cut by a square, that record keeps the part before the square
// as a line and the part after it with the second part as a new line of two parts.
TEST_F(SplitMapTest, ALineOfTwoPartsCrossedOnceGivesTwoLines) {
    ThemeRecord& t = underEdit("roads", {"MULTILINESTRING((100 400,900 400),(100 700,900 700))", "LINESTRING(100 100,900 100)"}, 1);
    const geometry::Features before = geometry::readShapes(vb::Io::disk(), t.FilePath);
    ASSERT_EQ(before[0].parts.size(), 2u);
    putClipboard({before[0]}, {1});
    m1().MapEditMode(1) = 38;
    const QPoint top = pixelOf(*w, 300, 300), bottom = pixelOf(*w, 300, 500);
    trackClicksOnMap(*w, {top, bottom});
    const double kx = at(*w, top).X();
    QString listing = shpwtest::readsClean(t.FilePath, 3);
    QStringList g = shpwtest::geometries(listing);
    ASSERT_EQ(g.size(), 3);
    EXPECT_TRUE(g[0].startsWith("LINESTRING (")) << g[0].toStdString();
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[0]), {100, 400, kx, 400}));
    EXPECT_EQ(g[1], "LINESTRING (100 100,900 100)");
    EXPECT_TRUE(g[2].startsWith("MULTILINESTRING ((")) << g[2].toStdString();
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[2]), {kx, 400, 900, 400, 100, 700, 900, 700}));
    EXPECT_TRUE(listing.contains("NAME (String) = N1"));
    EXPECT_TRUE(listing.contains("NAME (String) = N2"));
    EXPECT_EQ(main->statusPanel(4), "");

    // The two-part record cut by a square over its first part.
    const geometry::Features split = geometry::readShapes(vb::Io::disk(), t.FilePath);
    putClipboard({split[2]}, {3});
    setCutLine({{500, 300}, {700, 300}, {700, 500}, {500, 500}, {500, 300}});
    w->CUT_Line();
    listing = shpwtest::readsClean(t.FilePath, 4);
    g = shpwtest::geometries(listing);
    ASSERT_EQ(g.size(), 4);
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[2]), {kx, 400, 500, 400}));
    EXPECT_TRUE(g[3].startsWith("MULTILINESTRING ((")) << g[3].toStdString();
    EXPECT_EQ(g[3], "MULTILINESTRING ((700 400,900 400),(100 700,900 700))");
}

// A vertex at (0, 0) is a coordinate like any other: each operation rewrites a theme that holds
// one, and that feature comes back as it was.
struct OriginCase {
    const char* name;
    int16_t kind;
    QStringList wkts;  // the feature to edit first, then one with a vertex at (0, 0)
    std::vector<std::pair<double, double>> cut;
    void (MAPF::*op)();
    int records;
};

void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }

class OriginMapTest : public SplitMapTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(OriginMapTest, AThemeWithAVertexAtTheOriginIsRewritten) {
    const OriginCase& c = GetParam();
    ThemeRecord& t = underEdit("origin", c.wkts, c.kind);
    const QString originFeature = shpwtest::geometries(shpwtest::readsClean(t.OrgPath, 2))[1];
    putClipboard({geometry::readShapes(vb::Io::disk(), t.FilePath)[0]}, {1});
    setCutLine(c.cut);
    (w->*c.op)();
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(t.FilePath, c.records));
    ASSERT_EQ(g.size(), c.records);
    EXPECT_EQ(g[1], originFeature);
}

const QStringList kOriginPolygons = {"POLYGON((200 200,200 600,600 600,600 200,200 200))",
                                     "POLYGON((0 0,0 100,100 100,100 0,0 0))"};
const QStringList kOriginLines = {"LINESTRING(100 400,900 400)", "LINESTRING(0 0,50 80)"};
const std::vector<std::pair<double, double>> kOriginRing = {{500, 300}, {700, 300}, {700, 500}, {500, 500}, {500, 300}};

const OriginCase kOperations[] = {
    {"SplitPolygon", 2, kOriginPolygons, {{100, 400}, {700, 400}}, &MAPF::Line_bun, 3},
    {"CutPolygon", 2, kOriginPolygons, kOriginRing, &MAPF::CUT_Poly, 2},
    {"Donut", 2, kOriginPolygons, {{300, 300}, {300, 400}, {400, 400}, {400, 300}, {300, 300}}, &MAPF::DONATU_Poly, 2},
    {"SplitLine", 1, kOriginLines, {{300, 0}, {300, 800}}, &MAPF::Line_bun_Line, 3},
    {"CutLine", 1, kOriginLines, kOriginRing, &MAPF::CUT_Line, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, OriginMapTest, ::testing::ValuesIn(kOperations),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A theme created new has no file of its own until its edit ends: each operation reads the
// features from its working copy and rewrites them there, the same as for any theme under edit.
class NewThemeMapTest : public SplitMapTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(NewThemeMapTest, AThemeCreatedNewIsEditedInItsWorkingCopy) {
    const OriginCase& c = GetParam();
    ThemeRecord& t = underEdit("fresh", c.wkts, c.kind, true);
    const QString copy = tc.file(QStringLiteral("SPTEMP/fresh.shp"));
    const QString untouched = shpwtest::geometries(shpwtest::readsClean(copy, 2))[1];
    putClipboard({geometry::readShapes(vb::Io::disk(), copy)[0]}, {1});
    setCutLine(c.cut);
    (w->*c.op)();
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(copy, c.records));
    ASSERT_EQ(g.size(), c.records);
    EXPECT_EQ(g[1], untouched);
    EXPECT_FALSE(QFile::exists(t.FilePath));
    EXPECT_EQ(t.EditState, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewThemeMapTest, ::testing::ValuesIn(kOperations),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The theme's whole into the buffer reads a theme created new from its working copy.
TEST_F(SplitMapTest, ShapeInputReadsAThemeCreatedNewFromItsWorkingCopy) {
    underEdit("fresh", kOriginLines, 1, true);
    m1().CurTheme(1) = 1;
    w->SHAPE_INPUT();
    // Two lines of two points with a FeatureMark between them.
    ASSERT_EQ(m1().VertexCount, 5);
    EXPECT_EQ(m1().VertexX(0), 100);
    EXPECT_EQ(m1().VertexX(2), FeatureMarkX);
    EXPECT_EQ(m1().VertexX(4), 50);
}

// A theme that holds a vertex the writers would read as a mark is still refused, by the polygon
// split after the polygon building and by the cut: nothing is written, the arrow is back and
// status panel 4 says why, in place of the building's progress text.
TEST_F(SplitMapTest, ARefusalPutsTheArrowBackAndSaysWhy) {
    ThemeRecord& t = underEdit("marked", {"POLYGON((200 200,200 600,600 600,600 200,200 200))",
                                             "POLYGON((700 100,700 300,88888888 0,700 100))"}, 2);
    auto bytes = [&] {
        QFile f(t.FilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const geometry::Features theme = geometry::readShapes(vb::Io::disk(), t.FilePath);
    struct Step {
        std::vector<std::pair<double, double>> cut;
        void (MAPF::*op)();
    } steps[] = {{{{100, 400}, {700, 400}}, &MAPF::Line_bun}, {kOriginRing, &MAPF::CUT_Poly}};
    for (const Step& step : steps) {
        main->setStatusPanel(4, QString());
        putClipboard({theme[0]}, {1});
        setCutLine(step.cut);
        m1().MapEditMode(1) = 18;
        EXPECT_THROW((w->*step.op)(), vb::Error);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
        EXPECT_TRUE(main->statusPanel(4).contains(QStringLiteral("書き込めません"))) << main->statusPanel(4).toStdString();
    }
}

TEST_F(SplitMapTest, ShapeInputLoadsTheWorkingCopyWhole) {
    m1().SelCount = 2;
    w->SHAPE_INPUT();
    // Two squares of five points, each with its FeatureMark, the last one turned into the (0, 0)
    // end entry after the data.
    ASSERT_EQ(m1().VertexCount, 11);
    EXPECT_EQ(m1().VertexX(5), FeatureMarkX);
    EXPECT_EQ(m1().VertexX(11), 0);
    EXPECT_EQ(m1().VertexY(11), 0);
    EXPECT_EQ(m1().SelCount, 0);
    // A working copy cut short is not read at all: the buffer stays as it was.
    QFile f(work());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 8));
    f.close();
    m1().VertexCount = 3;
    w->SHAPE_INPUT();
    EXPECT_EQ(m1().VertexCount, 3);
    EXPECT_EQ(m1().VertexX(5), FeatureMarkX);
}

TEST_F(SplitMapTest, SplitScenario) {
    VTEST_SCENARIO_ONLY();
    vtest::scenarioShot(*main, "10-parcels-under-edit");
    selectAndChoose(400, 400, 18);
    vtest::scenarioShot(*main, "20-square-selected-split-tool-chosen");
    trackClicksOnMap(*w, {pixelOf(*w, 100, 400), pixelOf(*w, 700, 420)});
    vtest::scenarioShot(*main, "30-square-split-in-two");
    selectAndChoose(300, 300, 21);
    m1().CutShape = 0;
    dragOnMap(*w, pixelOf(*w, 250, 350), pixelOf(*w, 350, 250));
    vtest::scenarioShot(*main, "40-hole-cut-into-the-lower-piece");
}

}  // namespace
