// The shapefile pair byte for byte against pairs composed by hand from the format's layout, and
// GDAL reading every pair the converter writes: shapes, table rows, validity of holed polygons.
#include <gtest/gtest.h>

#include <QtEndian>

#include "fixture.h"
#include "ogrcheck.h"
#include "platform/dbf/dao.h"
#include "support/errors.h"

using namespace shpwrite;
using namespace shpwtest;
using testsupport::errorOf;

namespace {

// Fixture for checking the written pair against bytes built by hand with Bytes, where be() writes
// a big-endian int, le() a little-endian int and d() a double.
class PairBytes : public ShpWriteTest {
protected:
    // Compares hex dumps, so a failure shows the differing bytes as readable text. The last check
    // requires the folder to end with exactly the table, shapes and index files.
    void expectPair(const Converted& c, const QByteArray& shp, const QByteArray& shx) {
        EXPECT_EQ(readFile(c.shpPath).toHex(' ').toStdString(), shp.toHex(' ').toStdString());
        EXPECT_EQ(readFile(c.shxPath).toHex(' ').toStdString(), shx.toHex(' ').toStdString());
        EXPECT_EQ(written(), (QStringList{"T.dbf", "T.shp", "T.shx"})) << "no temporary file left";
    }
    // The table's IDs as GDAL reads them.
    static QStringList ids(const QString& text) {
        QStringList out;
        // Matches the lines that ogrinfo's listing prints for the ID field. It is static so the
        // pattern is compiled once for all tests.
        static const QRegularExpression id(QStringLiteral("ID \\(Integer\\) = (\\d+)"));
        for (auto it = id.globalMatch(text); it.hasNext();) out << it.next().captured(1);
        return out;
    }
};

TEST_F(PairBytes, OnePoint) {
    // The input gives an index column, then x and y. The first END closes the point list and the
    // second closes the file.
    Converted c = convert(GenKind::Point, crlf({"0  3.5   -7.25", "END", "END"}));
    const double box[] = {padMin(3.5), padMin(-7.25), padMax(3.5), padMax(-7.25)};
    Bytes shp;
    shp.header(64, 1, box[0], box[1], box[2], box[3]);  // 50 + 14 words
    // Record header: record number 1 and a content length of 10 words, both big-endian. The
    // content is little-endian shape type 1 (point), then x and y: 4 + 16 bytes, or 10 words.
    shp.be(1).be(10).le(1).d(3.5).d(-7.25);
    Bytes shx;
    // The index header length is 50 + 4 words, one 8-byte entry. Its entry points to word 50,
    // where the first record starts after the 100-byte header, with length 10.
    shx.header(54, 1, box[0], box[1], box[2], box[3]).be(50).be(10);
    expectPair(c, shp.b, shx.b);
    // 100 header bytes + 8 record-header bytes + 20 content bytes = 128.
    EXPECT_EQ(shp.b.size(), 128);
    EXPECT_EQ(c.scan.features, 1);
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_EQ(geometries(listing), QStringList{"POINT (3.5 -7.25)"});
    EXPECT_EQ(ids(listing), QStringList{"1"});
}

TEST_F(PairBytes, MultiPartLine) {
    // The -99999 line after an END starts a new part of the same feature. Feature 1 therefore has
    // parts (0 0, 10 5) and (20 5, 30 0, 40 10), and feature 2 is a plain line.
    Converted c = convert(GenKind::Line, crlf({"1", "  0   0", "  10   5", "END", "-99999", "  20   5", "  30   0",
                                               "  40   10", "END", "2", "  1   1", "  2   2", "END", "END"}));
    const double box[] = {0, 0, padMax(40), padMax(10)};
    Bytes shp;
    // The file length is 50 + (4 + 66) + (4 + 40) = 164 words.
    shp.header(164, 3, box[0], box[1], box[2], box[3]);
    // Record 1: two parts, five vertices: (44 + 8 + 80) / 2 = 66 words.
    shp.be(1).be(66).le(3).d(0).d(0).d(40).d(10).le(2).le(5).le(0).le(2);
    shp.d(0).d(0).d(10).d(5).d(20).d(5).d(30).d(0).d(40).d(10);
    // Record 2 at 50 + 4 + 66 = 120: one part, two vertices, 40 words.
    shp.be(2).be(40).le(3).d(1).d(1).d(2).d(2).le(1).le(2).le(0);
    shp.d(1).d(1).d(2).d(2);
    Bytes shx;
    // The index length is 50 + 2 * 4 = 58 words, and its offsets are the record starts 50 and 120.
    shx.header(58, 3, box[0], box[1], box[2], box[3]).be(50).be(66).be(120).be(40);
    expectPair(c, shp.b, shx.b);
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_EQ(geometries(listing), (QStringList{"MULTILINESTRING ((0 0,10 5),(20 5,30 0,40 10))", "LINESTRING (1 1,2 2)"}));
    EXPECT_EQ(ids(listing), (QStringList{"1", "2"}));
}

TEST_F(PairBytes, PolygonWithHole) {
    Converted c = convert(GenKind::Polygon,
                          crlf({"1", "  0   0", "  0   10", "  10   10", "  10   0", "  0   0", "END", "-99999", "  2   2",
                                "  8   2", "  8   8", "  2   8", "  2   2", "END", "END"}));
    const double box[] = {0, 0, padMax(10), padMax(10)};
    Bytes shp;
    shp.header(160, 5, box[0], box[1], box[2], box[3]);
    // Shape type 5, 2 rings, 10 points, rings starting at 0 and 5. The outer ring is written
    // clockwise and the hole anticlockwise, in the order the input gives them. 44 + 8 + 160 bytes
    // = 106 words.
    shp.be(1).be(106).le(5).d(0).d(0).d(10).d(10).le(2).le(10).le(0).le(5);
    for (double v : {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 8, 2, 8, 8, 2, 8, 2, 2}) shp.d(v);
    Bytes shx;
    shx.header(54, 5, box[0], box[1], box[2], box[3]).be(50).be(106);
    expectPair(c, shp.b, shx.b);
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_EQ(geometries(listing), QStringList{"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))"});
    // The polygon with a hole must come out as a single valid feature, not as two overlapping
    // shells.
    EXPECT_EQ(validity(c.shpPath, "T"), QStringList{"1"});
}

TEST_F(PairBytes, ThreePointsAndTwoLinesHaveTheLengthsOfTheFormat) {
    // The index column says 7, 3, 9. This checks that it does not decide the record numbers.
    Converted p = convert(GenKind::Point, crlf({"7  1   2", "3  3   4", "9  5   6", "END", "END"}), "P");
    QByteArray shp = readFile(p.shpPath), shx = readFile(p.shxPath);
    // 100 + 3 * (8 + 20) = 184 bytes for the shapes, and 100 + 3 * 8 = 124 bytes for the index.
    EXPECT_EQ(shp.size(), 184);
    EXPECT_EQ(shx.size(), 124);
    // Records numbered 1, 2, 3 whatever the index column says; index entries 50, 64, 78.
    EXPECT_EQ(shp.mid(100, 8).toHex(), "000000010000000a");
    EXPECT_EQ(shp.mid(128, 8).toHex(), "000000020000000a");
    EXPECT_EQ(shp.mid(156, 8).toHex(), "000000030000000a");
    EXPECT_EQ(shx.mid(100).toHex(), "000000320000000a000000400000000a0000004e0000000a");

    // Record 1 has two vertices: 44 + 4 + 32 bytes = 40 words. Record 2 has three: 44 + 4 + 48
    // bytes = 48 words. The total is 50 + 4 + 40 + 4 + 48 = 146 words, and record 2 starts at 50 +
    // 4 + 40 = 94.
    Converted l = convert(GenKind::Line, crlf({"1", "  0   0", "  1   1", "END", "2", "  2   2", "  3   3", "  4   4",
                                               "END", "END"}),
                          "L");
    shx = readFile(l.shxPath);
    EXPECT_EQ(readFile(l.shpPath).mid(24, 4).toHex(), "00000092");  // 146 words
    EXPECT_EQ(shx.mid(100).toHex(), "00000032000000280000005e00000030");  // (50, 40), (94, 48)
}

// Part breaks with no vertex before them, features without vertices and files without coordinates:
// every pair opens in GDAL without a word, with a table row per shape.
TEST_F(PairBytes, EmptyPartsFeaturesAndFiles) {
    struct Case {
        const char* what;
        GenKind kind;
        QByteArray text;
        int shapes;
        QStringList geometry;
    };
    // A feature with marks but no vertex counts for nothing when the whole file has no coordinate.
    // After a feature with vertices, such a feature becomes an empty record, as the trailing-mark
    // case shows.
    const Case cases[] = {
        {"break right after the feature's start", GenKind::Polygon,
         crlf({"1", "END", "-99999", "  0   0", "  0   1", "  1   1", "  0   0", "END", "END"}), 1,
         {"POLYGON ((0 0,0 1,1 1,0 0))"}},
        {"two breaks in a row", GenKind::Line,
         crlf({"1", "  0   0", "  1   1", "END", "-99999", "END", "-99999", "  2   2", "  3   3", "END", "END"}), 1,
         {"MULTILINESTRING ((0 0,1 1),(2 2,3 3))"}},
        {"break before the end of the feature", GenKind::Line,
         crlf({"1", "  0   0", "  1   1", "END", "-99999", "END", "2", "  5   5", "  6   6", "END", "END"}), 2,
         {"LINESTRING (0 0,1 1)", "LINESTRING (5 5,6 6)"}},
        {"a trailing mark: an empty last record", GenKind::Polygon,
         crlf({"1", "  0   0", "  0   1", "  1   1", "  0   0", "END", "2", "END", "END"}), 2,
         {"POLYGON ((0 0,0 1,1 1,0 0))", "POLYGON EMPTY"}},
        {"no coordinates, lines", GenKind::Line, crlf({"1", "END", "END"}), 0, {}},
        {"no coordinates, polygons with plain marks", GenKind::Polygon,
         crlf({"1", "END", "2", "END", "3", "END", "END"}), 0, {}},
        {"no points", GenKind::Point, crlf({"END", "END"}), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Converted done = convert(c.kind, c.text);
        EXPECT_EQ(done.scan.features, c.shapes);
        const QByteArray shp = readFile(done.shpPath);
        // The scan's predicted length in words must match the bytes actually written, for every
        // case.
        EXPECT_EQ(shp.size(), done.scan.shpWords * 2);
        // With no shape, both files are the bare 100-byte header. The four box doubles at bytes 36
        // to 67 stay zero.
        if (c.shapes == 0) {
            EXPECT_EQ(shp.size(), 100);
            EXPECT_EQ(readFile(done.shxPath).size(), 100);
            EXPECT_EQ(shp.mid(36, 32), QByteArray(32, '\0')) << "a zero box";
        }
        // The ogrinfo check is optional here, without skipping, so the size checks still run where
        // GDAL is missing.
        if (haveOgr()) {
            EXPECT_EQ(geometries(listing), c.geometry);
        }
    }
}

// Records without shape, as the vertex buffer carries them (a feature of a part break and no vertex,
// a point at the PartMark), are null records in their places, each with its row: at the start, in
// the middle and at the end, and in a file that holds nothing else.
TEST_F(PairBytes, RecordsWithoutShapeAreNullRecordsInTheirPlaces) {
    struct Case {
        const char* what;
        GenKind kind;
        QByteArray text;
        QStringList geometry;  // per feature; "" for a null geometry
    };
    const QByteArray tri = crlf({"  0   0", "  0   1", "  1   1", "  0   0"});
    // In the polygon case the features are numbered 1 to 5. The odd-numbered ones have only a part
    // break, so they become null records between the two triangles.
    const Case cases[] = {
        {"polygons", GenKind::Polygon,
         crlf({"1", "END", "-99999", "END", "2"}) + tri + crlf({"END", "3", "END", "-99999", "END", "4"}) + tri +
             crlf({"END", "5", "END", "-99999", "END", "END"}),
         {"", "POLYGON ((0 0,0 1,1 1,0 0))", "", "POLYGON ((0 0,0 1,1 1,0 0))", ""}},
        {"lines", GenKind::Line, crlf({"1", "  1   1", "  2   2", "END", "2", "END", "-99999", "END", "END"}),
         {"LINESTRING (1 1,2 2)", ""}},
        {"nothing but records without shape", GenKind::Polygon,
         crlf({"1", "END", "-99999", "END", "2", "END", "-99999", "END", "END"}), {"", ""}},
        {"points", GenKind::Point, crlf({"0  88888888   0", "1  3   4", "2  88888888   0", "END", "END"}),
         {"", "POINT (3 4)", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Converted done = convert(c.kind, c.text);
        // Every feature, null or not, must be counted, so each one keeps its own table row.
        ASSERT_EQ(done.scan.features, c.geometry.size());
        const QByteArray shp = readFile(done.shpPath);
        EXPECT_EQ(shp.size(), done.scan.shpWords * 2);
        // Each null record: its number, 2 words of content, shape type 0; at the offset its index says.
        const QByteArray shx = readFile(done.shxPath);
        // The index holds one 8-byte entry per feature after its 100-byte header.
        ASSERT_EQ(shx.size(), 100 + 8 * c.geometry.size());
        for (int i = 0; i < c.geometry.size(); ++i) {
            if (!c.geometry[i].isEmpty()) continue;
            // The index stores the offset in 16-bit words, big-endian, so doubling it gives the
            // byte position in the shapes file.
            const qsizetype at = qsizetype(qFromBigEndian<int32_t>(shx.constData() + 100 + 8 * i)) * 2;
            Bytes rec;
            // A null record is 12 bytes: number i + 1, content length 2 words, and little-endian
            // shape type 0.
            rec.be(i + 1).be(2).le(0);
            EXPECT_EQ(shp.mid(at, 12).toHex(), rec.b.toHex()) << "record " << i + 1;
            EXPECT_EQ(shx.mid(100 + 8 * i + 4, 4).toHex(), "00000002");
        }
        if (haveOgr()) {
            EXPECT_EQ(featureGeometries(listing), c.geometry);
            EXPECT_EQ(ids(listing).size(), c.geometry.size());
        }
    }
}

// A record without vertices: one part at 0, no points, the start values as its box.
TEST_F(PairBytes, EmptyRecordLayout) {
    // Record 1 holds two vertices and takes 8 + 80 bytes, so record 2 starts at byte 188.
    Converted c = convert(GenKind::Line, crlf({"1", "  1   2", "  3   4", "END", "2", "END", "END"}));
    Bytes rec;
    // 24 words = 4 type + 32 box + 4 parts + 4 points + 4 part start. The box keeps the values set
    // before any vertex is seen.
    rec.be(2).be(24).le(3).d(9999999999.0).d(9999999999.0).d(-999999999.0).d(-999999999.0).le(1).le(0).le(0);
    EXPECT_EQ(readFile(c.shpPath).mid(100 + 8 + 80).toHex(), rec.b.toHex());
}

TEST_F(PairBytes, LargeFeatureAndManyPartsAreWrittenWhole) {
    // Far beyond the old per-feature limits of 50001 vertices and 101 parts.
    QByteArray text = "1\r\n";
    // 150 parts of 500 vertices make 75000 vertices in a single feature.
    const int parts = 150, perPart = 500;
    for (int p = 0; p < parts; ++p) {
        if (p > 0) text += "END\r\n-99999\r\n";
        for (int i = 0; i < perPart; ++i) text += QByteArray("  ") + QByteArray::number(p * 1000 + i) + "   " +
                                                 QByteArray::number(i % 7) + "\r\n";
    }
    text += "END\r\nEND\r\n";
    Converted c = convert(GenKind::Line, text);
    EXPECT_EQ(c.scan.coords, parts * perPart);
    const QByteArray shp = readFile(c.shpPath);
    // One record: an 8-byte header, 44 fixed bytes, a 4-byte start for each part and 16 bytes for
    // each vertex.
    ASSERT_EQ(shp.size(), 100 + 8 + 44 + 4 * parts + 16 * parts * perPart);
    // The last part starts where it should, and the last vertex is the last one read.
    Bytes last;
    // The last part starts at vertex 149 * 500 = 74500. Its entry is the last one in the part
    // array, which begins right after the 44 fixed bytes.
    last.le((parts - 1) * perPart);
    EXPECT_EQ(shp.mid(100 + 8 + 44 + 4 * (parts - 1), 4), last.b);
    Bytes xy;
    // The last vertex read is x = 149 * 1000 + 499 = 149499 and y = 499 % 7 = 2.
    xy.d((parts - 1) * 1000 + perPart - 1).d((perPart - 1) % 7);
    EXPECT_EQ(shp.right(16), xy.b);
}

TEST_F(PairBytes, OverwriteKeepsTheSpellingOfTheFilesThere) {
    writeFile(sp("T.SHP"), "old");
    writeFile(sp("T.Dbf"), "old");
    // A file beside the old pair that the listing below no longer shows once the pair is
    // rewritten.
    writeFile(sp("T.qix"), "a spatial index of the old geometry");
    Converted c = convert(GenKind::Point, crlf({"0  1   2", "END", "END"}));
    // The existing T.SHP and T.Dbf keep their case, and only the new index takes the lower-case
    // name.
    EXPECT_EQ(written(), (QStringList{"T.Dbf", "T.SHP", "T.shx"}));
    EXPECT_TRUE(c.shpPath.endsWith("T.SHP"));
    EXPECT_EQ(readFile(sp("T.SHP")).size(), 128);
}

TEST_F(PairBytes, MissingFolderAndBadFilesChangeNothing) {
    writeFile(sp("T.gen"), crlf({"1", "  1   2", "END", "END"}));
    // The output folder does not exist, so the converter fails with PathNotFound.
    EXPECT_EQ(errorOf([&] { convertGen(ctx().io, GenKind::Line, sp("T.gen"), sp("nofolder/T"), TableStep{}); }),
              vb::err::PathNotFound);
    // The file lacks its closing END, so reading runs past the end of the input.
    EXPECT_EQ(errorOf([&] { convert(GenKind::Line, crlf({"1", "  1   2", "END"})); }), vb::err::InputPastEnd);
    // A coordinate that is not a number gives TypeMismatch.
    EXPECT_EQ(errorOf([&] { convert(GenKind::Line, crlf({"1", "  1   x", "END", "END"})); }), vb::err::TypeMismatch);
    // None of the three failures may leave a file that written() lists.
    EXPECT_TRUE(written().isEmpty()) << written().join(' ').toStdString();
}

// More features than the table's ID column numbers: refused before anything is written.
TEST(ConvertLimits, TooManyRowsRefusedBeforeWriting) {
    vb::MemoryIo io;
    io.addFolder("/p");
    QByteArray text;
    text.reserve(13 * 1000001);
    // 1000001 points, each a 10-byte line.
    for (int i = 0; i <= 1000000; ++i) text += "0  1   2\r\n";
    io.put("/p/big.gen", text + "END\r\nEND\r\n");
    EXPECT_EQ(errorOf([&] { convertGen(io, GenKind::Point, "/p/big.gen", "/p/big", TableStep{}); }), vb::err::Overflow);
    // Only the input file is left: no partial output and no temporary file.
    EXPECT_EQ(io.paths(), QStringList{"/p/big.gen"});
}

}  // namespace
