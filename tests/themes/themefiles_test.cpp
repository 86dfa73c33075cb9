// What the add-theme dialog lists, without the dialog: shapefiles by the shape type in their
// header (checked against ogrinfo's reading of the same files), images by the world files beside
// them, the size column's text, the sort a heading click asks for, and the queue it fills.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <map>

#include "core/velmm1.h"
#include "platform/vb/io.h"
#include "support/errors.h"
#include "support/themefiles_fixture.h"
#include "themes/themefiles.h"

namespace {

using themes::ThemeFile;

std::map<QString, ThemeFile> byName(const std::vector<ThemeFile>& files) {
    std::map<QString, ThemeFile> out;
    for (const ThemeFile& f : files) {
        EXPECT_TRUE(out.emplace(f.name, f).second) << "listed twice: " << f.name.toStdString();
    }
    return out;
}

QString ogrGeometry(const QString& shp) {
    QProcess p;
    p.start("ogrinfo", {"-ro", "-so", "-al", shp});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith("Geometry: ")) return line.mid(10).trimmed();
    return {};
}

TEST(ThemeFileList, ShapefilesByHeaderAndImagesByTheirWorldFiles) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    const themetest::ThemeFolder& folder = themetest::ThemeFolder::shared();
    const auto listed = byName(themes::listThemeFiles(folder.path(), vb::Io::disk()));

    struct Expect {
        const char* name;
        const char* file;  // the file queued for the line
        const char* icon;
        const char* kind;
        const char* type;
    };
    const Expect expected[] = {
        {"pts", "pts.shp", "PN", "点(ﾎﾟｲﾝﾄ)", "shp"},
        {"lns", "lns.shp", "LI", "線(ﾗｲﾝ)", "shp"},
        {"pols", "pols.shp", "PL", "多角形(ﾎﾟﾘｺﾞﾝ)", "shp"},
        {"道路", "道路.shp", "LI", "線(ﾗｲﾝ)", "shp"},
        {"ROADS", "ROADS.SHP", "LI", "線(ﾗｲﾝ)", "shp"},
        // Other shape types and an unreadable header: listed, without a kind.
        {"ptz", "ptz.shp", "", "", "shp"},
        {"mpts", "mpts.shp", "", "", "shp"},
        {"broken", "broken.shp", "", "", "shp"},
        {"photo", "photo.tif", "IM", "イメージ", "tif"},
        {"only2", "only2.tiff", "IM", "イメージ", "tiff"},
        {"scan", "scan.bmp", "IM", "イメージ", "bmp"},
        // The whole name before the world file's extension: a.b.tif, never the unrelated a.tif.
        {"a.b", "a.b.tif", "IM", "イメージ", "tif"},
        {"IMG", "IMG.TIF", "IM", "イメージ", "tif"},
        {"twin", "twin.tif", "IM", "イメージ", "tif"},
    };
    EXPECT_EQ(listed.size(), std::size(expected));
    // A ".bpw" beside a bitmap is no world file of the list: old.bmp is not listed.
    EXPECT_EQ(listed.count("old"), 0u);
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        const auto it = listed.find(QString::fromUtf8(e.name));
        ASSERT_NE(it, listed.end());
        const ThemeFile& f = it->second;
        EXPECT_EQ(f.path, folder.file(QString::fromUtf8(e.file)));
        EXPECT_EQ(f.iconKey, QString::fromUtf8(e.icon));
        EXPECT_EQ(f.kind, QString::fromUtf8(e.kind));
        EXPECT_EQ(f.type, QString::fromUtf8(e.type));
        EXPECT_EQ(f.size, themes::sizeText(QFileInfo(f.path).size()));
    }
    // The kinds agree with GDAL's own reading of the files.
    const std::map<QString, QString> ogrKinds = {{"Point", "PN"}, {"Line String", "LI"}, {"Polygon", "PL"},
                                                 {"3D Point", ""}, {"Multi Point", ""}};
    for (const char* name : {"pts", "lns", "pols", "ptz", "mpts", "道路", "ROADS"}) {
        const ThemeFile& f = listed.at(QString::fromUtf8(name));
        const QString geometry = ogrGeometry(f.path);
        ASSERT_TRUE(ogrKinds.count(geometry)) << name << ": " << geometry.toStdString();
        EXPECT_EQ(f.iconKey, ogrKinds.at(geometry)) << name;
    }
}

// Shapefile headers and images in an in-memory folder, so lengths and bytes are exact.
class ThemeFileMemory : public ::testing::Test {
protected:
    static QByteArray shpHeader(int32_t type, int size) {
        QByteArray b(std::max(size, 36), '\0');
        for (int i = 0; i < 4; ++i) b[32 + i] = char((type >> (8 * i)) & 0xFF);
        return b.left(size);
    }
    vb::MemoryIo io;
    const QString dir = QStringLiteral("/data/maps");
};

TEST_F(ThemeFileMemory, LineOfALargeShapefile) {
    io.put(dir + "/roads.shp", shpHeader(3, 123456));
    const auto files = themes::listThemeFiles(dir, io);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "roads");
    EXPECT_EQ(files[0].iconKey, "LI");
    EXPECT_EQ(files[0].size, "121KB");  // 120.6 kilobytes
    EXPECT_EQ(files[0].path, dir + "/roads.shp");
}

TEST_F(ThemeFileMemory, ShapeTypeIsTheLowSixteenBitsAndShortHeadersGiveNone) {
    io.put(dir + "/hi.shp", shpHeader(0x10005, 100));   // type 5 in the low half
    io.put(dir + "/short.shp", shpHeader(5, 33));       // ends inside the type field
    io.put(dir + "/zero.shp", QByteArray());
    const auto listed = byName(themes::listThemeFiles(dir, io));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.at("hi").iconKey, "PL");
    EXPECT_EQ(listed.at("short").kind, "");
    EXPECT_EQ(listed.at("zero").kind, "");
    EXPECT_EQ(listed.at("zero").size, "0バイト");
}

TEST_F(ThemeFileMemory, TiffBeforeTiffAndEmptyImagesAreNotListed) {
    io.put(dir + "/p.tfw", "1\n0\n0\n-1\n0\n0\n");
    io.put(dir + "/p.tif", QByteArray());         // empty: fails the file test
    io.put(dir + "/p.tiff", QByteArray(2048, 'i'));
    io.put(dir + "/q.tifw", "1\n0\n0\n-1\n0\n0\n");
    io.put(dir + "/q.tif", QByteArray(512, 'i'));
    io.put(dir + "/q.tiff", QByteArray(9, 'i'));
    io.put(dir + "/e.bmpw", "1\n0\n0\n-1\n0\n0\n");
    io.put(dir + "/e.bmp", QByteArray());
    const auto listed = byName(themes::listThemeFiles(dir, io));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed.at("p").path, dir + "/p.tiff");
    EXPECT_EQ(listed.at("p").size, "2KB");
    EXPECT_EQ(listed.at("q").path, dir + "/q.tif");
    EXPECT_EQ(listed.at("q").type, "tif");
}

TEST_F(ThemeFileMemory, AFolderThatCannotBeReadListsNothing) {
    EXPECT_TRUE(themes::listThemeFiles(dir + "/none", io).empty());
}

// Under a kilobyte the bytes; from there the kilobytes, a part of one counted as one, grouped by
// thousands.
TEST(ThemeFileSize, BytesUnderAKilobyteElseKilobytesGroupedByThousands) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0バイト"},         {7, "7バイト"},         {184, "184バイト"},
        {1023, "1,023バイト"},  {1024, "1KB"},          {1025, "2KB"},
        {123456, "121KB"},      {1024000, "1,000KB"},   {1024001, "1,001KB"},
        {1234567890, "1,205,633KB"}};
    for (auto [bytes, text] : cases) EXPECT_EQ(themes::sizeText(bytes), text) << bytes;
}

TEST(ThemeFileSort, AHeadingClickFlipsTheOrderOnlyForThePreviousColumn) {
    struct Case {
        int heading, lastKey, order, key, newOrder;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1},  // the name heading first: the previous column starts as the name
        {1, 0, 1, 0, 0},
        {3, 0, 0, 2, 0},  // another column keeps the order the list has
        {3, 0, 1, 2, 1},
        {3, 2, 0, 2, 1},
        {4, 2, 1, 3, 1},
    };
    for (const Case& c : cases) {
        const themes::ListSort s = themes::sortForHeading(c.heading, c.lastKey, c.order);
        EXPECT_EQ(s.key, c.key) << c.heading << " after " << c.lastKey;
        EXPECT_EQ(s.order, c.newOrder) << c.heading << " after " << c.lastKey;
    }
}

TEST(ThemeAddQueueFill, PathsInOrderWithCountAndMode) {
    ThemeAddQueueType q;
    q.Count = 9;
    themes::fillThemeAddQueue(q, {"/m/a.shp", "/m/b.tif", "/m/c.shp"}, 1);
    EXPECT_EQ(q.Count, 3);
    EXPECT_EQ(q.Mode, 1);
    EXPECT_EQ(q.Paths(0), "/m/a.shp");
    EXPECT_EQ(q.Paths(1), "/m/b.tif");
    EXPECT_EQ(q.Paths(2), "/m/c.shp");
    EXPECT_EQ(q.Paths.UBound(), 3);  // one spare entry

    themes::fillThemeAddQueue(q, {}, 1);
    EXPECT_EQ(q.Count, 0);
    EXPECT_EQ(q.Mode, 1);

    // More paths than the 16-bit count holds: the error, and nothing waiting.
    q.Mode = 0;
    QStringList many;
    for (int i = 0; i < 32768; ++i) many << QStringLiteral("/m/%1.shp").arg(i);
    EXPECT_EQ(testsupport::errorOf([&] { themes::fillThemeAddQueue(q, many, 1); }), vb::err::Overflow);
    EXPECT_EQ(q.Count, 0);
    EXPECT_EQ(q.Mode, 0);
}

}  // namespace
