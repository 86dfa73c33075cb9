// Reading shapefiles written by shapelib: geometry of every type, null shapes, the index, the
// attribute table, and what the system's own writer leaves (empty records, inverted header boxes).
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

using namespace gis;

namespace {

// One shape to write: each inner vector is a part, and each pair in it is an x and a y, in order.
struct Feature {
    std::vector<std::vector<std::pair<double, double>>> parts;  // empty: a null shape
};

// Appends the features as records in order, so record n of the file is features[n]; each shape's
// parts are flattened into one x list and one y list, with starts giving the index of each part's
// first point.
void writeShapefile(const QString& base, int type, const std::vector<Feature>& features) {
    SHPHandle h = SHPCreate(QFile::encodeName(base).constData(), type);
    // ASSERT_NE in a void helper only returns from this helper, so a failed create stops the
    // writing but not the calling test.
    ASSERT_NE(h, nullptr);
    for (const Feature& f : features) {
        SHPObject* o = nullptr;
        if (f.parts.empty()) {
            o = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
        } else {
            std::vector<double> x, y;
            std::vector<int> starts;
            for (const auto& part : f.parts) {
                // A part starts at the number of points flattened so far: parts of 2 and 3 points
                // give starts {0, 2} and 5 points in all.
                starts.push_back(static_cast<int>(x.size()));
                for (auto [px, py] : part) {
                    x.push_back(px);
                    y.push_back(py);
                }
            }
            // No Z or M arrays are passed, so the Z and M types of the read test carry only x and
            // y.
            o = SHPCreateObject(type, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                static_cast<int>(x.size()), x.data(), y.data(), nullptr, nullptr);
        }
        // A shape index of -1 appends a new record rather than overwriting one.
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
    }
    // The files must be closed, so that shapelib writes the header and index, before the reader
    // opens them.
    SHPClose(h);
}

// An empty index path makes the reader find records by scanning the main file; loadAll reads every
// record so that tests can inspect any feature.
std::shared_ptr<LayerData> openBase(const QString& base, bool withIndex = true) {
    auto d = LayerData::open(base + ".shp", withIndex ? base + ".shx" : QString(), base + ".dbf");
    d->loadAll();
    return d;
}

class ShapefileRead : public ::testing::Test {
protected:
    // The directory and every file the tests write in it are removed when the test ends.
    QTemporaryDir dir;
    QString path(const QString& name) { return dir.filePath(name); }
};

}  // namespace

TEST_F(ShapefileRead, EveryTypeReadsWithItsPartsAndNullShapes) {
    struct Case {
        int shpType;
        int shapeType;
    };
    // Shapelib's type codes paired with the codes the layer reports; the Z and M variants must
    // report the same code as their plain type.
    const Case cases[] = {{SHPT_POINT, 21}, {SHPT_ARC, 22}, {SHPT_POLYGON, 23}, {SHPT_MULTIPOINT, 24},
                          {SHPT_POINTZ, 21}, {SHPT_ARCM, 22}, {SHPT_POLYGONZ, 23}, {SHPT_MULTIPOINTZ, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shpType);
        const QString base = path(QStringLiteral("t%1").arg(c.shpType));
        const bool single = c.shapeType == 21;
        std::vector<Feature> fs;
        if (single) {
            // Each feature is braces for Feature, its parts, one part and one point; the empty {}
            // in the middle is the null shape.
            fs = {{{{{1, 2}}}}, {}, {{{{-3.5, 4.25}}}}};
        } else if (c.shapeType == 23) {
            // A 10 by 10 square with a 2 by 2 hole, so the area checked below is 100 − 4 = 96.
            fs = {{{{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}}},
                  {},
                  {{{{20, 20}, {20, 21}, {21, 21}, {20, 20}}}}};
        } else {
            // Two parts of 2 and 3 points: the second part's second point is (7, 8), and as a
            // multipoint the 5 points form one list.
            fs = {{{{{0, 0}, {5, 5}}, {{6, 6}, {7, 8}, {9, 9}}}}, {}, {{{{-1, -1}, {1, 1}}}}};
        }
        writeShapefile(base, c.shpType, fs);
        auto d = openBase(base);
        EXPECT_EQ(d->shapeType(), c.shapeType);
        ASSERT_EQ(d->count(), 3);
        EXPECT_FALSE(d->isNull(0));
        EXPECT_TRUE(d->isNull(1));
        EXPECT_TRUE(d->shape(1).isEmpty());
        EXPECT_FALSE(d->box(1).IsValid());
        const Shape s0 = d->shape(0);
        switch (c.shapeType) {
        case 21:
            ASSERT_TRUE(s0.point());
            EXPECT_EQ(*s0.point(), Point(1, 2));
            // The null feature adds nothing, so the extent spans only (1, 2) and (−3.5, 4.25).
            EXPECT_EQ(d->extent(), Rectangle(-3.5, 2, 1, 4.25));
            break;
        case 22:
            ASSERT_TRUE(s0.line());
            ASSERT_EQ(s0.line()->Parts().Count(), 2);
            EXPECT_EQ(s0.line()->Parts().Item(1).Item(1), Point(7, 8));
            break;
        case 23:
            ASSERT_TRUE(s0.polygon());
            ASSERT_EQ(s0.polygon()->Parts().Count(), 2);
            EXPECT_DOUBLE_EQ(s0.polygon()->Area(), 96);
            EXPECT_EQ(d->box(0), Rectangle(0, 0, 10, 10));
            break;
        case 24:
            // Multipoint: the points of all parts written as one list.
            ASSERT_TRUE(s0.points());
            EXPECT_EQ(s0.points()->Count(), 5);
            break;
        }
    }
}

TEST_F(ShapefileRead, MissingOrBrokenIndexIsRebuiltFromTheMainFile) {
    const QString base = path("lines");
    writeShapefile(base, SHPT_ARC, {{{{{0, 0}, {1, 1}}}}, {}, {{{{2, 2}, {3, 3}}}}});
    auto noIndex = openBase(base, false);
    ASSERT_EQ(noIndex->count(), 3);
    EXPECT_EQ(noIndex->box(2), Rectangle(2, 2, 3, 3));

    QFile shx(base + ".shx");
    ASSERT_TRUE(shx.open(QIODevice::ReadWrite));
    // The eight bytes overwrite the start of the index header, including its file code at offset
    // 0.
    shx.write("garbage!");  // breaks the file code
    shx.close();
    auto rebuilt = openBase(base);
    ASSERT_EQ(rebuilt->count(), 3);
    EXPECT_EQ(rebuilt->box(0), Rectangle(0, 0, 1, 1));
}

TEST_F(ShapefileRead, IndexEntriesThatDisagreeWithTheMainFileReadAsNull) {
    const QString base = path("pts");
    writeShapefile(base, SHPT_POINT, {{{{{1, 1}}}}, {{{{2, 2}}}}, {{{{3, 3}}}}});
    QFile shx(base + ".shx");
    ASSERT_TRUE(shx.open(QIODevice::ReadWrite));
    // Record 2 points past the end of the main file; record 3 into the middle of record 1.
    shx.seek(100 + 8);
    shx.write(QByteArray::fromHex("7fffff00"));
    shx.seek(100 + 16);
    // 0x34 words is byte 104, inside record 1, which holds the 28 bytes from 100 to 128 (an 8-byte
    // header and 20 bytes of point).
    shx.write(QByteArray::fromHex("00000034"));
    shx.close();
    auto d = openBase(base);
    ASSERT_EQ(d->count(), 3);
    EXPECT_EQ(d->box(0), Rectangle(1, 1, 1, 1));
    EXPECT_TRUE(d->isNull(1));
    EXPECT_TRUE(d->isNull(2));
}

TEST_F(ShapefileRead, EmptyRecordsAndInvertedHeaderBoxOfTheSystemsWriterAreSound) {
    // The system's writer stores an empty line as one part at 0 with no points and an inverted box,
    // and an empty file with an inverted header box.
    const QString base = path("empty");
    writeShapefile(base, SHPT_ARC, {{{{{0, 0}, {2, 1}}}}});
    QFile shp(base + ".shp");
    ASSERT_TRUE(shp.open(QIODevice::ReadWrite));
    QByteArray bytes = shp.readAll();
    QByteArray rec;
    // These copy the host's bytes as they are, so the file is built little-endian only on a
    // little-endian host.
    auto le32 = [](int v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le64 = [](double v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); };
    // Record content: type 3, a box with its minimum above its maximum, one part, no points and a
    // part start of 0; 48 bytes in all.
    rec += le32(3) + le64(9999999999.0) + le64(9999999999.0) + le64(-999999999.0) + le64(-999999999.0);
    rec += le32(1) + le32(0) + le32(0);
    const int words = static_cast<int>(rec.size() / 2);
    // Record header: number 2 and the content length in words, big-endian, padded to eight hex
    // digits (24 words gives 00000018).
    QByteArray header = QByteArray::fromHex("00000002") + QByteArray::fromHex(QByteArray::number(words, 16).rightJustified(8, '0'));
    bytes += header + rec;
    // Header box inverted, file length updated.
    bytes.replace(36, 32, le64(9999999999.0) + le64(9999999999.0) + le64(-999999999.0) + le64(-999999999.0));
    const int total = static_cast<int>(bytes.size() / 2);
    // The header's file length, at byte 24, is counted in 16-bit words and is big-endian.
    bytes.replace(24, 4, QByteArray::fromHex(QByteArray::number(total, 16).rightJustified(8, '0')));
    shp.seek(0);
    shp.write(bytes);
    shp.close();
    // The index still lists only record 1, so it is deleted to make the reader find the appended
    // record by scanning.
    QFile::remove(base + ".shx");

    auto d = openBase(base, false);
    ASSERT_EQ(d->count(), 2);
    EXPECT_TRUE(d->isNull(1));
    // The inverted header box is ignored: the extent comes from the features.
    EXPECT_EQ(d->extent(), Rectangle(0, 0, 2, 1));
}

TEST_F(ShapefileRead, AttributesReadWithTypesNullsAndShiftJisText) {
    const QString base = path("attr");
    writeShapefile(base, SHPT_POINT, {{{{{1, 1}}}}, {{{{2, 2}}}}, {{{{3, 3}}}}});
    // The language driver ID marks the table's code page; the field name and text below are stored
    // as CP932 bytes, which the reader must turn back into the Japanese strings checked.
    DBFHandle h = DBFCreateEx(QFile::encodeName(base + ".dbf").constData(), "LDID/19");
    ASSERT_NE(h, nullptr);
    DBFAddField(h, vb::toCp932(QStringLiteral("名前")).constData(), FTString, 20, 0);
    DBFAddField(h, "ELEV", FTDouble, 12, 3);
    // A native date field of eight characters, filled directly with the text YYYYMMDD, which must
    // read as a QDate.
    DBFAddNativeFieldType(h, "DAY", 'D', 8, 0);
    DBFWriteStringAttribute(h, 0, 0, vb::toCp932(QStringLiteral("東京")).constData());
    DBFWriteDoubleAttribute(h, 0, 1, 12.5);
    char day[] = "20240131";
    DBFWriteAttributeDirectly(h, 0, 2, day);
    // A blank string and the NULL values must all read as invalid values, as does any field of a
    // row that was never written.
    DBFWriteStringAttribute(h, 1, 0, "   ");
    DBFWriteNULLAttribute(h, 1, 1);
    DBFWriteNULLAttribute(h, 1, 2);
    DBFClose(h);  // two rows for three shapes: the third has no attributes

    auto d = openBase(base);
    const AttributeTable* t = d->attributes();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->fieldCount(), 3);
    EXPECT_EQ(t->fieldName(0), QStringLiteral("名前"));
    EXPECT_EQ(t->fieldType(0), 10);
    EXPECT_EQ(t->fieldType(1), 7);
    EXPECT_EQ(t->fieldType(2), 8);
    EXPECT_EQ(t->value(0, 0).toString(), QStringLiteral("東京"));
    EXPECT_DOUBLE_EQ(t->value(0, 1).toDouble(), 12.5);
    EXPECT_EQ(t->value(0, 2).toDate(), QDate(2024, 1, 31));
    EXPECT_FALSE(t->value(1, 0).isValid());
    EXPECT_FALSE(t->value(1, 1).isValid());
    EXPECT_FALSE(t->value(2, 0).isValid());
}

TEST_F(ShapefileRead, BrokenHeadersRaiseAClearError) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The smallest header the reader accepts: file code 9994 big-endian at byte 0, a length of 50
    // words (100 bytes) at 24, version 1000 little-endian at 28 and shape type 0 at 32.
    QByteArray good(100, '\0');
    good.replace(0, 4, QByteArray::fromHex("0000270a"));
    good.replace(24, 4, QByteArray::fromHex("00000032"));
    good[28] = char(0xE8);
    good[29] = char(0x03);
    QByteArray multipatch = good;
    multipatch[32] = 31;
    QByteArray unknown = good;
    unknown[32] = 2;
    QByteArray badCode = good;
    // Zeroing the file code's last byte while the type is a valid 1 leaves the code as the only
    // fault.
    badCode[3] = 0;
    badCode[32] = 1;
    const Case cases[] = {{"empty", QByteArray()},
                          {"short", good.left(60)},
                          {"code", badCode},
                          {"multipatch", multipatch},
                          {"type", unknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(path(QString::fromLatin1(c.name) + ".shp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        try {
            // No index and no table are given; each case must fail in open with PathFileAccess and
            // a description naming the file.
            LayerData::open(f.fileName(), {}, {});
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::PathFileAccess);
            EXPECT_TRUE(e.Description().contains(f.fileName())) << e.Description().toStdString();
        }
    }
}
