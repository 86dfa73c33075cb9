#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"
#include "platform/vb/paths.h"
#include "support/errors.h"
#include "support/tempdir.h"

namespace {

using testsupport::errorOf;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        QDir(root).mkpath(QStringLiteral("SPTEMP"));
        QDir(root).mkpath(QStringLiteral("Temp"));
        writeFile(p("SPTEMP/Theme1.shp"), "shape");
        writeFile(p("SPTEMP/b.shp"), "lower");
        writeFile(p("SPTEMP/B.SHP"), "upper");
        writeFile(p("Temp/old.dbf"), "old");
    }
    QString p(const char* rel) const { return root + u'/' + QString::fromUtf8(rel); }

    vtest::TempDir tmp;  // some tests make names in CP932
    QString root;
};

TEST_F(Paths, ResolvesEachExistingNameWithoutRegardToCase) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"sptemp/theme1.SHP", "SPTEMP/Theme1.shp"},
        {"SPTEMP/Theme1.shp", "SPTEMP/Theme1.shp"},
        {"temp/OLD.DBF", "Temp/old.dbf"},
        {"sptemp/b.shp", "SPTEMP/b.shp"},        // exact spellings win
        {"SPTEMP/B.SHP", "SPTEMP/B.SHP"},
        {"sptemp/b.Shp", "SPTEMP/B.SHP"},        // otherwise the first match in name order
        {"sptemp/New.shp", "SPTEMP/New.shp"},    // a new name keeps the caller's spelling
        {"SpTemp/new/Sub/x.TXT", "SPTEMP/new/Sub/x.TXT"},
        {"temp/../sptemp/THEME1.shp", "Temp/../SPTEMP/Theme1.shp"},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::resolvePath(p(c.in)), p(c.out)) << c.in;
    EXPECT_EQ(vb::resolvePath(QString()), QString());

    EXPECT_TRUE(vb::fileExists(p("sptemp/THEME1.SHP")));
    EXPECT_FALSE(vb::fileExists(p("sptemp")));
    EXPECT_TRUE(vb::folderExists(p("sptemp")));
    EXPECT_FALSE(vb::folderExists(p("sptemp/theme1.shp")));
    EXPECT_EQ(vb::fileLength(p("SPTEMP/THEME1.SHP")), 5);
    EXPECT_EQ(vb::fileLength(p("SPTEMP/none.shp")), -1);
}

// Names whose bytes are no UTF-8 (CP932 names unpacked from Japanese archives) keep their bytes on
// the way through a QString, and resolve from the name a person types.
TEST(NativeNames, BytesThatAreNoUtf8ComeBackWhole) {
    const QByteArray names[] = {
        QByteArray("plain.shp"),
        QByteArray("\xe6\x9d\xb1\xe4\xba\xac.shp"),          // UTF-8 東京
        vb::toCp932(QStringLiteral("東京.shp")),                // 93 8C 8B 9E
        vb::toCp932(QStringLiteral("ﾃｽﾄ")),                     // C3 BD C4: starts like UTF-8
        QByteArray("\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80"),    // overlong, a surrogate, past U+10FFFF
        QByteArray("a\xe6\x9d") + QByteArray(1, '\x80') + "\xff",  // a sequence cut short
    };
    for (const QByteArray& raw : names) {
        const QString name = vb::fromNativeName(raw);
        EXPECT_EQ(vb::nativeName(name), raw) << raw.toHex().toStdString();
    }
    EXPECT_EQ(vb::fromNativeName(names[1]), QStringLiteral("東京.shp"));
    EXPECT_EQ(vb::displayPath(QStringLiteral("/d/") + vb::fromNativeName(names[2])), QStringLiteral("/d/東京.shp"));
    EXPECT_EQ(vb::displayPath(QStringLiteral("/d/東京.shp")), QStringLiteral("/d/東京.shp"));
    const QString neither = vb::fromNativeName("\xff\xfe.shp");  // no CP932 either: kept
    EXPECT_EQ(vb::displayPath(neither), neither);
}

TEST_F(Paths, NamesInCp932ResolveFromTheirCharacters) {
    // Made by their bytes: QFile would write the names in UTF-8.
    const QByteArray folder = QFile::encodeName(root);
    FILE* f = std::fopen((folder + '/' + vb::toCp932(QStringLiteral("東京.shp"))).constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(::mkdir((folder + '/' + vb::toCp932(QStringLiteral("大阪フォルダ"))).constData(), 0700), 0);
    const QString tokyo = vb::fromNativeName(folder + '/' + vb::toCp932(QStringLiteral("東京.shp")));
    EXPECT_EQ(vb::resolvePath(p("東京.shp")), tokyo);
    EXPECT_EQ(vb::resolvePath(p("東京.SHP")), tokyo);
    EXPECT_TRUE(vb::fileExists(p("東京.Shp")));
    EXPECT_EQ(vb::readFile(p("東京.shp"), 10), QByteArray());
    // A folder on the way, and a new name inside it.
    EXPECT_EQ(vb::displayPath(vb::resolvePath(p("大阪フォルダ/New.shp"))), p("大阪フォルダ/New.shp"));
    vb::writeFileAtomic(p("大阪フォルダ/New.shp"), "x");
    EXPECT_EQ(vb::readFile(p("大阪フォルダ/new.shp"), 10), QByteArray("x"));
    // A UTF-8 name that matches wins over a CP932 one.
    writeFile(p("東京.shp"), "utf8");
    EXPECT_EQ(vb::resolvePath(p("東京.SHP")), p("東京.shp"));
}

TEST(PathJoin, JoinsWithOneSlash) {
    const struct {
        const char* folder;
        const char* name;
        const char* out;
    } cases[] = {
        {"/p/VelmsLt", "SPTEMP", "/p/VelmsLt/SPTEMP"},
        {"/p/VelmsLt/", "temp/a.shp", "/p/VelmsLt/temp/a.shp"},
        {"", "a.dbf", "a.dbf"},
        {"/", "x", "/x"},
        {"/p/a\\b", "c", "/p/a\\b/c"},  // a backslash is an ordinary name character
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::joinPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.out))
            << c.folder << " + " << c.name;
}

TEST_F(Paths, CopyAndDeleteThroughResolution) {
    vb::copyFile(p("sptemp/THEME1.SHP"), p("temp/copy.shp"));
    EXPECT_EQ(readFile(p("Temp/copy.shp")), QByteArray("shape"));

    // An existing target with another spelling is replaced, not doubled.
    vb::copyFile(p("SPTEMP/b.shp"), p("TEMP/OLD.DBF"));
    EXPECT_EQ(readFile(p("Temp/old.dbf")), QByteArray("lower"));
    EXPECT_EQ(QDir(p("Temp")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("copy.shp"), QStringLiteral("old.dbf")}));

    EXPECT_EQ(errorOf([&] { vb::copyFile(p("sptemp/none.shp"), p("temp/x.shp")); }), vb::err::FileNotFound);
    EXPECT_EQ(errorOf([&] { vb::copyFile(p("sptemp/b.shp"), p("nofolder/x.shp")); }), vb::err::PathNotFound);
    vb::copyFile(p("sptemp/b.shp"), p("SPTEMP/b.shp"));  // onto itself: unchanged
    EXPECT_EQ(readFile(p("SPTEMP/b.shp")), QByteArray("lower"));

    vb::removeFile(p("TEMP/COPY.SHP"));
    EXPECT_FALSE(QFile::exists(p("Temp/copy.shp")));
    EXPECT_EQ(errorOf([&] { vb::removeFile(p("temp/copy.shp")); }), vb::err::FileNotFound);
    EXPECT_EQ(errorOf([&] { vb::removeFile(p("temp")); }), vb::err::FileNotFound);
    EXPECT_TRUE(vb::removeFileIfExists(p("temp/old.DBF")));
    EXPECT_FALSE(vb::removeFileIfExists(p("temp/old.DBF")));
}

TEST_F(Paths, TreeDeleteRemovesLinksAndSparesTheirTargets) {
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("keep.txt")), "keep");
    QDir(root).mkpath(QStringLiteral("SPTEMP/sub/deeper"));
    writeFile(p("SPTEMP/sub/deeper/f.dbf"), "x");
    ASSERT_TRUE(QFile::link(outside.path(), p("SPTEMP/sub/dirlink")));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.txt")), p("SPTEMP/filelink")));
    ASSERT_TRUE(QFile::link(p("nowhere"), p("SPTEMP/dangling")));

    EXPECT_TRUE(vb::removeTree(p("sptemp")));
    EXPECT_FALSE(QFileInfo::exists(p("SPTEMP")));
    EXPECT_EQ(readFile(outside.filePath(QStringLiteral("keep.txt"))), QByteArray("keep"));

    // A link given as the tree itself is removed as a link.
    ASSERT_TRUE(QFile::link(outside.path(), p("Temp/link")));
    EXPECT_TRUE(vb::removeTree(p("temp/LINK")));
    EXPECT_FALSE(QFileInfo(p("Temp/link")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));

    // Deleting a file through a link deletes the link.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.txt")), p("Temp/flink")));
    vb::removeFile(p("temp/flink"));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));

    EXPECT_TRUE(vb::removeTree(p("no-such-folder")));
}

// A file written by name replaces a link standing under the name, never what the link leads to:
// a link left under a scratch name must not lead a write elsewhere. Reading goes through links.
TEST_F(Paths, WritingByNameReplacesALinkAndSparesItsTarget) {
    QTemporaryDir outside;
    const QString keep = outside.filePath(QStringLiteral("keep.txt"));
    writeFile(keep, "keep");
    ASSERT_TRUE(QFile::link(keep, p("SPTEMP/read.gen")));
    auto in = vb::Io::disk().open(p("SPTEMP/read.gen"), "rb");
    ASSERT_TRUE(in);
    char b[4];
    EXPECT_EQ(in->read(b, 4), 4);
    in.reset();
    for (const char* mode : {"wb", "wb+", "ab", "ab+"}) {
        SCOPED_TRACE(mode);
        const QString at = p("SPTEMP/scratch.gen.new");
        QFile::remove(at);
        ASSERT_TRUE(QFile::link(keep, at));
        auto f = vb::Io::disk().open(at, mode);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->write("new", 3), 3);
        EXPECT_TRUE(f->close());
        EXPECT_EQ(readFile(keep), QByteArray("keep"));
        EXPECT_FALSE(QFileInfo(at).isSymLink());
        EXPECT_EQ(readFile(at), QByteArray("new"));
    }
    // A dangling link creates nothing where it points.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("made.txt")), p("Temp/COL1.bmp.tmp")));
    auto f = vb::Io::disk().open(p("Temp/COL1.bmp.tmp"), "wb");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("made.txt"))));
    EXPECT_FALSE(QFileInfo(p("Temp/COL1.bmp.tmp")).isSymLink());
}

TEST_F(Paths, AtomicWriteReplacesWholeFiles) {
    vb::writeFileAtomic(p("temp/OLD.dbf"), "new content");
    EXPECT_EQ(readFile(p("Temp/old.dbf")), QByteArray("new content"));
    vb::writeFileAtomic(p("temp/Fresh.ini"), "x");
    EXPECT_EQ(QDir(p("Temp")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Fresh.ini"), QStringLiteral("old.dbf")}));
    EXPECT_EQ(errorOf([&] { vb::writeFileAtomic(p("nofolder/a.ini"), "x"); }), vb::err::PathNotFound);
}

// One file is one file whatever the path that reaches it: through a linked folder, a linked file,
// a hard link, another spelling of its name; a file not made yet is known by its folder's real path.
TEST_F(Paths, OneFileByEveryPathThatLeadsToIt) {
    QTemporaryDir outside;
    const QString data = outside.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    writeFile(data + QStringLiteral("/pnt.shp"), "shape");
    writeFile(data + QStringLiteral("/other.shp"), "other");
    ASSERT_TRUE(QFile::link(data, p("linked")));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/pnt.shp"), p("pnt-link.shp")));
    ASSERT_EQ(::link(QFile::encodeName(data + QStringLiteral("/pnt.shp")).constData(),
                     QFile::encodeName(p("pnt-hard.shp")).constData()), 0);
    const QString pnt = data + QStringLiteral("/pnt.shp");
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {pnt, p("linked/pnt.shp"), true},
        {pnt, p("LINKED/PNT.SHP"), true},
        {pnt, p("pnt-link.shp"), true},
        {pnt, p("pnt-hard.shp"), true},
        {pnt, p("Temp/../linked/./pnt.shp"), true},
        {pnt, p("linked/other.shp"), false},
        {pnt, p("linked/new.shp"), false},
        {data + QStringLiteral("/new.shp"), p("linked/NEW.shp"), true},
        {pnt, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + QStringLiteral(" | ") + c.b).toStdString());
        EXPECT_EQ(vb::sameFile(c.a, c.b), c.same);
        EXPECT_EQ(vb::sameFile(c.b, c.a), c.same);
    }
    // A folder reached through a link is the folder.
    ASSERT_TRUE(QFile::link(p("SPTEMP"), outside.filePath(QStringLiteral("work"))));
    EXPECT_TRUE(vb::inFolder(p("SPTEMP"), outside.filePath(QStringLiteral("work/Theme1.shp"))));
    EXPECT_TRUE(vb::inFolder(p("sptemp"), outside.filePath(QStringLiteral("work/sub/new.shp"))));
    EXPECT_TRUE(vb::inFolder(outside.filePath(QStringLiteral("work")), p("SPTEMP/b.shp")));
    EXPECT_FALSE(vb::inFolder(p("SPTEMP"), p("SPTEMP2/x.shp")));
    EXPECT_FALSE(vb::inFolder(p("SPTEMP"), p("linked/pnt.shp")));

    // A path to the folder that no canonical path passes (a bind mount of it, here a link whose
    // canonical path the Io keeps as given) is the folder too: by what the folder is.
    struct MountIo : vb::ForwardingIo {
        QString mount;
        MountIo(QString m) : ForwardingIo(vb::Io::disk()), mount(std::move(m)) {}
        QString canonical(const QString& path) override {
            return path.startsWith(mount) ? QDir::cleanPath(path) : inner_.canonical(path);
        }
    } io(outside.filePath(QStringLiteral("bound")));
    ASSERT_TRUE(QFile::link(p("SPTEMP"), io.mount));
    for (const char* below : {"/mine.shp", "/sub/new.shp", "/./x/../mine.vpj"})
        EXPECT_TRUE(vb::inFolder(p("SPTEMP"), io.mount + QLatin1String(below), io)) << below;
    EXPECT_FALSE(vb::inFolder(p("SPTEMP"), outside.filePath(QStringLiteral("boundless/mine.shp")), io));
    EXPECT_FALSE(vb::inFolder(p("SPTEMP"), p("SPTEMP"), io));
}

// A file reached through a symbolic link is written where the link leads, and the link stays.
TEST_F(Paths, AtomicWriteThroughALinkKeepsTheLink) {
    QTemporaryDir outside;
    const QString shared = outside.filePath(QStringLiteral("shared.vpj"));
    writeFile(shared, "old");
    ASSERT_TRUE(QFile::link(shared, p("project.vpj")));
    EXPECT_EQ(vb::writeTarget(p("PROJECT.vpj")), QFileInfo(shared).canonicalFilePath());
    EXPECT_EQ(vb::writeTarget(p("Temp/old.dbf")), p("Temp/old.dbf"));
    vb::writeFileAtomic(p("project.vpj"), "new");
    EXPECT_TRUE(QFileInfo(p("project.vpj")).isSymLink());
    EXPECT_EQ(readFile(shared), QByteArray("new"));
}

// A link under a saved file's name that leads nowhere, or round in a loop, is told and stays a link:
// no file takes its place (a project, a break file, the settings).
TEST_F(Paths, AtomicWriteOntoALinkThatLeadsNowhereIsTold) {
    ASSERT_TRUE(QFile::link(p("gone/plan.vpj"), p("dangling.vpj")));
    ASSERT_TRUE(QFile::link(p("loop2.vpj"), p("loop1.vpj")));
    ASSERT_TRUE(QFile::link(p("loop1.vpj"), p("loop2.vpj")));
    const struct {
        const char* name;
        const char* says;
    } cases[] = {{"dangling.vpj", "リンク先がありません"}, {"loop1.vpj", "循環しています"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            vb::writeFileAtomic(p(c.name), "new");
            ADD_FAILURE() << "written";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::PathFileAccess);
            EXPECT_TRUE(e.Description().contains(QString::fromUtf8(c.says))) << e.Description().toStdString();
        }
        EXPECT_TRUE(QFileInfo(p(c.name)).isSymLink());
    }
    EXPECT_FALSE(QFileInfo::exists(p("gone")));
}

// The same operations on the in-memory file system, as tests of readers and writers use them: they
// must behave as on the disk, failures included.
TEST(PathsOnMemoryIo, TestsCopiesAndDeletesGoThroughTheIo) {
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/p/SPTEMP/empty"));
    io.put(QStringLiteral("/p/SPTEMP/Theme1.shp"), "shape");
    io.put(QStringLiteral("/p/SPTEMP/sub/f.dbf"), "x");
    io.put(QStringLiteral("/p/temp/old.dbf"), "old");

    EXPECT_TRUE(vb::fileExists(QStringLiteral("/p/sptemp/THEME1.SHP"), io));
    EXPECT_FALSE(vb::fileExists(QStringLiteral("/p/SPTEMP"), io));
    EXPECT_TRUE(vb::folderExists(QStringLiteral("/p/SPTEMP/sub"), io));
    EXPECT_TRUE(vb::folderExists(QStringLiteral("/p/SPTEMP/empty"), io));
    EXPECT_EQ(vb::fileLength(QStringLiteral("/p/SPTEMP/Theme1.shp"), io), 5);
    EXPECT_EQ(vb::fileLength(QStringLiteral("/p/none"), io), -1);
    EXPECT_EQ(io.list(QStringLiteral("/p/SPTEMP")),
              (QStringList{QStringLiteral("Theme1.shp"), QStringLiteral("empty"), QStringLiteral("sub")}));

    vb::copyFile(QStringLiteral("/p/SPTEMP/Theme1.shp"), QStringLiteral("/p/TEMP/OLD.DBF"), io);
    EXPECT_EQ(io.get(QStringLiteral("/p/temp/old.dbf")), QByteArray("shape"));
    EXPECT_EQ(io.list(QStringLiteral("/p/temp")), QStringList{QStringLiteral("old.dbf")});  // no temporary left

    // A copy that runs out of room leaves the target as it was and says why.
    io.put(QStringLiteral("/p/temp/old.dbf"), "old");
    io.failWritesAfter(2);
    EXPECT_EQ(errorOf([&] { vb::copyFile(QStringLiteral("/p/SPTEMP/Theme1.shp"), QStringLiteral("/p/temp/old.dbf"), io); }),
              vb::err::DiskFull);
    io.failWritesAfter(-1);
    EXPECT_EQ(io.get(QStringLiteral("/p/temp/old.dbf")), QByteArray("old"));
    EXPECT_EQ(io.list(QStringLiteral("/p/temp")), QStringList{QStringLiteral("old.dbf")});
    EXPECT_EQ(errorOf([&] { vb::copyFile(QStringLiteral("/p/none"), QStringLiteral("/p/temp/x"), io); }),
              vb::err::FileNotFound);

    EXPECT_EQ(errorOf([&] { vb::removeFile(QStringLiteral("/p/SPTEMP/sub"), io); }), vb::err::FileNotFound);
    vb::removeFile(QStringLiteral("/p/temp/OLD.dbf"), io);
    EXPECT_FALSE(io.has(QStringLiteral("/p/temp/old.dbf")));
    EXPECT_FALSE(vb::removeFileIfExists(QStringLiteral("/p/temp/old.dbf"), io));

    EXPECT_TRUE(vb::removeTree(QStringLiteral("/p/sptemp"), io));
    EXPECT_FALSE(vb::folderExists(QStringLiteral("/p/SPTEMP"), io));
    EXPECT_TRUE(io.list(QStringLiteral("/p/SPTEMP")).isEmpty());
}

}  // namespace
