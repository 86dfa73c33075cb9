// A theme's flags number the records of the version of its files they were set on, and no other:
// flags set where the files could not be looked at (not there) number no files put there later,
// and only an Io that tells no versions at all takes flags for the files whatever was written. The
// files' medium taken out and mounted again in between is no write.
#include <gtest/gtest.h>

#include "core/selflags.h"
#include "core/velmm1.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/io.h"
#include "support/noversions.h"
#include "support/remount.h"

namespace {

const QString Folder = QStringLiteral("/prog");
const QString Base = QStringLiteral("/mem/p");

// The theme's three files written, each with its own bytes.
void writeFiles(vb::MemoryIo& memory, const QByteArray& bytes) {
    for (const char* ext : {".shp", ".shx", ".dbf"}) memory.put(Base + QLatin1String(ext), bytes + ext);
}

// How the files' medium was mounted again after the flags were set: not at all, under another device
// number, or under the same device number in another mount (as FUSE mounts a stick).
enum class Remount { No, OtherDevice, SameDevice };

TEST(SelFlags, FlagsNumberOnlyTheVersionTheyWereSetOn) {
    const struct {
        const char* what;
        bool versions;      // the Io tells versions
        bool thereAtFirst;  // the files are there when the flags are set
        bool writtenSince;  // the files written anew after
        Remount remounted;  // the medium taken out and mounted again after
        bool number;
    } cases[] = {
        {"set on the files, which stay as they were", true, true, false, Remount::No, true},
        {"set on the files, written anew since", true, true, true, Remount::No, false},
        {"set on the files, their medium mounted again since", true, true, false, Remount::OtherDevice, true},
        {"set on the files, their medium mounted again on the same device since", true, true, false, Remount::SameDevice, true},
        {"set on the files, written anew and their medium mounted again since", true, true, true, Remount::OtherDevice, false},
        {"set on the files, written anew and their medium mounted again on the same device since", true, true, true,
         Remount::SameDevice, false},
        {"set where no file was, the files put there since", true, false, true, Remount::No, false},
        {"through an Io that tells no versions, written anew since", false, true, true, Remount::No, true},
        {"through an Io that tells no versions, set where no file was", false, false, true, Remount::No, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vb::MemoryIo memory;
        vtest::NoVersionsIo unversioned(memory);  // the same files, telling no versions
        vtest::RemountIo medium(memory);           // the same files, on a medium mounted again
        medium.mounts = 0;
        medium.sameDevice = c.remounted == Remount::SameDevice;
        vb::Io& io = c.versions ? static_cast<vb::Io&>(medium) : unversioned;
        ThemeRecord t;
        t.ThemeName = QStringLiteral("p");
        t.FilePath = Base + QStringLiteral(".shp");
        if (c.thereAtFirst) writeFiles(memory, "first");
        core::setSelFlags(t, QStringLiteral("00100"), core::themeFilesVersion(io, Folder, t));
        if (c.writtenSince) writeFiles(memory, "second");
        if (c.remounted != Remount::No) medium.mounts = 1;

        EXPECT_EQ(core::selFlagsNumber(t, gis::ShapefileVersion::of(t.FilePath, io)), c.number);
        EXPECT_EQ(core::selFlagsOnDisk(io, Folder, t), c.number);
        // No selection numbers every version.
        core::setSelFlags(t, QString(), core::themeFilesVersion(io, Folder, t));
        EXPECT_TRUE(core::selFlagsNumber(t, gis::ShapefileVersion::of(t.FilePath, io)));
        EXPECT_TRUE(core::selFlagsOnDisk(io, Folder, t));
    }
}

}  // namespace
