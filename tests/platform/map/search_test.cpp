// Spatial search against GDAL: the same shapefiles (made by ogr2ogr from WKT) searched by our layer
// and by ogrinfo's SQLite dialect, relation by relation, on features that touch, cross, contain and
// miss the search shapes. Skipped when the GDAL tools are absent.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/map/maplayer.h"
#include "platform/map/search.h"
#include "platform/vb/error.h"
#include "support/ogrshape.h"

using namespace gis;

namespace {

struct Fixture {
    const char* name;
    const char* geometryType;
    std::vector<const char*> wkt;  // "" for a null shape
};

const Fixture kLayers[] = {
    {"polys", "MULTIPOLYGON",
     {"POLYGON((0 0,10 0,10 10,0 10,0 0))",                                      // 1 the square
      "POLYGON((10 0,20 0,20 10,10 10,10 0))",                                   // 2 touches 1 along an edge
      "POLYGON((5 5,15 5,15 15,5 15,5 5))",                                      // 3 overlaps 1
      "POLYGON((2 2,4 2,4 4,2 4,2 2))",                                          // 4 inside 1
      "POLYGON((50 50,60 50,60 60,50 60,50 50))",                                // 5 far away
      "POLYGON((30 0,40 0,40 10,30 10,30 0),(33 3,37 3,37 7,33 7,33 3))",        // 6 with a hole
      "",                                                                        // 7 null
      "MULTIPOLYGON(((0 20,5 20,5 25,0 25,0 20)),((8 20,9 20,9 21,8 21,8 20)))", // 8 two parts
      "POLYGON((-5 -5,25 -5,25 25,-5 25,-5 -5))"}},                              // 9 around 1-4
    {"lines", "MULTILINESTRING",
     {"LINESTRING(-5 5,15 5)", "LINESTRING(10 10,12 12)", "LINESTRING(1 1,3 3)", "LINESTRING(50 0,60 0)",
      "LINESTRING(0 0,10 0)", "MULTILINESTRING((30 20,40 20),(35 5,36 6))", "", "LINESTRING(3 3,6 6)"}},
    {"points", "POINT",
     {"POINT(5 5)", "POINT(10 5)", "POINT(35 5)", "POINT(100 100)", "POINT(0 0)", "", "POINT(3 3)",
      "POINT(11.2 5)"}},
    {"mpoints", "MULTIPOINT",
     {"MULTIPOINT((5 5),(50 50))", "MULTIPOINT((10 5))", "", "MULTIPOINT((34 4),(35 5),(36 6))",
      "MULTIPOINT((100 100),(101 101))"}},
};

std::vector<Shape> searchShapes() {
    Polygon triangle;
    triangle.Parts().Add(Points({{8, 8}, {12, 8}, {10, 12}}));
    Line line;
    line.Parts().Add(Points({{-1, -1}, {35, 5}}));
    Polygon holed;
    holed.Parts().Add(Points({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
    holed.Parts().Add(Points({{1, 1}, {5, 1}, {5, 5}, {1, 5}}));
    return {Rectangle(0, 0, 10, 10),  Rectangle(3, 3, 6, 6), triangle,       line,
            Point(10, 5),             Point(35, 5),          Ellipse(28, -2, 42, 12),
            Points({{5, 5}, {35, 5}}), Rectangle(5, 5, 5, 5), holed};
}

constexpr double kDistance = 1.5;

QString findTool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

bool run(const QString& tool, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    if (out) *out = p.readAllStandardOutput();
    return true;
}

class SearchAgainstGdal : public ::testing::Test {
protected:
    // The fixtures are made once for the suite.
    static void SetUpTestSuite() {
        ogr2ogr = findTool("ogr2ogr");
        ogrinfo = findTool("ogrinfo");
        if (ogr2ogr.isEmpty() || ogrinfo.isEmpty()) return;
        dir = new QTemporaryDir;
        for (const Fixture& f : kLayers) {
            QByteArray csv = "id,WKT\n";
            int id = 1;
            for (const char* w : f.wkt) csv += QByteArray::number(id++) + ",\"" + w + "\"\n";
            ASSERT_TRUE(vtest::ogrShapefile(dir->filePath(QString::fromLatin1(f.name) + ".shp"), csv,
                                            {"-oo", "AUTODETECT_TYPE=YES", "-nlt", f.geometryType}));
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        if (!dir) GTEST_SKIP() << "GDAL tools not installed";
    }

    // For each relation column, the ids that GDAL reports true.
    std::map<QString, std::set<int>> gdalAnswers(const Fixture& f, const std::vector<Shape>& shapes) {
        QStringList cols;
        for (size_t s = 0; s < shapes.size(); ++s) {
            const QString g = QStringLiteral("GeomFromText('%1')").arg(toWkt(shapes[s]));
            Point first;
            shapes[s].firstPoint(first);
            const QString outline = QStringLiteral("CASE WHEN ST_Dimension(%1) = 2 THEN ST_Boundary(%1) ELSE %1 END");
            const QString n = QString::number(s);
            cols << QStringLiteral("MbrIntersects(geometry, %1) AS r0_%2").arg(g, n)
                 << QStringLiteral("ST_Intersects(%1, %2) AS r2_%3").arg(outline.arg("geometry"), outline.arg(g), n)
                 << QStringLiteral("ST_Intersects(geometry, %1) AS r6_%2").arg(g, n)
                 << QStringLiteral("ST_Contains(%1, geometry) AS r8_%2").arg(g, n)
                 << QStringLiteral("ST_Contains(geometry, %1) AS r9_%2").arg(g, n)
                 << QStringLiteral("ST_Intersects(geometry, MakePoint(%1, %2)) AS r12_%3")
                        .arg(first.X(), 0, 'g', 17).arg(first.Y(), 0, 'g', 17).arg(n)
                 << QStringLiteral("(ST_Distance(geometry, %1) <= %2) AS d_%3").arg(g).arg(kDistance).arg(n);
        }
        const QString sql = QStringLiteral("SELECT id, %1 FROM %2").arg(cols.join(", "), QString::fromLatin1(f.name));
        QByteArray out;
        if (!run(ogrinfo, {"-ro", "-q", "-dialect", "SQLite", "-sql", sql,
                           dir->filePath(QString::fromLatin1(f.name) + ".shp")},
                 &out))
            return {};
        std::map<QString, std::set<int>> answers;
        int id = 0;
        static const QRegularExpression field(QStringLiteral(R"(^\s+(\w+) \(\w+\) = (-?\d+))"));
        for (const QByteArray& raw : out.split('\n')) {
            const auto m = field.match(QString::fromUtf8(raw));
            if (!m.hasMatch()) continue;
            if (m.captured(1) == QLatin1String("id")) id = m.captured(2).toInt();
            else if (m.captured(2) == QLatin1String("1")) answers[m.captured(1)].insert(id);
        }
        return answers;
    }

    static std::set<int> ids(const Recordset& rs) {
        std::set<int> out;
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
            // The attribute "id" written from the CSV is the record number: FeatureId must agree.
            EXPECT_EQ(rs->Fields(QStringLiteral("id")).Value().toInt(), rs->FeatureId());
            out.insert(rs->FeatureId());
        }
        return out;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString ogr2ogr, ogrinfo;
};

}  // namespace

namespace {

const int kRelations[] = {SearchExtentOverlap,   SearchOutlinesCross,   SearchAreaIntersect,
                          SearchContainedByShape, SearchContainingShape, SearchPointInPolygon};

// A layer's search as one of the ways it is asked: FeatureIds found.
struct Searcher {
    const char* name;
    std::function<std::set<int>(const Shape&, int relation)> shape;
    std::function<std::set<int>(const Shape&, double distance)> distance;
};

std::set<int> featureIds(const std::vector<int>& records) {
    std::set<int> out;
    for (int r : records) out.insert(r + 1);
    return out;
}

// A search of its own over the layer's features, keeping at most `budget` bytes of geometry.
Searcher ownSearch(const char* name, const MapLayer& layer, std::size_t budget) {
    auto search = std::make_shared<LayerSearch>(layer.data(), budget);
    return {name, [search](const Shape& s, int r) { return featureIds(search->searchShape(s, r)); },
            [search](const Shape& s, double d) { return featureIds(search->searchByDistance(s, d)); }};
}

}  // namespace

// Every relation and the distance search, each shape, asked three times of the layer (the first
// builds the features' geometries, the others find them kept), and twice of searches whose budget
// lets geometries go: all give GDAL's answers.
TEST_F(SearchAgainstGdal, EveryRelationAndTheDistanceSearchAgreeHoweverOftenAsked) {
    const std::vector<Shape> shapes = searchShapes();
    int nonEmpty = 0;
    for (const Fixture& f : kLayers) {
        MapLayer layer;
        layer.setFile(dir->filePath(QString::fromLatin1(f.name) + ".shp"));
        ASSERT_EQ(layer.featureCount(), static_cast<int>(f.wkt.size()));
        const auto gdal = gdalAnswers(f, shapes);
        ASSERT_FALSE(gdal.empty());
        auto expected = [&](const QString& key) { return gdal.count(key) ? gdal.at(key) : std::set<int>{}; };
        const Searcher searchers[] = {
            {"layer", [&](const Shape& s, int r) { return ids(layer.SearchShape(s, r, {})); },
             [&](const Shape& s, double d) { return ids(layer.SearchByDistance(s, d, {})); }},
            ownSearch("one geometry kept", layer, 1),
            ownSearch("two or three kept", layer, 2500),
        };
        for (const Searcher& searcher : searchers) {
            const int passes = &searcher == &searchers[0] ? 3 : 2;
            for (int pass = 1; pass <= passes; ++pass) {
                for (size_t s = 0; s < shapes.size(); ++s) {
                    for (int r : kRelations) {
                        SCOPED_TRACE(testing::Message() << f.name << ", " << searcher.name << ", pass " << pass
                                                        << ", shape " << s << " relation " << r << " "
                                                        << toWkt(shapes[s]).toStdString());
                        const std::set<int> want = expected(QStringLiteral("r%1_%2").arg(r).arg(s));
                        EXPECT_EQ(searcher.shape(shapes[s], r), want);
                        if (pass == 1 && &searcher == &searchers[0]) nonEmpty += want.empty() ? 0 : 1;
                    }
                    SCOPED_TRACE(testing::Message() << f.name << ", " << searcher.name << ", pass " << pass
                                                    << ", distance from shape " << s);
                    EXPECT_EQ(searcher.distance(shapes[s], kDistance), expected(QStringLiteral("d_%1").arg(s)));
                }
            }
        }
    }
    EXPECT_GT(nonEmpty, 60);  // the fixture really exercises the relations
}

TEST_F(SearchAgainstGdal, GeometriesAreKeptWithinTheBudget) {
    MapLayer polys;
    polys.setFile(dir->filePath("polys.shp"));
    const std::vector<Shape> shapes = searchShapes();
    auto everyQuery = [&](LayerSearch& search) {
        for (const Shape& s : shapes) {
            for (int r : kRelations) search.searchShape(s, r);
            search.searchByDistance(s, kDistance);
        }
        search.searchShape(Rectangle(-100, -100, 100, 100), SearchContainedByShape);  // meets them all
    };
    // Unbounded: every feature met is built once and kept; asking again builds nothing more.
    LayerSearch all(polys.data());
    everyQuery(all);
    const int kept = all.keptFeatures();
    const std::size_t bytes = all.keptBytes();
    EXPECT_EQ(kept, 8);  // every feature but the null one
    everyQuery(all);
    EXPECT_EQ(all.keptFeatures(), kept);
    EXPECT_EQ(all.keptBytes(), bytes);
    // Bounded: the least recently used go; the one in use stays even when it alone is too large.
    for (std::size_t budget : {std::size_t(1), bytes / 3}) {
        SCOPED_TRACE(budget);
        LayerSearch bounded(polys.data(), budget);
        everyQuery(bounded);
        EXPECT_GE(bounded.keptFeatures(), 1);
        EXPECT_LT(bounded.keptFeatures(), kept);
        EXPECT_TRUE(bounded.keptBytes() <= budget || bounded.keptFeatures() == 1) << bounded.keptBytes();
    }
}

TEST_F(SearchAgainstGdal, IdentifyTakesTheNearestFeatureAndFieldsLeadWithIdAndShape) {
    MapLayer points;
    points.setFile(dir->filePath("POINTS.SHP"));  // names resolve without regard to case
    // (10.5,5) is 0.5 from point 2 at (10,5) and 0.7 from point 8 at (11.2,5).
    IdentifyResult hit = points.Identify(Point(10.5, 5), 1.0);
    ASSERT_EQ(hit.Count(), 3);  // FeatureId, Shape, then the table's one field "id"
    EXPECT_EQ(hit.Item(0).toInt(), 2);
    EXPECT_EQ(hit.Name(2), QStringLiteral("id"));
    EXPECT_EQ(hit.Item(2).toInt(), 2);
    EXPECT_EQ(hit.Name(1), QStringLiteral("Shape"));
    EXPECT_EQ(hit.Item(1).value<Shape>(), Shape(Point(10, 5)));
    EXPECT_EQ(points.Identify(Point(10.7, 5), 1.0).Item(0).toInt(), 8);
    EXPECT_EQ(points.Identify(Point(10.6, 5), 1.0).Item(0).toInt(), 2);  // a tie: the lower FeatureId
    EXPECT_EQ(points.Identify(Point(70, 70), 1.0).Count(), 0);

    MapLayer polys;
    polys.setFile(dir->filePath("polys.shp"));
    // Inside 1, 4 and 9: all at distance 0, the lowest FeatureId wins.
    EXPECT_EQ(polys.Identify(Point(3, 3), 0).Item(0).toInt(), 1);
    // In the hole of 6: 0.5 from its inner ring.
    EXPECT_EQ(polys.Identify(Point(35, 3.5), 0.4).Count(), 0);
    EXPECT_EQ(polys.Identify(Point(35, 3.5), 0.5).Item(0).toInt(), 6);
}

namespace {

// One polygon feature of a single ring, moved right by dx.
void writeRing(SHPHandle shp, std::vector<Point> ring, double dx) {
    std::vector<double> x, y;
    for (const Point& p : ring) {
        x.push_back(p.X() + dx);
        y.push_back(p.Y());
    }
    SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, static_cast<int>(x.size()), x.data(), y.data(), nullptr);
    SHPWriteObject(shp, -1, o);
    SHPDestroyObject(o);
}

}  // namespace

// Rings that cross or touch themselves, as shapefiles in the wild have them: the features are read
// by the even-odd rule (a point on the outline is in the feature) through relation 12, a point
// searched as a shape and Identify, the same the first time and once their geometry is kept.
TEST(SearchInvalidFeatures, SelfCrossingAndSelfTouchingRingsThroughRelation12AndIdentify) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("invalid"));
    SHPHandle shp = SHPCreate(QFile::encodeName(base).constData(), SHPT_POLYGON);
    ASSERT_TRUE(shp);
    // 1: a bow tie, its two sides crossing at (5,5).
    writeRing(shp, {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 0);
    // 2: two squares drawn as one ring that touches itself at (25,5).
    writeRing(shp, {{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {5, 10}, {5, 5}, {0, 5}, {0, 0}}, 20);
    // 3: a square whose ring runs round a triangular hole touching the outline at (45,0).
    writeRing(shp, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {7, 3}, {3, 3}, {5, 0}, {0, 0}}, 40);
    SHPClose(shp);
    MapLayer layer;
    layer.setFile(base + QStringLiteral(".shp"));
    ASSERT_EQ(layer.featureCount(), 3);

    struct Case {
        Point p;
        int feature;     // the feature the point is in or on; 0 for none
        double distance; // to the nearest feature's outline, when in none
        int nearest;
    };
    const double diagonal = 3 / std::sqrt(2.0);  // (5,8) and (5,2) from the bow tie's sides
    const Case cases[] = {
        {{2, 5}, 1, 0, 1},  {{8, 5}, 1, 0, 1},  {{5, 5}, 1, 0, 1},  {{5, 8}, 0, diagonal, 1}, {{5, 2}, 0, diagonal, 1},
        {{22, 2}, 2, 0, 2}, {{28, 8}, 2, 0, 2}, {{25, 5}, 2, 0, 2}, {{28, 2}, 0, 3, 2},        {{22, 8}, 0, 3, 2},
        {{41, 1}, 3, 0, 3}, {{45, 8}, 3, 0, 3}, {{45, 0}, 3, 0, 3}, {{45, 2}, 0, 1, 3},
        {{45, 0.5}, 0, 1 / std::sqrt(13.0), 3},  // in the hole, near its slanting side
    };
    for (int pass = 1; pass <= 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << c.p.X() << "," << c.p.Y());
            const std::set<int> in = c.feature ? std::set<int>{c.feature} : std::set<int>{};
            std::set<int> found;
            for (const int relation : {SearchPointInPolygon, SearchAreaIntersect}) {
                SCOPED_TRACE(relation);
                const Recordset rs = layer.SearchShape(c.p, relation);
                found.clear();
                for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) found.insert(rs->FeatureId());
                EXPECT_EQ(found, in);
            }
            const IdentifyResult exact = layer.Identify(c.p, 0);
            EXPECT_EQ(exact.Count() > 0 ? exact.Item(0).toInt() : 0, c.feature);
            if (c.feature == 0) {
                EXPECT_EQ(layer.Identify(c.p, c.distance * 0.99).Count(), 0);
                const IdentifyResult near = layer.Identify(c.p, c.distance * 1.01);
                ASSERT_GT(near.Count(), 0);
                EXPECT_EQ(near.Item(0).toInt(), c.nearest);
            }
        }
    }
}
