// A file's version holds the same bytes as another where it is the very file, or where its medium was
// mounted again (another device, or the same device in another mount) and its size and time of last
// write are as they were; a file replaced or written on the same mount is another version. The disk
// tells the mount of each file.
#include <gtest/gtest.h>

#include <QFile>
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

}  // namespace
