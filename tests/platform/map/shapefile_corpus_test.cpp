// Hostile shapefiles: a corpus of sound files of every type, mutated deterministically (bytes
// flipped, counts and lengths set to extremes, files cut short, the index dropped or swapped). Every
// mutant either opens and reads what is sound or raises a vb::Error; never a crash or a hang.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <limits>
#include <random>

#include "platform/map/search.h"
#include "platform/map/shapefile.h"
#include "platform/map/spatialindex.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"

using namespace gis;

namespace {

struct Sample {
    QByteArray shp, shx;
};

// Small sound files of every type, written by shapelib.
std::vector<Sample> corpus() {
    QTemporaryDir dir;
    std::vector<Sample> out;
    const int types[] = {SHPT_POINT, SHPT_ARC, SHPT_POLYGON, SHPT_MULTIPOINT, SHPT_POLYGONZ, SHPT_ARCM};
    for (int type : types) {
        const QString base = dir.filePath(QStringLiteral("c%1").arg(type));
        SHPHandle h = SHPCreate(QFile::encodeName(base).constData(), type);
        for (int i = 0; i < 6; ++i) {
            const double o = i * 3;
            double x[] = {o, o + 2, o + 2, o, o, o + 0.5, o + 1, o + 1, o + 0.5};
            double y[] = {o, o, o + 2, o + 2, o, o + 0.5, o + 0.5, o + 1, o + 0.5};
            double z[9] = {};
            int starts[] = {0, 5};
            const bool single = type == SHPT_POINT;
            SHPObject* obj = i == 3 ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                                    : SHPCreateObject(type, -1, single ? 0 : 2, starts, nullptr, single ? 1 : 9, x, y, z,
                                                      nullptr);
            SHPWriteObject(h, -1, obj);
            SHPDestroyObject(obj);
        }
        SHPClose(h);
        Sample s;
        QFile a(base + ".shp"), b(base + ".shx");
        if (a.open(QIODevice::ReadOnly)) s.shp = a.readAll();
        if (b.open(QIODevice::ReadOnly)) s.shx = b.readAll();
        out.push_back(s);
    }
    return out;
}

void mutate(QByteArray& bytes, std::mt19937& rng) {
    if (bytes.isEmpty()) return;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); };
    switch (pick(5)) {
    case 0:  // flip a few bytes
        for (int k = 0, n = 1 + pick(8); k < n; ++k) bytes[pick(int(bytes.size()))] = char(rng());
        break;
    case 1: {  // an aligned 32-bit word set to an extreme, in either byte order
        static const uint32_t extremes[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00FFFFFFu, 0xFFFF0000u};
        const int at = pick(int(bytes.size()) / 4) * 4;
        const uint32_t v = extremes[pick(7)];
        for (int k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = char(v >> (8 * (pick(2) ? k : 3 - k)));
        break;
    }
    case 2:  // cut short
        bytes.truncate(pick(int(bytes.size())));
        break;
    case 3: {  // a double set to NaN, infinity or a huge value
        static const uint64_t doubles[] = {0x7FF8000000000000ull, 0x7FF0000000000000ull, 0x7FEFFFFFFFFFFFFFull,
                                           0xFFF0000000000000ull};
        const int at = pick(int(bytes.size()) / 8) * 8;
        const uint64_t v = doubles[pick(4)];
        for (int k = 0; k < 8 && at + k < bytes.size(); ++k) bytes[at + k] = char(v >> (8 * k));
        break;
    }
    default:  // a run of bytes repeated from elsewhere
        if (bytes.size() > 16) {
            const int from = pick(int(bytes.size()) - 8), to = pick(int(bytes.size()) - 8);
            bytes.replace(to, 8, bytes.mid(from, 8));
        }
        break;
    }
}

// Reads everything a layer would: boxes, shapes, measures, a search and an identify.
void exercise(const QString& shp, const QString& shx, vb::Io& io) {
    std::shared_ptr<LayerData> d;
    try {
        d = LayerData::open(shp, shx, {}, io);
    } catch (const vb::Error& e) {
        EXPECT_FALSE(e.Description().isEmpty());
        return;
    }
    d->loadAll();
    (void)d->extent();
    // Every record skipped is a null feature, and the reasons add up.
    const SkippedRecords& skipped = d->skipped();
    int nulls = 0, byReason = 0;
    for (int i = 0; i < d->count(); ++i) nulls += d->isNull(i) ? 1 : 0;
    for (int r = 0; r < SkippedRecords::kReasons; ++r) byReason += skipped.count(SkippedRecords::Reason(r));
    EXPECT_LE(skipped.total(), nulls);
    EXPECT_EQ(byReason, skipped.total());
    for (int i = 0; i < d->count(); ++i) {
        const Shape s = d->shape(i);
        if (const Polygon* p = s.polygon()) {
            (void)p->Area();
            (void)p->Perimeter();
            (void)p->Centroid();
        }
        if (const Line* l = s.line()) (void)l->Length();
    }
    LayerSearch search(d);
    (void)search.searchShape(Rectangle(-1, -1, 8, 8), 6);
    (void)search.searchByDistance(Point(4, 4), 3);
    (void)search.identify(Point(1, 1), 0.5);
}

}  // namespace

TEST(ShapefileCorpus, MutantsOpenSoundlyOrRaise) {
    const std::vector<Sample> samples = corpus();
    ASSERT_EQ(samples.size(), 6u);
    std::mt19937 rng(20240611);
    vb::MemoryIo io;
    for (int round = 0; round < 2000; ++round) {
        const Sample& s = samples[static_cast<size_t>(round) % samples.size()];
        QByteArray shp = s.shp, shx = s.shx;
        const int what = static_cast<int>(rng() % 6);
        if (what <= 2) mutate(shp, rng);
        if (what >= 2) mutate(shx, rng);
        if (what == 5) shx = samples[(static_cast<size_t>(round) + 1) % samples.size()].shx;  // another file's index
        io.put(QStringLiteral("/m/a.shp"), shp);
        io.put(QStringLiteral("/m/a.shx"), shx);
        SCOPED_TRACE(round);
        exercise(QStringLiteral("/m/a.shp"), round % 7 == 0 ? QString() : QStringLiteral("/m/a.shx"), io);
    }
}

TEST(ShapefileCorpus, HandMadeFaultsReadWhatIsSoundAndCountWhatTheySkip) {
    const std::vector<Sample> samples = corpus();
    const Sample& poly = samples[2];  // polygons: records of 6 features, the fourth null
    vb::MemoryIo io;
    auto at = [](QByteArray& b, int offset, uint32_t bigEndian) {
        for (int k = 0; k < 4; ++k) b[offset + k] = char(bigEndian >> (8 * (3 - k)));
    };
    auto le = [](QByteArray& b, int offset, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[offset + k] = char(v >> (8 * k));
    };
    auto le64 = [](QByteArray& b, int offset, double v) { std::memcpy(b.data() + offset, &v, 8); };
    // The start of record n (1-based) in the .shp, from its index entry.
    auto record = [&](int n) {
        const auto* e = reinterpret_cast<const unsigned char*>(poly.shx.constData()) + 100 + (n - 1) * 8;
        return int((uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3]) * 2);
    };
    const int rec0 = record(1);
    const int firstX = 8 + 44 + 2 * 4;  // in a record of two parts: header, fixed fields, part starts
    using R = SkippedRecords;
    struct Case {
        const char* name;
        std::function<void(QByteArray&, QByteArray&)> change;
        int sound;                 // features that must still read
        R::Reason why;             // the reason of every record skipped
        std::vector<int> skipped;  // the first few of them
        int count;                 // how many
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // The index still knows the length, and the content is whole.
        {"record length past the end", [&](QByteArray& shp, QByteArray&) { at(shp, rec0 + 4, 0x7FFFFFF0u); }, 5, R::Truncated, {}, 0},
        {"part count too large", [&](QByteArray& shp, QByteArray&) { le(shp, rec0 + 8 + 36, 0x7FFFFFFFu); }, 4, R::BadCounts, {1}, 1},
        {"point count too large", [&](QByteArray& shp, QByteArray&) { le(shp, rec0 + 8 + 40, 0x10000000u); }, 4, R::BadCounts, {1}, 1},
        {"parts out of order", [&](QByteArray& shp, QByteArray&) { le(shp, rec0 + 8 + 48, 0xFFFFFFFFu); }, 4, R::BadParts, {1}, 1},
        {"truncated last record", [&](QByteArray& shp, QByteArray&) { shp.chop(20); }, 4, R::Truncated, {6}, 1},
        {"index longer than the file", [&](QByteArray&, QByteArray& shx) { shx += QByteArray(80, '\x7f'); }, 5, R::Misplaced, {7, 8, 9, 10, 11}, 10},
        {"index cut short", [&](QByteArray&, QByteArray& shx) { shx.truncate(100 + 8 * 2); }, 2, R::Misplaced, {}, 0},
        {"coordinates not finite or huge",
         [&](QByteArray& shp, QByteArray&) {
             le64(shp, record(2) + firstX, nan);
             le64(shp, record(5) + firstX + 8, 1e308);
             le64(shp, record(6) + firstX + 16, -1e39);
             le64(shp, 36 + 16, 1e308);  // the header's Xmax, as a writer would have found it
         },
         2, R::BadCoordinates, {2, 5, 6}, 3},
        {"another shape type", [&](QByteArray& shp, QByteArray&) { le(shp, record(3) + 8, 3); }, 4, R::OtherType, {3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray shp = poly.shp, shx = poly.shx;
        c.change(shp, shx);
        io.put(QStringLiteral("/h/a.shp"), shp);
        io.put(QStringLiteral("/h/a.shx"), shx);
        auto d = LayerData::open(QStringLiteral("/h/a.shp"), QStringLiteral("/h/a.shx"), {}, io);
        d->loadAll();
        int sound = 0;
        for (int i = 0; i < d->count(); ++i) sound += d->isNull(i) ? 0 : 1;
        EXPECT_EQ(sound, c.sound);
        EXPECT_EQ(d->skipped().total(), c.count);
        EXPECT_EQ(d->skipped().count(c.why), c.count);
        EXPECT_EQ(d->skipped().first(c.why), c.skipped);
        EXPECT_EQ(d->skipped().text().isEmpty(), c.count == 0);
        // The huge coordinates are no part of the extent.
        if (c.why == R::BadCoordinates) {
            EXPECT_EQ(d->extent(), Rectangle(0, 0, 8, 8));
        }
    }

    // The message names the reason, the count and the first records, and says there are more.
    QByteArray shx = poly.shx + QByteArray(80, '\x7f');
    io.put(QStringLiteral("/h/a.shp"), poly.shp);
    io.put(QStringLiteral("/h/a.shx"), shx);
    auto d = LayerData::open(QStringLiteral("/h/a.shp"), QStringLiteral("/h/a.shx"), {}, io);
    EXPECT_EQ(d->skipped().text(),
              QStringLiteral("読めずに飛ばしたレコード 10件：索引がファイルの外を指すもの 10件（#7、#8、#9、#10、#11、...）"));
}

TEST(ShapefileCorpus, AnIndexRepeatingOneLargeRecordCostsNoMoreThanTheFile) {
    // One line of 100,000 points, and an index of 200,000 entries all pointing at it: reading every
    // entry in full would parse 20 billion points.
    QTemporaryDir dir;
    const QString base = dir.filePath("big");
    SHPHandle h = SHPCreate(QFile::encodeName(base).constData(), SHPT_ARC);
    std::vector<double> x(100000), y(100000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i);
        y[i] = double(i % 7);
    }
    SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, int(x.size()), x.data(), y.data(), nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    SHPClose(h);
    QFile shp(base + ".shp"), shx(base + ".shx");
    ASSERT_TRUE(shp.open(QIODevice::ReadOnly) && shx.open(QIODevice::ReadOnly));
    QByteArray index = shx.readAll();
    const QByteArray entry = index.mid(100, 8);
    index.truncate(100);
    for (int i = 0; i < 200000; ++i) index += entry;
    vb::MemoryIo io;
    io.put(QStringLiteral("/b/a.shp"), shp.readAll());
    io.put(QStringLiteral("/b/a.shx"), index);
    auto d = LayerData::open(QStringLiteral("/b/a.shp"), QStringLiteral("/b/a.shx"), {}, io);
    ASSERT_EQ(d->count(), 200000);
    d->loadAll();
    EXPECT_FALSE(d->isNull(0));
    EXPECT_FALSE(d->isNull(1));  // the record is whole: a second read is within the budget
    EXPECT_TRUE(d->isNull(199999));
    // The rest are told as repeats, from the first one past the budget.
    EXPECT_EQ(d->skipped().count(SkippedRecords::Repeated), d->skipped().total());
    EXPECT_GE(d->skipped().total(), 199990);
    ASSERT_FALSE(d->skipped().first(SkippedRecords::Repeated).empty());
    EXPECT_GE(d->skipped().first(SkippedRecords::Repeated).front(), 3);
}
