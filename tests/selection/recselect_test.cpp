// The record-reading selections over shapefiles that GDAL's ogr2ogr writes from WKT, checked against
// the map control's spatial search and GDAL's own (ogrinfo -spat, ST_Within in the SQLite dialect).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "core/velmm1.h"
#include "platform/dbf/ogr.h"
#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "selection/recselect.h"
#include "selection/buffer_layout.h"
#include "support/ogrshape.h"

namespace {

using selection::GatherOptions;
using selection::PartLayout;
using selection::SelectionUpdate;
using selection::SelRectangle;

const QString kCountries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp");

// A shapefile NAME.shp from WKT rows (an empty row is a record without geometry).
QString shapefile(const QTemporaryDir& dir, const QString& name, const QString& nlt, const QStringList& wkts) {
    QString csv = QStringLiteral("WKT,N\n");
    for (int i = 0; i < wkts.size(); ++i)
        csv += (wkts[i].isEmpty() ? QString() : u'"' + wkts[i] + u'"') + QStringLiteral(",%1\n").arg(i + 1);
    const QString shp = dir.filePath(name + ".shp");
    EXPECT_TRUE(vtest::ogrShapefile(shp, csv.toUtf8(), {"-nlt", nlt}));
    return shp;
}

std::shared_ptr<gis::LayerData> open(const QString& shp) {
    const QString base = shp.left(shp.size() - 4);
    return gis::LayerData::open(shp, base + ".shx", base + ".dbf");
}

// The record numbers (1-based) that ogrinfo lists inside the rectangle.
std::set<int> ogrSpat(const QString& shp, const SelRectangle& r) {
    const QString layer = QFileInfo(shp).completeBaseName();
    const QString out = QString::fromUtf8(ogr::run(
        "ogrinfo", {"-ro", "-q", "-spat", QString::number(r.left, 'g', 17), QString::number(r.bottom, 'g', 17),
                    QString::number(r.right, 'g', 17), QString::number(r.top, 'g', 17), shp, layer}));
    std::set<int> ids;
    static const QRegularExpression feature(QStringLiteral("OGRFeature\\([^)]*\\):(\\d+)"));
    for (auto it = feature.globalMatch(out); it.hasNext();) ids.insert(it.next().captured(1).toInt() + 1);
    return ids;
}

// The map control's search of the rectangle's area.
std::set<int> mapSearch(const QString& shp, const SelRectangle& r) {
    gis::MapLayer layer;
    layer.setFile(shp);
    const gis::Recordset rs =
        layer.SearchShape(gis::Shape(gis::Rectangle(r.left, r.bottom, r.right, r.top)), gis::SearchAreaIntersect);
    std::set<int> ids;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) ids.insert(rs->FeatureId());
    return ids;
}

class RecSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ogr::available()) GTEST_SKIP() << "GDAL's tools are not installed";
        m1.VertexCapacity = 100000;
        // A square, a square with a hole, a record without geometry, two squares as one record, a U.
        polygons = shapefile(dir, "POLYS", "PROMOTE_TO_MULTI",
                             {"POLYGON((1 1,10 1,10 10,1 10,1 1))",
                              "POLYGON((20 0,40 0,40 20,20 20,20 0),(25 5,35 5,35 15,25 15,25 5))",
                              "",
                              "MULTIPOLYGON(((50 0,55 0,55 5,50 5,50 0)),((60 0,70 0,70 10,60 10,60 0)))",
                              "POLYGON((0 30,30 30,30 60,20 60,20 40,10 40,10 60,0 60,0 30))"});
        lines = shapefile(dir, "LINES", "PROMOTE_TO_MULTI",
                          {"LINESTRING(1 1,10 10)", "MULTILINESTRING((20 0,30 0),(20 10,30 10))", "",
                           "LINESTRING(40 0,40 20,60 20)"});
        points = shapefile(dir, "POINTS", "POINT", {"POINT(1 1)", "POINT(5 5)", "", "POINT(9 9)"});
    }

    // The record numbers taken by a rectangle over the file, read from SelList.
    std::set<int> rectangle(const QString& shp, int16_t kind, const SelRectangle& r) {
        m1.SelCount = 0;
        GatherOptions o;
        o.shapeKind = kind;
        o.selection = SelectionUpdate::Add;
        QString flags;
        selection::gatherRecords(m1, shp, o, selection::rectangleTaker(m1, r, kind, {}), &flags);
        std::set<int> ids;
        for (int k = 0; k < m1.SelCount; ++k) ids.insert(m1.SelList(k));
        return ids;
    }

    QString layout() const { return seltest::bufferLayout(m1); }

    QTemporaryDir dir;
    VELMM1 m1;
    QString polygons, lines, points;
};

// Every walk keeps a record's parts together and numbers the records by their place in the file,
// the record without geometry included; the options only change the marks and the end entry.
TEST_F(RecSelectTest, BufferLayoutsOfTheWalks) {
    struct Case {
        const char* name;
        QString* file;
        int16_t kind;
        PartLayout layout;
        bool endEntry;
        const char* expected;
        int32_t count;
    } cases[] = {
        {"polygons", &polygons, 2, PartLayout::OneFeature, true, "5 F 5 P 5 F 5 P 5 F 9", 39},
        {"lines", &lines, 1, PartLayout::OneFeature, true, "2 F 2 P 2 F 3", 12},
        {"lines, a feature per part", &lines, 1, PartLayout::FeaturePerPart, false, "2 F 2 F 2 F 3 F", 13},
        {"points", &points, 0, PartLayout::OneFeature, true, "3", 3},
    };
    for (const Case& c : cases) {
        GatherOptions o;
        o.shapeKind = c.kind;
        o.layout = c.layout;
        o.endEntry = c.endEntry;
        QString flags;
        const auto report = selection::gatherRecords(m1, *c.file, o, selection::listTaker({}, true), &flags);
        EXPECT_EQ(layout(), c.expected) << c.name;
        EXPECT_EQ(m1.VertexCount, c.count) << c.name;
        EXPECT_EQ(report.nulls, 1) << c.name;
        EXPECT_EQ(flags, c.kind == 2 ? "11011" : "1101") << c.name;
        EXPECT_EQ(m1.SelCount, report.taken) << c.name;
        EXPECT_EQ(m1.SelList(2), 4) << c.name;  // the record after the null one
    }
    // Points keep their coordinates exactly and end at the zero entry the buffer was cleared to.
    EXPECT_EQ(m1.VertexX(2), 9);
    EXPECT_EQ(m1.VertexY(2), 9);
    EXPECT_EQ(m1.VertexX(3), 0);
}

// The record list: JyoList 7, 3, 7 style lists (repeats and unknown numbers change nothing) and
// every record; the whole-theme read leaves the selection's entries and resets its count.
TEST_F(RecSelectTest, RecordListAndWholeTheme) {
    GatherOptions o;
    QString flags;
    const auto report = selection::gatherRecords(m1, polygons, o, selection::listTaker({5, 1, 5, 99}, false), &flags);
    EXPECT_EQ(report.taken, 2);
    EXPECT_EQ(flags, "10001");
    EXPECT_EQ(m1.SelCount, 2);
    EXPECT_EQ(m1.SelList(0), 1);
    EXPECT_EQ(m1.SelList(1), 5);
    EXPECT_EQ(layout(), "5 F 9");

    o.selection = SelectionUpdate::None;
    flags = "keep";
    selection::gatherRecords(m1, polygons, o, selection::listTaker({}, true), &flags);
    EXPECT_EQ(m1.SelCount, 0);
    EXPECT_EQ(m1.SelList(1), 5);
    EXPECT_EQ(flags, "keep");
}

// The rectangle takes what the map control's search and ogrinfo -spat take: inside a polygon, in a
// hole, between the parts of a record, in the gap of a U, along a shared edge, around everything.
TEST_F(RecSelectTest, RectangleMatchesTheMapSearchAndOgrinfo) {
    struct Case {
        QString* file;
        int16_t kind;
        SelRectangle r;  // top, bottom, left, right
    } cases[] = {
        {&polygons, 2, {4, 2, 2, 4}},        // inside the square: no vertex, no edge
        {&polygons, 2, {13, 7, 27, 33}},     // inside the hole
        {&polygons, 2, {8, 7, 24, 26}},      // across the hole's edge
        {&polygons, 2, {2, 1, 56, 59}},      // between the two parts of one record
        {&polygons, 2, {58, 45, 12, 18}},    // in the gap of the U
        {&polygons, 2, {55, 50, 5, 25}},     // across both arms of the U
        {&polygons, 2, {4, 2, 10, 12}},      // sharing the square's edge
        {&polygons, 2, {100, -100, -100, 100}},
        {&lines, 1, {6, 4, 4, 6}},           // on the diagonal, no vertex inside
        {&lines, 1, {12, 8, 24, 26}},        // the second part of a two-part line
        {&lines, 1, {25, 15, 35, 45}},       // across a line's corner
        {&lines, 1, {8, 2, 12, 18}},         // between the lines
        {&points, 0, {5, 1, 1, 5}},          // points on the corners of the rectangle
        {&points, 0, {8.9, 6, 6, 8.9}},
    };
    for (const Case& c : cases) {
        const std::set<int> ours = rectangle(*c.file, c.kind, c.r);
        const QString what = QStringLiteral("%1 %2,%3 %4,%5")
                                 .arg(QFileInfo(*c.file).fileName())
                                 .arg(c.r.left).arg(c.r.bottom).arg(c.r.right).arg(c.r.top);
        EXPECT_EQ(ours, mapSearch(*c.file, c.r)) << what.toStdString();
        EXPECT_EQ(ours, ogrSpat(*c.file, c.r)) << what.toStdString();
    }
}

TEST_F(RecSelectTest, RectangleOverTheCountriesMatchesTheMapSearchAndOgrinfo) {
    const SelRectangle cases[] = {
        {50, 40, 0, 10},        // western Europe: many countries, shared borders
        {-20, -30, 130, 140},   // inside Australia
        {10, 0, -30, -20},      // open ocean
        {1, 0, 100, 101},       // a small box near Sumatra
        {90, 0, -179.99, -170},  // beside the antimeridian (north: Fiji's ring that wraps the globe
                                 // is read by GDAL as a hole)
        {10, -10, 10, 40},      // central Africa
        {75, 60, -60, -20},     // Greenland and Iceland
    };
    for (const SelRectangle& r : cases) {
        const std::set<int> ours = rectangle(kCountries, 2, r);
        EXPECT_FALSE(r.top == 50 && ours.empty());
        const QString what = QStringLiteral("%1,%2 %3,%4").arg(r.left).arg(r.bottom).arg(r.right).arg(r.top);
        EXPECT_EQ(ours, mapSearch(kCountries, r)) << what.toStdString();
        EXPECT_EQ(ours, ogrSpat(kCountries, r)) << what.toStdString();
    }
}

// An added rectangle keeps the earlier records once and copies them into the buffer again.
TEST_F(RecSelectTest, AddedRectangleKeepsTheEarlierSelectionOnce) {
    m1.SelList(0) = 1;
    m1.SelList(1) = 4;
    m1.SelCount = 2;
    GatherOptions o;
    o.selection = SelectionUpdate::Add;
    QString flags;
    selection::gatherRecords(m1, polygons, o, selection::rectangleTaker(m1, {55, 50, 5, 25}, 2, {}), &flags);
    EXPECT_EQ(flags, "10011");
    ASSERT_EQ(m1.SelCount, 3);
    EXPECT_EQ(m1.SelList(0), 1);
    EXPECT_EQ(m1.SelList(1), 4);
    EXPECT_EQ(m1.SelList(2), 5);
    EXPECT_EQ(layout(), "5 F 5 P 5 F 9");
}

// A rectangle takes part by part: a part it meets and every later part of the record, each a
// feature of its own; the parts before stay out. The record is selected once, and each feature
// carries its record's number for the rows.
TEST_F(RecSelectTest, RectangleTakesThePartsItMeetsEachAFeature) {
    const struct Case {
        const char* what;
        QString* file;
        int16_t kind;
        SelRectangle rect;  // top, bottom, left, right
        const char* flags;
        const char* layout;
        std::vector<int32_t> featureRecords;
    } cases[] = {
        {"the second square only", &polygons, 2, {11, 9, 65, 66}, "00010", "5", {4}},
        {"the first square and the one after it", &polygons, 2, {3, 2, 54, 56}, "00010", "5 F 5", {4, 4}},
        {"inside a polygon's outer ring", &polygons, 2, {4, 3, 3, 4}, "10000", "5", {1}},
        {"inside a hole", &polygons, 2, {11, 9, 29, 31}, "00000", "", {}},
        {"the second part of a line", &lines, 1, {11, 9, 24, 26}, "0100", "2", {2}},
        {"a point", &points, 0, {6, 4, 4, 6}, "0100", "1", {2}},
    };
    for (const Case& c : cases) {
        m1.SelCount = 0;
        GatherOptions o;
        o.shapeKind = c.kind;
        o.selection = SelectionUpdate::Add;
        o.layout = PartLayout::FeaturePerPart;
        QString flags;
        const auto report =
            selection::gatherRecords(m1, *c.file, o, selection::rectangleTaker(m1, c.rect, c.kind, {}), &flags);
        EXPECT_EQ(flags, c.flags) << c.what;
        EXPECT_EQ(layout(), c.layout) << c.what;
        EXPECT_EQ(report.featureRecords, c.featureRecords) << c.what;
        EXPECT_EQ(m1.SelCount, c.featureRecords.empty() ? 0 : 1) << c.what;
    }
}

// The square's point; a U's point lies in an arm, not in its gap; a record's largest ring gives the
// line, and a hole in its middle pushes the point aside.
TEST_F(RecSelectTest, RepresentativePointsOfSmallShapes) {
    const auto data = open(polygons);
    const auto square = selection::representativePoint(*data, 0);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->X(), 5.5);
    EXPECT_EQ(square->Y(), 5.5);
    EXPECT_FALSE(selection::representativePoint(*data, 2));
    for (int i : {0, 1, 3, 4}) {
        const auto p = selection::representativePoint(*data, i);
        ASSERT_TRUE(p) << i;
        EXPECT_TRUE(selection::pointInPolygon(*data, i, *p)) << i << ": " << p->X() << "," << p->Y();
    }
    const auto holed = selection::representativePoint(*data, 1);
    EXPECT_TRUE(holed->X() < 25 || holed->X() > 35);
    const auto twoParts = selection::representativePoint(*data, 3);
    EXPECT_EQ(twoParts->X(), 65);  // the larger square
}

// Every representative point of the countries lies inside its country, as GDAL's ST_Within says.
TEST_F(RecSelectTest, RepresentativePointsOfTheCountriesLieInside) {
    const auto report = selection::representativePoints(m1, kCountries);
    ASSERT_EQ(report.records, 177);
    ASSERT_EQ(m1.DaiRecCount, 177);
    ASSERT_EQ(m1.VertexCount, 177);

    QTemporaryDir out;
    QFile::copy(kCountries, out.filePath("countries.shp"));
    QFile::copy(kCountries.left(kCountries.size() - 3) + "shx", out.filePath("countries.shx"));
    QFile::copy(kCountries.left(kCountries.size() - 3) + "dbf", out.filePath("countries.dbf"));
    QString csv = QStringLiteral("WKT,rec\n");
    for (int k = 0; k < m1.VertexCount; ++k)
        csv += QStringLiteral("\"POINT(%1 %2)\",%3\n")
                   .arg(m1.VertexX(k), 0, 'g', 17)
                   .arg(m1.VertexY(k), 0, 'g', 17)
                   .arg(m1.DaiRecList(k));
    EXPECT_TRUE(vtest::ogrShapefile(out.filePath("pts.shp"), csv.toUtf8(), {"-oo", "AUTODETECT_TYPE=YES"}));
    const auto rows = ogr::parseCsv(QString::fromUtf8(ogr::run(
        "ogr2ogr", {"-f", "CSV", "/vsistdout/", out.path(), "-dialect", "SQLite", "-sql",
                    "SELECT COUNT(*) AS n, SUM(ST_Within(p.GEOMETRY, c.GEOMETRY)) AS inside, "
                    "GROUP_CONCAT(CASE WHEN ST_Within(p.GEOMETRY, c.GEOMETRY) THEN NULL ELSE c.name END) AS outside "
                    "FROM pts p JOIN countries c ON c.ROWID = p.rec - 1"})));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(0), "177");
    EXPECT_EQ(rows[1].value(1), "177") << "outside: " << rows[1].value(2).toStdString();
}

// A file with records without geometry and a damaged record in the middle: every walk steps over
// them, counts them, keeps the numbering of the records after them and says so.
TEST_F(RecSelectTest, WalksStepOverNullAndDamagedRecords) {
    // A damaged copy of the polygons: record 2 claims more points than its length holds.
    QByteArray bytes;
    {
        QFile f(polygons);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    const int second = 100 + 8 + 2 * qFromBigEndian<int32_t>(bytes.constData() + 104);  // after record 1
    ASSERT_EQ(qFromBigEndian<int32_t>(bytes.constData() + second), 2);
    qToLittleEndian<int32_t>(100000, bytes.data() + second + 8 + 40);  // NumPoints
    for (const char* ext : {"shp", "shx", "dbf"}) QFile::copy(dir.filePath(QStringLiteral("POLYS.") + ext), dir.filePath(QStringLiteral("BROKEN.") + ext));
    {
        QFile f(dir.filePath("BROKEN.shp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString broken = dir.filePath("BROKEN.shp");

    GatherOptions o;
    QString flags;
    auto report = selection::gatherRecords(m1, broken, o, selection::listTaker({}, true), &flags);
    EXPECT_EQ(report.records, 5);
    EXPECT_EQ(report.nulls, 1);
    EXPECT_EQ(report.unsound, 1);
    EXPECT_EQ(flags, "10011");
    EXPECT_EQ(layout(), "5 F 5 P 5 F 9");
    EXPECT_TRUE(report.notice().contains("図形のないレコード 1 件")) << report.notice().toStdString();
    EXPECT_TRUE(report.notice().contains("壊れていて読めないレコード 1 件")) << report.notice().toStdString();

    report = selection::gatherRecords(m1, broken, o, selection::rectangleTaker(m1, {100, -100, -100, 100}, 2, {}), &flags);
    EXPECT_EQ(report.taken, 3);
    report = selection::representativePoints(m1, broken);
    EXPECT_EQ(report.unsound, 1);
    EXPECT_EQ(m1.DaiRecCount, 3);
    EXPECT_EQ(m1.DaiRecList(1), 4);

    // A polygon theme pointed at a line file reads none of its records as polygons, and says so.
    report = selection::gatherRecords(m1, lines, o, selection::listTaker({}, true), &flags);
    EXPECT_EQ(report.unexpected, 3);
    EXPECT_EQ(report.taken, 0);
    EXPECT_EQ(flags, "0000");
    EXPECT_FALSE(report.notice().isEmpty());
}

// A part of more than 32767 bytes (2048 points and more) in a record of several parts is read.
TEST_F(RecSelectTest, LongPartsInMultiPartRecords) {
    QString ring = QStringLiteral("(0 1");
    for (int k = 1; k <= 3000; ++k) ring += QStringLiteral(",%1 1").arg(k * 0.01);
    ring += QStringLiteral(",30 30,0 1)");
    const QString shp =
        shapefile(dir, "LONG", "PROMOTE_TO_MULTI", {"MULTIPOLYGON((" + ring + "),((40 0,50 0,50 10,40 0)))"});
    GatherOptions o;
    QString flags;
    selection::gatherRecords(m1, shp, o, selection::rectangleTaker(m1, {2, 0, 0, 1}, 2, {}), &flags);
    EXPECT_EQ(flags, "1");
    EXPECT_EQ(layout(), "3003 P 4");
}

// A full vertex buffer and a full selection list end the walk with the subscript error.
TEST_F(RecSelectTest, FullBufferEndsTheWalk) {
    m1.VertexCapacity = 12;
    GatherOptions o;
    QString flags;
    try {
        selection::gatherRecords(m1, polygons, o, selection::listTaker({}, true), &flags);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::SubscriptOutOfRange);
    }
    EXPECT_EQ(flags, "1");  // what was built up to the failing record stays
}

}  // namespace
