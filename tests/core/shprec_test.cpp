// The shapefile record readers against shapefiles written by GDAL's ogr2ogr and read back by
// shapelib, the header type, the file test and the byte packing of the shapefile writer.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QStandardPaths>

#include "core/shprec.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "support/context.h"
#include "support/ogrshape.h"

using vtest::TestContext;

namespace {

// Copies ByteBuf from index 0 through its upper bound, each element cast to a char, so packed
// bytes can be compared as hex.
QByteArray bytes(const VELMM1& m1) {
    QByteArray out;
    for (int64_t i = 0; i <= m1.ByteBuf.UBound(); ++i) out.append(static_cast<char>(m1.ByteBuf(i)));
    return out;
}

// Mode 0 packs a four-byte integer and mode 1 eight bytes; little 0 puts the most significant byte
// first and 1 the least. 9994 is 0x270A, giving 00 00 27 0A, and 291 (0x123) in mode 1 gives six
// zero bytes then 01 23. Fractions round half to even first: 2.5 becomes 2, 3.5 becomes 4.
TEST(ByteSet, PacksHeaderFieldsBigEndian) {
    struct Case {
        int16_t mode, little;
        double value;
        QByteArray expected;
    } cases[] = {
        {0, 0, 9994, QByteArray::fromHex("0000270A")},
        {0, 0, 10, QByteArray::fromHex("0000000A")},
        {0, 0, 4096, QByteArray::fromHex("00001000")},
        {0, 0, 256, QByteArray::fromHex("00000100")},
        {0, 0, 0, QByteArray::fromHex("00000000")},
        {0, 0, 2147483647, QByteArray::fromHex("7FFFFFFF")},
        {0, 0, 2.5, QByteArray::fromHex("00000002")},  // halves to even
        {0, 0, 3.5, QByteArray::fromHex("00000004")},
        {0, 1, 5, QByteArray::fromHex("05000000")},
        {0, 1, 255, QByteArray::fromHex("FF000000")},
        {1, 0, 0, QByteArray::fromHex("0000000000000000")},
        {1, 0, 291, QByteArray::fromHex("0000000000000123")},
        {1, 0, 123456789, QByteArray::fromHex("00000000075BCD15")},
    };
    for (const Case& c : cases) {
        VELMM1 m1;
        core::Byte_Set(m1, c.mode, c.little, c.value, 0);
        EXPECT_EQ(bytes(m1).toHex(), c.expected.toHex()) << c.mode << ' ' << c.little << ' ' << c.value;
    }
}

// Mode 0 big-endian overflows at 2147483648, one past the largest 32-bit integer; with little 1,
// 255 packs but 256 already overflows.
TEST(ByteSet, OverflowAndOtherModes) {
    VELMM1 m1;
    EXPECT_THROW(core::Byte_Set(m1, 0, 0, 2147483648.0, 0), vb::Error);
    EXPECT_THROW(core::Byte_Set(m1, 0, 1, 256, 0), vb::Error);
    core::Byte_Set(m1, 0, 0, 9994, 24);
    core::Byte_Set(m1, 7, 0, 1, 0);  // another mode leaves the buffer
    EXPECT_EQ(bytes(m1).toHex(), QByteArray("0000270a"));
    // The error's number is vb::err::Overflow; FAIL() catches the case where nothing is thrown.
    try {
        core::Byte_Set(m1, 0, 0, 1e12, 0);
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::Overflow);
    }
}

// Only 0-9 and upper-case A-F count: lower-case, other letters, signs and the empty string all
// give 0, so "F" is 15 but "f" is 0.
TEST(HexVal, Digits) {
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"7", 7}, {"9", 9}, {"A", 10}, {"F", 15},
                                                 {"a", 0}, {"G", 0}, {"", 0}, {"-", 0}, {"f", 0}};
    for (auto [text, value] : cases) EXPECT_EQ(core::Hex_Val(QString::fromLatin1(text)), value) << text;
}

// File_Chk gives 1 for a file with at least one byte, and 0 for an empty file, a missing one, an
// empty path or the SPTEMP folder.
TEST(FileChk, DataFilesOnly) {
    // The same on the disk and in memory: the test goes through the Io it is given.
    vb::MemoryIo memory;
    TestContext onDisk, inMemory(memory);
    for (TestContext* p : {&onDisk, &inMemory}) {
        vb::Io& io = p->context().io;
        p->writeFile("empty.dat", {});
        p->writeFile("one.dat", "x");
        p->writeFile("Mixed.DAT", "xy");
        EXPECT_EQ(core::File_Chk(p->file("empty.dat"), io), 0);
        EXPECT_EQ(core::File_Chk(p->file("one.dat"), io), 1);
        EXPECT_EQ(core::File_Chk(p->file("mixed.dat"), io), 1);  // names resolve without regard to case
        EXPECT_EQ(core::File_Chk(p->file("none.dat"), io), 0);
        EXPECT_EQ(core::File_Chk(p->file("SPTEMP"), io), 0);
        EXPECT_EQ(core::File_Chk("", io), 0);
    }
    // The in-memory context's file exists only in the MemoryIo: its bytes are there and nothing of
    // that name is on disk.
    EXPECT_EQ(memory.get(inMemory.file("Mixed.DAT")), "xy");
    EXPECT_FALSE(QFile::exists(inMemory.file("Mixed.DAT")));
}

// Shapefiles made by ogr2ogr from WKT.
class Ogr : public ::testing::Test {
protected:
    // Every test of the fixture is skipped where ogr2ogr is not found, since make() builds its
    // shapefiles with it.
    void SetUp() override {
        if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) GTEST_SKIP() << "ogr2ogr not installed";
    }
    // Builds a CSV with one numbered row per WKT, quoted so the WKT's commas stay in one field,
    // and has it turned into base.shp with the geometry type given by -nlt. For {"POINT (1 2)"}
    // the text is id,WKT then 1,"POINT (1 2)".
    QString make(const QString& base, const QString& type, const QStringList& wkts) {
        QByteArray text("id,WKT\n");
        int id = 1;
        for (const QString& w : wkts) text += QByteArray::number(id++) + ",\"" + w.toLatin1() + "\"\n";
        const QString shp = p.file(base + ".shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp, text, {"-nlt", type}));
        return shp;
    }
    // Reads every record with the core readers in the callers' protocol and compares each part
    // with shapelib's reading of the same file.
    void compareRecords(const QString& shp, int expectParts) {
        // The file is opened twice: shapelib's handle supplies the expected parts and vertices,
        // while f5 is read by the core readers from byte 100, the end of the shapefile's main
        // header.
        SHPHandle h = SHPOpen(shp.toLocal8Bit().constData(), "rb");
        ASSERT_NE(h, nullptr);
        int count = 0, type = 0;
        SHPGetInfo(h, &count, &type, nullptr, nullptr);
        auto f5 = vb::Io::disk().open(shp, "rb");
        ASSERT_TRUE(f5);
        ASSERT_TRUE(f5->seek(100, SEEK_SET));
        VELMM1& m1 = p.m1();
        int partsSeen = 0;
        for (int r = 0; r < count; ++r) {
            SHPObject* o = SHPReadObject(h, r);
            ASSERT_NE(o, nullptr);
            const int64_t start = f5->tell();
            // Rec_Head returns the record's part count and leaves the file at the point count,
            // which Get_Long reads next; the assertions tie both to shapelib's reading.
            const int32_t parts = core::Rec_Head(*f5);
            const int32_t points = core::Get_Long(*f5);
            ASSERT_EQ(parts, o->nParts);
            ASSERT_EQ(points, o->nVertices);
            partsSeen += parts;
            if (parts == 1) {
                m1.RecX.ReDim(0, points - 1);
                m1.RecY.ReDim(0, points - 1);
                // The fourth argument is the bytes passed over and the fifth the total, those
                // included: the single part-start index (4 bytes) and then 16 bytes per point, so
                // 4 and 84 for five points.
                core::Pnt_dou2(m1, *f5, shp, 4, 16 * points + 4);
                ASSERT_EQ(m1.ReadErr, 0);
                for (int j = 0; j < points; ++j) {
                    EXPECT_EQ(m1.RecX(j), o->padfX[j]);
                    EXPECT_EQ(m1.RecY(j), o->padfY[j]);
                }
            } else {
                std::vector<int32_t> first;
                // All part-start indices come before any point. Each part's count is the next
                // start minus its own, the last measured to the total: starts 0, 2 and 5 of 7
                // points give 2, 3 and 2.
                for (int k = 0; k < parts; ++k) first.push_back(core::Get_Long(*f5));
                for (int k = 0; k < parts; ++k) {
                    EXPECT_EQ(first[k], o->panPartStart[k]);
                    const int32_t n = (k + 1 < parts ? first[k + 1] : points) - first[k];
                    m1.RecX.ReDim(0, n - 1);
                    m1.RecY.ReDim(0, n - 1);
                    // Cleared before each part, because Pnt_dou leaves ReadErr at 1 once it is
                    // set.
                    m1.ReadErr = 0;
                    // Nothing is passed over here, since the indices are already read: 16 bytes
                    // per point.
                    core::Pnt_dou(p.context(), *f5, shp, 0, 16 * n);
                    ASSERT_EQ(m1.ReadErr, 0);
                    for (int j = 0; j < n; ++j) {
                        EXPECT_EQ(m1.RecX(j), o->padfX[first[k] + j]);
                        EXPECT_EQ(m1.RecY(j), o->padfY[first[k] + j]);
                    }
                }
            }
            // The file stands at the next record: header (8) + content length (in words).
            EXPECT_EQ(f5->tell(), start + 8 + 44 + 4 * parts + 16 * points);
            SHPDestroyObject(o);
        }
        // The parts summed over all records must match the caller's count, and no dialog may have
        // been shown for these good files.
        EXPECT_EQ(partsSeen, expectParts);
        EXPECT_TRUE(p.dialogs().shown().empty());
        SHPClose(h);
    }
    // The program folder each test works in; it also holds the templates ShapeTypeFromTheHeader
    // reads.
    TestContext p;
};

// The header's type code: 1 point, 3 polyline, 5 polygon, 8 multipoint.
TEST_F(Ogr, ShapeTypeFromTheHeader) {
    EXPECT_EQ(core::Shp_Type(make("pnt", "POINT", {"POINT (1 2)", "POINT (3 4)"}), vb::Io::disk()), 1);
    EXPECT_EQ(core::Shp_Type(make("lin", "LINESTRING", {"LINESTRING (0 0,1 1)"}), vb::Io::disk()), 3);
    EXPECT_EQ(core::Shp_Type(make("pol", "POLYGON", {"POLYGON ((0 0,0 1,1 1,0 0))"}), vb::Io::disk()), 5);
    EXPECT_EQ(core::Shp_Type(make("mpt", "MULTIPOINT", {"MULTIPOINT ((0 0),(1 1))"}), vb::Io::disk()), 8);
    EXPECT_EQ(core::Shp_Type(p.file("PNT.SHP"), vb::Io::disk()), 1);  // resolved without regard to case
    // A read-only file still gives its type; a missing path gives 0 and creates nothing.
    QFile::setPermissions(p.file("lin.shp"), QFile::ReadOwner);
    EXPECT_EQ(core::Shp_Type(p.file("lin.shp"), vb::Io::disk()), 3);
    EXPECT_EQ(core::Shp_Type(p.file("none.shp"), vb::Io::disk()), 0);
    EXPECT_FALSE(p.exists("none.shp"));
    // Three bytes cannot hold the header's type field, so the type is 0.
    p.writeFile("short.shp", "abc");
    EXPECT_EQ(core::Shp_Type(p.file("short.shp"), vb::Io::disk()), 0);
    // The templates of the program folder: point, line, polygon, polygon.
    EXPECT_EQ(core::Shp_Type(p.file("TEMPPNT.shp"), vb::Io::disk()), 1);
    EXPECT_EQ(core::Shp_Type(p.file("TEMPLIN.shp"), vb::Io::disk()), 3);
    EXPECT_EQ(core::Shp_Type(p.file("TEMPPOL.shp"), vb::Io::disk()), 5);
    EXPECT_EQ(core::Shp_Type(p.file("TEMPPOL2.shp"), vb::Io::disk()), 5);
}

TEST_F(Ogr, PointsReadByTheirRecords) {
    const QString shp = make("pts", "POINT", {"POINT (139.5 35.25)", "POINT (-1 -2)"});
    // A point record: number, length, type, then X and Y; Pnt_dou2 passes over the 12-byte head.
    auto f5 = vb::Io::disk().open(shp, "rb");
    ASSERT_TRUE(f5 && f5->seek(100, SEEK_SET));
    VELMM1& m1 = p.m1();
    m1.RecX.ReDim(0, 0);
    m1.RecY.ReDim(0, 0);
    // Two calls read the two records in turn: each 28 bytes is the 12 passed over plus 16 for X
    // and Y, which leaves the file at the next record.
    core::Pnt_dou2(m1, *f5, shp, 12, 28);
    EXPECT_EQ(m1.ReadErr, 0);
    EXPECT_EQ(m1.RecX(0), 139.5);
    EXPECT_EQ(m1.RecY(0), 35.25);
    core::Pnt_dou2(m1, *f5, shp, 12, 28);
    EXPECT_EQ(m1.RecX(0), -1);
    EXPECT_EQ(m1.RecY(0), -2);
}

// The first record is one part of 5 points, read by Pnt_dou2; the second has three parts starting
// at 0, 2 and 5 of 7 points, read by Pnt_dou: 4 parts in all.
TEST_F(Ogr, SingleAndMultiPartLines) {
    compareRecords(make("lines", "MULTILINESTRING",
                        {"MULTILINESTRING ((0 0,1 1,2 0,3 1,4 0))",
                         "MULTILINESTRING ((10 10,11 11),(12 12,13 13,14 12),(20 20,21 21))"}),
                   4);
}

// Each ring is a part: 3 for the polygon with two holes, 1 for the next, 2 for the multipolygon, 6
// in all.
TEST_F(Ogr, PolygonsWithHoles) {
    compareRecords(make("polys", "MULTIPOLYGON",
                        {"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2),(6 6,8 6,8 8,6 8,6 6))",
                         "POLYGON ((20 20,20 30,30 30,20 20))",
                         "MULTIPOLYGON (((40 40,40 41,41 41,40 40)),((50 50,50 51,51 51,50 50)))"}),
                   6);
}

TEST_F(Ogr, ReadFailures) {
    const QString shp = make("one", "LINESTRING", {"LINESTRING (0 0,1 1,2 2)"});
    VELMM1& m1 = p.m1();
    // Each call gives a fresh handle on the one record, just past its point count, where the
    // part-start index comes next.
    auto open = [&] {
        auto f = vb::Io::disk().open(shp, "rb");
        f->seek(100, SEEK_SET);
        core::Rec_Head(*f);
        core::Get_Long(*f);
        return f;
    };
    m1.RecX.ReDim(0, 2);
    m1.RecY.ReDim(0, 2);
    auto f = open();
    core::Pnt_dou2(m1, *f, shp, 4, 4);  // no points
    EXPECT_EQ(m1.ReadErr, 1);
    f = open();
    core::Pnt_dou2(m1, *f, shp, 0, 48);  // nothing to pass over
    EXPECT_EQ(m1.ReadErr, 1);
    f = open();
    m1.RecX.ReDim(0, 1);  // room for two of the three points
    // Three points need 4 + 48 = 52 bytes but RecX holds two, so the read fails after the second
    // point, whose X of 1.0 stays.
    core::Pnt_dou2(m1, *f, shp, 4, 52);
    EXPECT_EQ(m1.ReadErr, 1);
    EXPECT_EQ(m1.RecX(1), 1.0);  // what fitted stays
    f = open();
    m1.RecX.ReDim(0, 1000);
    m1.RecY.ReDim(0, 1000);
    core::Pnt_dou2(m1, *f, shp, 4, 4 + 16 * 1000);  // past the end of the file
    EXPECT_EQ(m1.ReadErr, 1);
    // None of the Pnt_dou2 failures shows a dialog; they are told only through ReadErr.
    EXPECT_TRUE(p.dialogs().shown().empty());

    // Pnt_dou tells the user, and ReadErr stays 1 through later good parts.
    f = open();
    // The extra Get_Long reads the part-start index, as on the multi-part path, so Pnt_dou starts
    // at the points.
    core::Get_Long(*f);
    p.dialogs().answerMsgBox(ui::vbOK);
    core::Pnt_dou(p.context(), *f, shp, 0, 16 * 1000);
    EXPECT_EQ(m1.ReadErr, 1);
    EXPECT_EQ(p.dialogs().messages(), QStringList{"処理失敗:Pnt_dou"});
    f = open();
    core::Get_Long(*f);
    // A good read of the first point (0 0) still leaves ReadErr at 1, so the caller has to reset
    // it, as compareRecords does.
    core::Pnt_dou(p.context(), *f, shp, 0, 16);
    EXPECT_EQ(m1.ReadErr, 1);
    EXPECT_EQ(m1.RecX(0), 0.0);

    // Past the end of the file the record head raises.
    f = vb::Io::disk().open(shp, "rb");
    f->seek(0, SEEK_END);
    // Past the end, the record head and a bare 32-bit read both throw vb::Error instead of setting
    // ReadErr.
    EXPECT_THROW(core::Rec_Head(*f), vb::Error);
    EXPECT_THROW(core::Get_Long(*f), vb::Error);
}

}  // namespace
