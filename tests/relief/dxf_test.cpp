// The DXF reader, checked against GDAL's own DXF reader on the same drawings (the conversion through
// its dialogs is tested in ui/conversion_test.cpp).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <utility>

#include "../shpwrite/ogrcheck.h"
#include "platform/vb/error.h"
#include "relief/dxf.h"

using namespace shpwtest;

namespace {

// A drawing with a LINE starting at X = 0, an open and a closed POLYLINE (each with the header
// point at the origin), a label with a comma, a label at X = 0, a label whose text reads like a group
// code, and layers "12A" and "ROAD". Lines end in LF.
const char* const kDrawing =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\n12A\n 10\n0.0\n 20\n5.0\n 11\n3.0\n 21\n4.0\n"
    "  0\nPOLYLINE\n  8\nROAD\n 66\n1\n 10\n0.0\n 20\n0.0\n 70\n0\n"
    "  0\nVERTEX\n  8\nROAD\n 10\n1.0\n 20\n1.0\n 70\n0\n"
    "  0\nVERTEX\n  8\nROAD\n 10\n2.0\n 20\n1.0\n"
    "  0\nVERTEX\n  8\nROAD\n 10\n2.5\n 20\n2.0\n"
    "  0\nSEQEND\n  8\nROAD\n"
    "  0\nPOLYLINE\n  8\n7\n 66\n1\n 10\n0.0\n 20\n0.0\n 70\n1\n"
    "  0\nVERTEX\n  8\n7\n 10\n0.0\n 20\n10.0\n"
    "  0\nVERTEX\n  8\n7\n 10\n4.0\n 20\n10.0\n"
    "  0\nVERTEX\n  8\n7\n 10\n4.0\n 20\n12.0\n"
    "  0\nSEQEND\n  8\n7\n"
    "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n7.0\n 40\n1.0\n  1\nA, B\n"
    "  0\nTEXT\n  8\n0\n 10\n5.5\n 20\n-2.25\n 40\n1.0\n  1\n20\n"
    "  0\nENDSEC\n  0\nEOF\n";

class DxfTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(DxfTest, ReadsEntitiesAsCodeValuePairs) {
    const relief::DxfDrawing d = relief::parseDxf(kDrawing);
    ASSERT_EQ(d.lines.size(), 3u);
    // The start of the LINE at X = 0 is kept.
    EXPECT_EQ(d.lines[0].xy, (std::vector<double>{0, 5, 3, 4}));
    EXPECT_EQ(d.lines[0].layerCode, 12);
    // Open (70 = 0 in header and vertices): no closing vertex; closed (70 = 1): the first vertex
    // again, and a first vertex at X = 0 counts.
    EXPECT_EQ(d.lines[1].xy, (std::vector<double>{1, 1, 2, 1, 2.5, 2}));
    EXPECT_EQ(d.lines[1].layerCode, 0);
    EXPECT_EQ(d.lines[2].xy, (std::vector<double>{0, 10, 4, 10, 4, 12, 0, 10}));
    ASSERT_EQ(d.texts.size(), 2u);
    EXPECT_EQ(d.texts[0].text, QStringLiteral("A, B"));
    EXPECT_EQ(d.texts[0].x, 0.0);
    EXPECT_EQ(d.texts[1].text, QStringLiteral("20"));
    EXPECT_EQ(d.texts[1].y, -2.25);
    EXPECT_TRUE(d.skipped.empty());
}

// A polyface mesh (POLYLINE flag 64): its vertices (VERTEX flag 192), then its faces (flag 128), records
// that name vertices by number and stand at the origin. The line is the mesh's vertices, the points
// GDAL builds the faces of, and nothing of the face records.
TEST_F(DxfTest, APolyfaceMeshIsItsVerticesWithoutItsFaceRecords) {
    const QByteArray mesh =
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nPOLYLINE\n  8\n5\n 66\n1\n 10\n0.0\n 20\n0.0\n 70\n64\n 71\n4\n 72\n2\n"
        "  0\nVERTEX\n  8\n5\n 10\n1.0\n 20\n1.0\n 70\n192\n"
        "  0\nVERTEX\n  8\n5\n 10\n3.0\n 20\n1.0\n 70\n192\n"
        "  0\nVERTEX\n  8\n5\n 10\n3.0\n 20\n2.0\n 70\n192\n"
        "  0\nVERTEX\n  8\n5\n 10\n1.0\n 20\n2.0\n 70\n192\n"
        "  0\nVERTEX\n  8\n5\n 10\n0.0\n 20\n0.0\n 70\n128\n 71\n1\n 72\n2\n 73\n3\n"
        "  0\nVERTEX\n  8\n5\n 10\n0.0\n 20\n0.0\n 70\n128\n 71\n1\n 72\n3\n 73\n-4\n"
        "  0\nSEQEND\n  8\n5\n  0\nENDSEC\n  0\nEOF\n";
    const relief::DxfDrawing d = relief::parseDxf(mesh);
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0].xy, (std::vector<double>{1, 1, 3, 1, 3, 2, 1, 2}));
    EXPECT_EQ(d.lines[0].layerCode, 5);
    EXPECT_TRUE(d.skipped.empty());

    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    write("mesh.dxf", mesh);
    const QString listing = run("ogrinfo", {"-al", "-q", file("mesh.dxf")}).out;
    const qsizetype at = listing.indexOf(QStringLiteral("POLYHEDRALSURFACE Z"));
    ASSERT_GE(at, 0) << listing.toStdString();
    const std::vector<double> xyz = numbers(listing.mid(at, listing.indexOf(u'\n', at) - at));
    std::set<std::pair<double, double>> faces, ours;
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) faces.emplace(xyz[i], xyz[i + 1]);
    for (size_t i = 0; i + 1 < d.lines[0].xy.size(); i += 2) ours.emplace(d.lines[0].xy[i], d.lines[0].xy[i + 1]);
    EXPECT_EQ(ours, faces);
}

// What GDAL writes for lines and labels, LWPOLYLINE and MTEXT, is passed over and counted.
TEST_F(DxfTest, GdalsLwpolylinesAndMtextsAreSkipped) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    const QString countries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp");
    ASSERT_EQ(run("ogr2ogr", {"-f", "DXF", file("ne.dxf"), countries, "-nlt", "MULTILINESTRING"}).code, 0);
    ASSERT_EQ(run("ogr2ogr", {"-f", "DXF", file("pts.dxf"), countries, "-dialect", "SQLite", "-sql",
                              "SELECT ST_PointOnSurface(geometry) AS geometry, 'LABEL(f:\"Arial\",t:\"' || name || "
                              "'\")' AS OGR_STYLE FROM countries"})
                  .code,
              0);
    const int gdalLines = featureCount(run("ogrinfo", {"-al", "-so", file("ne.dxf")}).out);
    const relief::DxfDrawing lines = relief::readDxf(vb::Io::disk(), file("ne.dxf"));
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_EQ(relief::dxfSkippedText(lines), QStringLiteral("LWPOLYLINE %1件").arg(gdalLines));
    const relief::DxfDrawing labels = relief::readDxf(vb::Io::disk(), file("pts.dxf"));
    EXPECT_TRUE(labels.texts.empty());
    EXPECT_EQ(relief::dxfSkippedText(labels), QStringLiteral("MTEXT 177件"));
}

TEST_F(DxfTest, LayerCodes) {
    EXPECT_EQ(relief::dxfLayerCode("12A"), 12);
    EXPECT_EQ(relief::dxfLayerCode("ROAD"), 0);
    EXPECT_EQ(relief::dxfLayerCode(" -7"), -7);
    EXPECT_EQ(relief::dxfLayerCode("2.5"), 2);
    try {
        relief::dxfLayerCode("40000");
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::Overflow);
        EXPECT_TRUE(e.Description().contains("40000"));
    }
}

TEST_F(DxfTest, BrokenDrawingsAreRefusedWithTheLine) {
    const QByteArray head = "  0\nSECTION\n  2\nENTITIES\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"cut after a code", head + "  0\nLINE\n 10", "の値がないままファイルが終わっています"},
        {"no section end", head + "  0\nLINE\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n", "ENTITIES セクションの途中"},
        {"code not a number", head + "  0\nLINE\nxx\n1\n  0\nENDSEC\n", "グループコードがあるべき所に「xx」"},
        {"coordinate not a number", head + "  0\nLINE\n 10\n1,5\n  0\nENDSEC\n", "が数値ではありません"},
        {"coordinate nan", head + "  0\nLINE\n 10\nnan\n  0\nENDSEC\n", "が数値ではありません"},
        {"polyline without end", head + "  0\nPOLYLINE\n 70\n0\n  0\nVERTEX\n 10\n1\n 20\n1\n  0\nENDSEC\n",
         "SEQEND なしで"},
        {"flags not a number", head + "  0\nPOLYLINE\n 70\nx\n  0\nSEQEND\n  0\nENDSEC\n", "が整数ではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            relief::parseDxf(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(e.Description().contains(c.says)) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains("DXFファイルの")) << e.Description().toStdString();
        }
    }
}

TEST_F(DxfTest, SaysWhatItSkipped) {
    const relief::DxfDrawing d = relief::parseDxf(
        "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n 10\n1\n 20\n1\n 40\n2\n  0\ncircle\n  0\nINSERT\n  2\nB\n"
        "  0\nLWPOLYLINE\n 90\n2\n 10\n1\n 20\n1\n 10\n2\n 20\n2\n  0\nMTEXT\n 10\n1\n 20\n1\n  1\nA\n"
        "  0\nPOLYLINE\n 66\n1\n  0\nVERTEX\n 10\n1\n 20\n1\n  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n");
    EXPECT_TRUE(d.lines.empty());
    EXPECT_TRUE(d.texts.empty());
    EXPECT_EQ(relief::dxfSkippedText(d),
              QStringLiteral("CIRCLE 2件、INSERT 1件、LWPOLYLINE 1件、MTEXT 1件、POLYLINE（頂点が2つ未満） 1件"));
}

// Only a drawing whose first line is the group code 0 in three columns ended by LF alone (its fourth
// character a line feed) is read from a CR LF copy; the copy puts CR before every LF that has none.
TEST(DxfLineEnds, AThreeColumnFirstLineEndedByLfIsCopiedWithCrLf) {
    struct Case {
        const char* bytes;
        bool copied;
    } cases[] = {{"  0\nSECTION\n", true}, {"0\nSECTION\n", false}, {"  0\r\nSECTION\r\n", false},
                 {"   0\nSECTION\n", false}, {"  0", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(relief::needsCrLfCopy(c.bytes), c.copied) << c.bytes;
    EXPECT_EQ(relief::withCrLf("  0\nA\r\nB\n\n"), QByteArray("  0\r\nA\r\nB\r\n\r\n"));
}
