// A file's version holds the same bytes as another where it is the very file, or where its medium was
// mounted again (another device, or the same device in another mount) and its size and time of last
// write are as they were; a file replaced or written on the same mount is another version. The disk
// tells the mount of each file.
#include <gtest/gtest.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/vb/io.h"

namespace {

using Version = vb::Io::Stat::Version;

TEST(IoVersion, SameBytesWhereTheSameFileOrItsMediumMountedAgain) {
    const Version seen{.device = 41, .inode = 3, .bytes = 100, .modifiedNs = 5000, .mount = 46};
    const struct {
        const char* what;
        Version now;
        bool sameBytes;
    } cases[] = {
        {"the very file", seen, true},
        {"written since", {41, 3, 100, 6000, 46}, false},
        {"replaced on the same mount, the same size and time", {41, 9, 100, 5000, 46}, false},
        {"its medium mounted again under another device", {42, 9, 100, 5000, 47}, true},
        {"its medium mounted again under the same device", {41, 9, 100, 5000, 47}, true},
        {"its medium mounted again under the same device, written while away", {41, 9, 100, 6000, 47}, false},
        {"its medium mounted again under the same device, grown while away", {41, 9, 101, 5000, 47}, false},
        {"replaced, where the mount is not told", {41, 9, 100, 5000, 0}, false},
        {"another device, where the mount is not told", {42, 9, 100, 5000, 0}, true},
        {"not told at all", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(seen.sameBytes(c.now), c.sameBytes);
        EXPECT_EQ(c.now.sameBytes(seen), c.sameBytes);
    }
}

TEST(IoVersion, TheDiskTellsTheMountOfAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.shp")), b = dir.filePath(QStringLiteral("b.shp"));
    for (const QString& path : {a, b}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const Version first = vb::Io::disk().stat(a).version, second = vb::Io::disk().stat(b).version;
    EXPECT_NE(first.mount, 0u);
    EXPECT_EQ(first.mount, second.mount);
    // Another file system is another mount.
    const vb::Io::Stat proc = vb::Io::disk().stat(QStringLiteral("/proc/self/status"));
    ASSERT_EQ(proc.kind, vb::Io::Kind::File);
    EXPECT_NE(proc.version.mount, first.mount);
}

// A rename that must not replace: onto a free name it moves the file; onto a name under which a file,
// a folder or a symbolic link lies it fails (EEXIST) and both stay as they were, on the disk and in
// memory alike. What a record set aside lands on is never the user's file made there meanwhile.
TEST(IoRename, ARenameThatMustNotReplaceLeavesWhatLiesThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vb::MemoryIo memory;
    for (vb::Io* io : {&vb::Io::disk(), static_cast<vb::Io*>(&memory)}) {
        const bool disk = io == &vb::Io::disk();
        SCOPED_TRACE(disk ? "disk" : "memory");
        const QString root = disk ? dir.path() : QStringLiteral("/m"), from = root + "/rec.~vlj", to = root + "/rec.~vlj.BAD";
        const auto put = [&](const QString& path, const QByteArray& bytes) {
            auto f = io->open(path, "wb");
            ASSERT_TRUE(f);
            ASSERT_EQ(f->write(bytes.constData(), bytes.size()), bytes.size());
            ASSERT_TRUE(f->close());
        };
        const auto get = [&](const QString& path) {
            QByteArray out(64, '\0');
            auto f = io->open(path, "rb");
            if (!f) return QByteArray("(none)");
            out.resize(f->read(out.data(), out.size()));
            return out;
        };
        if (!disk) memory.addFolder(root);
        put(from, "record");
        put(to, "the user's notes");
        errno = 0;
        EXPECT_FALSE(io->renameNoReplace(from, to));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(get(from), "record");
        EXPECT_EQ(get(to), "the user's notes");
        if (disk) {
            ASSERT_TRUE(QFile::link(to, root + "/link"));
            EXPECT_FALSE(io->renameNoReplace(from, root + "/link"));
            EXPECT_TRUE(QFileInfo(root + "/link").isSymLink());
        }
        EXPECT_TRUE(io->renameNoReplace(from, root + "/rec.~vlj2.BAD"));
        EXPECT_EQ(get(root + "/rec.~vlj2.BAD"), "record");
        EXPECT_EQ(io->stat(from).kind, vb::Io::Kind::None);
    }
}

}  // namespace
