// The seed corpora of the fuzz harnesses (fuzz/corpus/<harness>), made by our own writers and, where
// it writes the format, by GDAL's ogr2ogr. Run by hand when a format changes:
//
//   VELMS_SEED_CORPUS=$PWD/fuzz/corpus build/test/tests/test_robustness
//       --gtest_also_run_disabled_tests --gtest_filter='SeedCorpus.*'      (one command line)
//
// It writes seed-* files only and leaves the inputs that fuzzing found (crash-*, found-*) alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/settings.h"
#include "mapview/featurelabel.h"
#include "platform/com/com.h"
#include "platform/map/maplayer.h"
#include "platform/vb/io.h"
#include "project/samples.h"
#include "project/vpj.h"
#include "shpwrite/convert.h"
#include "shpwrite/genfile.h"
#include "support/context.h"
#include "support/ogrshape.h"
#include "themes/ginfile.h"

namespace {

// The shapefile seeds put the .shp, .shx and .dbf bytes in that order with this between them, and
// a seed of one part carries no separator at all.
const QByteArray kSeparator = "\n--velms-fuzz-part--\n";  // as fuzz/fuzz.h splits inputs

// Called for every seed; mkpath also makes missing parents and succeeds when the folder already
// stands, so the first seed of a harness creates its folder and later ones reuse it.
QString outFolder(const char* harness) {
    const QString root = qEnvironmentVariable("VELMS_SEED_CORPUS");
    const QString dir = root + u'/' + QLatin1String(harness);
    QDir().mkpath(dir);
    return dir;
}

// Every name gets the prefix seed-, so a run replaces its own earlier seeds (Truncate) and never
// touches crash-* or found-* files; the ASSERT ends only this call, and the test goes on with the
// next seed.
void put(const char* harness, const QString& name, const QByteArray& bytes) {
    QFile f(outFolder(harness) + QStringLiteral("/seed-") + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.fileName().toStdString();
    f.write(bytes);
}

// An unreadable or missing file gives an empty array, so a lost part becomes an empty section of
// the seed rather than a failure.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks for ogr2ogr on the PATH; the tests that need it skip without it.
bool haveOgr() { return !QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty(); }

bool ogr(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ogr2ogr"), args);
    // A run that outlasts 60 seconds or exits non-zero records a non-fatal failure with ogr2ogr's
    // error output and returns false, which callers wrap in ASSERT_TRUE to stop the test.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "ogr2ogr " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A layer of the WKT geometries, with an id, a name and a value, written by ogr2ogr from a CSV.
::testing::AssertionResult ogrLayer(const QString& folder, const QString& name, const QStringList& wkt,
                                    const QStringList& extra) {
    // One row per geometry: for i = 2 the row is 3,"名前2",5,2020/01/03,"<wkt>"; i % 9 + 1 keeps the
    // day between 1 and 9 so the single digit after the 0 stays a valid date, and the WKT is
    // quoted because it holds commas.
    QByteArray csv = "id,name,value,day,WKT\n";
    for (int i = 0; i < wkt.size(); ++i)
        csv += QByteArray::number(i + 1) + ",\"名前" + QByteArray::number(i) + "\"," + QByteArray::number(i * 2.5) +
               ",2020/01/0" + QByteArray::number(i % 9 + 1) + ",\"" + wkt[i].toUtf8() + "\"\n";
    // AUTODETECT_TYPE makes the CSV columns numbers and dates rather than text, ENCODING=CP932
    // sets the table's encoding, and extra adds per-layer options such as -nlt.
    return vtest::ogrShapefile(folder + u'/' + name + QStringLiteral(".shp"), csv,
                               QStringList{"-oo", "AUTODETECT_TYPE=YES", "-lco", "ENCODING=CP932"} + extra);
}

// base is the path without extension.
QByteArray shapefileInput(const QString& base) {
    return readFile(base + ".shp") + kSeparator + readFile(base + ".shx") + kSeparator + readFile(base + ".dbf");
}

class SeedCorpus : public ::testing::Test {
protected:
    // Besides being disabled, each test skips unless the variable names a folder, so
    // --gtest_also_run_disabled_tests alone writes nothing.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("VELMS_SEED_CORPUS")) GTEST_SKIP() << "VELMS_SEED_CORPUS names no folder";
    }
    // A fresh temporary folder per test for ogr2ogr's output and the registry.
    QTemporaryDir dir;
};

TEST_F(SeedCorpus, DISABLED_ShapefilesAndTables) {
    if (!haveOgr()) GTEST_SKIP() << "no ogr2ogr";
    const QString d = dir.path();
    // ogr2ogr's shapefiles of each type, with their tables.
    ASSERT_TRUE(ogrLayer(d, "pnt", {"POINT (1 2)", "POINT (3 4)", "POINT (-5 0.5)"}, {}));
    // -nlt forces the multi type so that a single and a multi geometry share one layer; the Z and
    // M layers below give the shapefile's 3D and measured types.
    ASSERT_TRUE(ogrLayer(d, "lin", {"LINESTRING (0 0,1 1,2 0)", "MULTILINESTRING ((0 0,1 0),(2 2,3 3))"},
                         {"-nlt", "MULTILINESTRING"}));
    ASSERT_TRUE(ogrLayer(d, "pol", {"POLYGON ((0 0,4 0,4 4,0 4,0 0),(1 1,1 2,2 2,2 1,1 1))",
                                    "MULTIPOLYGON (((10 10,12 10,12 12,10 10)),((20 20,21 20,21 21,20 20)))"},
                         {"-nlt", "MULTIPOLYGON"}));
    ASSERT_TRUE(ogrLayer(d, "mpt", {"MULTIPOINT (1 1,2 2,3 3)"}, {"-nlt", "MULTIPOINT"}));
    ASSERT_TRUE(ogrLayer(d, "polz", {"POLYGON Z ((0 0 1,4 0 2,4 4 3,0 0 1))"}, {"-nlt", "POLYGON25D"}));
    ASSERT_TRUE(ogrLayer(d, "linm", {"LINESTRING M (0 0 1,5 5 2)"}, {"-nlt", "LINESTRINGM"}));
    // FID < 3 keeps the first three countries, which keeps the seed small.
    ASSERT_TRUE(ogr({"-f", "ESRI Shapefile", d + "/ne.shp", QStringLiteral(VELMS_SOURCE_DIR) + "/tests/data/natural-earth/countries.shp",
                     "-where", "FID < 3"}));
    // Each layer yields two seeds, e.g. seed-ogr-pol for the shapefile harness and seed-ogr-pol
    // for the dbf harness, in separate folders.
    for (const char* n : {"pnt", "lin", "pol", "mpt", "polz", "linm", "ne"}) {
        put("shapefile", QStringLiteral("ogr-%1").arg(n), shapefileInput(d + u'/' + QLatin1String(n)));
        put("dbf", QStringLiteral("ogr-%1").arg(n), readFile(d + u'/' + QLatin1String(n) + ".dbf"));
    }
    // A shapefile without its index: the reader walks the main file.
    put("shapefile", QStringLiteral("ogr-pnt-noindex"), readFile(d + "/pnt.shp"));

    // Our converter's layers of each kind, and their tables.
    vb::MemoryIo io;
    io.addFolder("/f");
    // Each generator's x and y hold the same count of values (3, 9 and 11), and the count passed
    // to printGen is taken from x.
    const struct {
        const char* name;
        shpwrite::GenKind kind;
        std::vector<double> x, y;
    } gens[] = {
        {"pnt", shpwrite::GenKind::Point, {1, 2, 0}, {1, 5, 0}},
        {"lin", shpwrite::GenKind::Line, {0, 1, 99999999, 5, 6, 88888888, 7, 8, 99999999}, {0, 1, 0, 5, 6, 0, 7, 8, 0}},
        {"pol", shpwrite::GenKind::Polygon, {0, 4, 4, 0, 0, 88888888, 1, 1, 2, 1, 99999999},
         {0, 0, 4, 4, 0, 0, 1, 2, 2, 1, 0}},
    };
    for (const auto& g : gens) {
        const QString gen = QStringLiteral("/f/%1.gen").arg(g.name);
        shpwrite::printGen(io, gen, g.kind, g.x.data(), g.y.data(), static_cast<int64_t>(g.x.size()));
        // The genfile input starts with one byte holding the kind's number minus one, followed by
        // the .gen text just printed.
        const QByteArray kindByte(1, static_cast<char>(static_cast<int>(g.kind) - 1));
        put("genfile", QStringLiteral("ours-%1").arg(g.name), kindByte + io.get(gen));
        // Converts the .gen into a shapefile in the same memory Io; done names the three files it
        // wrote.
        const auto done = shpwrite::convertGen(io, g.kind, gen, QStringLiteral("/f/%1").arg(g.name), shpwrite::TableStep{});
        put("shapefile", QStringLiteral("ours-%1").arg(g.name),
            io.get(done.shpPath) + kSeparator + io.get(done.shxPath) + kSeparator + io.get(done.dbfPath));
        put("dbf", QStringLiteral("ours-%1").arg(g.name), io.get(done.dbfPath));
    }
}

TEST_F(SeedCorpus, DISABLED_TextFiles) {
    vb::MemoryIo io;
    io.addFolder("/f");
    // Project, break file, labels.
    project::write(io, "/f/P.VPJ", projtest::sample());
    put("project", "ours-sample", io.get("/f/P.VPJ"));
    project::write(io, "/f/E.VPJ", project::Project{});
    put("project", "ours-empty", io.get("/f/E.VPJ"));

    // The break values mix an integer, a decimal, a negative number, Japanese text and a value
    // with a comma.
    themes::Gin_Write(io, "/f/B.GIN", {"0", "10.5", "-3", "東京", "a,b"});
    put("gin", "ours-breaks", io.get("/f/B.GIN"));

    // The second label's line has one part of three points, and its text holds a comma.
    std::vector<mapview::FeatureLabel> labels(3);
    labels[0].Shape = gis::Point(1, 2);
    labels[0].ShapeType = gis::ShapeTypePoint;
    labels[0].Text = QStringLiteral("点");
    labels[0].Height = 2.5;
    gis::Points part;
    part.Add(gis::Point(5, 5));
    part.Add(gis::Point(0, 0));
    part.Add(gis::Point(9, 1));
    gis::Parts parts;
    parts.Add(part);
    labels[1].Shape = gis::Line(parts);
    labels[1].ShapeType = gis::ShapeTypeLine;
    labels[1].Text = QStringLiteral("road, main");
    labels[1].Height = 10;
    labels[2].Shape = gis::Point(-1e6, 3.25);
    labels[2].ShapeType = gis::ShapeTypePolygon;
    labels[2].Height = 0.125;
    mapview::storeLabels(io, "/f/L.LBL", labels);
    put("labels", "ours-three", io.get("/f/L.LBL"));
    // An empty list gives the labels file with no entries.
    mapview::storeLabels(io, "/f/N.LBL", {});
    put("labels", "ours-none", io.get("/f/N.LBL"));

    // Settings: as the program writes them.
    vb::MemoryIo prog;
    // The settings are written through a test context over its own memory Io and read back from
    // there by name.
    vtest::TestContext tc(prog);
    tc.m1().IniDrive = "/";
    tc.m1().IniFolder = QStringLiteral("/home/user/地図");
    tc.m1().BlockFolder = "/home/user";
    tc.m1().VertexCapacity = 500000;
    core::Write_Settings(tc.context());
    put("settings", "ours", tc.readFile("DEZADI.INI"));

    // The registry, as self-registration writes it.
    com::registerClass(dir.path(), "VelmGeo.Velm", "libVelmGeo.so", "velmgeo_create_Velm");
    com::registerClass(dir.path(), "Other.Thing", "libother.so", "make_thing");
    put("registry", "ours", readFile(com::registryPath(dir.path())));

    // An elevation mesh with short rows (a short row's missing heights are 0), and one with full
    // rows of its first ten.
    QByteArray sem = "SEM SEED\r\n";
    // 320 rows; a row whose number divides by 7 has 12 heights, the others 3; each height is (k*7
    // + r*3) % 2000 - 100, so it stays within -100 to 1899 and fits its width of 5 (r = 1, k = 1
    // gives "  -90"), and every 50th row ends with a comma.
    for (int r = 1; r <= 320; ++r) {
        sem += QByteArray("ROW").append(QByteArray::number(r).rightJustified(6, ' '));
        for (int k = 1; k <= (r % 7 == 0 ? 12 : 3); ++k) sem += QByteArray::number((k * 7 + r * 3) % 2000 - 100).rightJustified(5, ' ');
        sem += r % 50 == 0 ? "," : "";
        sem += "\r\n";
    }
    put("sem", "ours-short-rows", sem);

    // Conditions as users type them (first byte 0: UTF-8).
    const char* conditions[] = {"KIND >= 3 AND 名称 LIKE 東京*", "NAME = NEW ORLEANS OR KIND <> 2",
                                "D < 2001/01/02", "L = -1 AND KIND > &HFF", "NAME LIKE [!a-c]?#*"};
    int n = 0;
    // ++n before use names the seeds typed-1 to typed-5.
    for (const char* c : conditions) put("condition", QStringLiteral("typed-%1").arg(++n), QByteArray(1, '\0') + c);
}

TEST_F(SeedCorpus, DISABLED_Drawings) {
    if (!haveOgr()) GTEST_SKIP() << "no ogr2ogr";
    const QString d = dir.path();
    QFile csv(d + "/d.csv");
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Layer,Text,WKT\n"
              "12A,,\"LINESTRING (0 0,10 10,20 0)\"\n"
              "ROAD,,\"POLYGON ((0 0,5 0,5 5,0 0))\"\n"
              "3,,\"MULTILINESTRING ((1 1,2 2),(3 3,4 4))\"\n");
    csv.close();
    // GEOM_POSSIBLE_NAMES takes the geometry from the WKT column and KEEP_GEOM_COLUMNS=NO leaves
    // that column out of the fields.
    ASSERT_TRUE(ogr({"-f", "DXF", d + "/lines.dxf", d + "/d.csv", "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                     "-oo", "KEEP_GEOM_COLUMNS=NO"}));
    put("dxf", "ogr-lines", readFile(d + "/lines.dxf"));
    QFile pts(d + "/t.csv");
    ASSERT_TRUE(pts.open(QIODevice::WriteOnly));
    // Each row's OGR_STYLE is a LABEL style with font, text and size; the doubled quotes are the
    // CSV's escaped quotes inside the quoted field.
    pts.write("Layer,OGR_STYLE,WKT\n"
              "0,\"LABEL(f:\"\"Arial\"\",t:\"\"Tokyo\"\",s:2g)\",\"POINT (3 4)\"\n"
              "7,\"LABEL(f:\"\"Arial\"\",t:\"\"a, b\"\",s:1g)\",\"POINT (0 9)\"\n");
    pts.close();
    ASSERT_TRUE(ogr({"-f", "DXF", d + "/texts.dxf", d + "/t.csv", "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                     "-oo", "KEEP_GEOM_COLUMNS=NO"}));
    put("dxf", "ogr-texts", readFile(d + "/texts.dxf"));
    // A drawing of the entities alone, as a small writer puts it: a LINE, a closed POLYLINE and a
    // TEXT are converted, the LWPOLYLINE, MTEXT and CIRCLE passed over.
    put("dxf", "hand-entities",
        "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n12A\r\n10\r\n0\r\n20\r\n5\r\n11\r\n3\r\n21\r\n4\r\n"
        "0\r\nLWPOLYLINE\r\n8\r\n5\r\n90\r\n3\r\n70\r\n1\r\n10\r\n0\r\n20\r\n0\r\n"
        "10\r\n1\r\n20\r\n0\r\n10\r\n1\r\n20\r\n1\r\n0\r\nPOLYLINE\r\n8\r\n6\r\n66\r\n1\r\n70\r\n1\r\n"
        "0\r\nVERTEX\r\n8\r\n6\r\n10\r\n2\r\n20\r\n2\r\n0\r\nVERTEX\r\n8\r\n6\r\n10\r\n3\r\n20\r\n3\r\n"
        "0\r\nVERTEX\r\n8\r\n6\r\n10\r\n3\r\n20\r\n2\r\n0\r\nSEQEND\r\n0\r\nTEXT\r\n8\r\n0\r\n"
        "10\r\n1.5\r\n20\r\n2.5\r\n1\r\n東京, 駅 \\U+00E9\r\n0\r\nMTEXT\r\n8\r\n0\r\n10\r\n4\r\n20\r\n4\r\n1\r\nline\\Ptwo\r\n"
        "0\r\nCIRCLE\r\n8\r\n0\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

}  // namespace
