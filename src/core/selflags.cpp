#include "core/selflags.h"

#include <optional>

#include "core/themefiles.h"
#include "core/velmm1.h"

namespace core {

gis::ShapefileVersion themeFilesVersion(vb::Io& io, const QString& programFolder, const ThemeRecord& t) {
    return gis::ShapefileVersion::of(themeShapefile(programFolder, t), io);
}

void setSelFlags(ThemeRecord& t, QString flags, const gis::ShapefileVersion& found) {
    t.SelVersion = flags.isEmpty() ? gis::ShapefileVersion{} : found;
    t.SelFlags = std::move(flags);
}

gis::ShapefileVersion jointVersion(const gis::ShapefileVersion& numbered, const gis::ShapefileVersion& read) {
    return numbered == read ? read : gis::ShapefileVersion{};
}

gis::ShapefileVersion keptWith(const ThemeRecord& t, const gis::ShapefileVersion& read) {
    return selFlagsNumber(t, read) ? read : gis::ShapefileVersion{};
}

namespace {

// The records of a shapefile's files of that version, as its index (.shx: a 100-byte header and 8
// bytes a record) counts them by its length; nothing where the index is not there, is shorter than
// its header, or its version is not known.
std::optional<int64_t> indexedRecords(const gis::ShapefileVersion& v) {
    const vb::Io::Stat::Version& shx = v.files[1];
    if (!shx.known() || shx.bytes < 100) return std::nullopt;
    return (shx.bytes - 100) / 8;
}

}  // namespace

void selFlagsWritten(vb::Io& io, ThemeRecord& t, const QString& shpPath) {
    if (t.SelFlags.isEmpty()) return;
    t.SelVersion = gis::ShapefileVersion::of(shpPath, io);
    // The records the write added after the ones the flags number are not selected: the flags go
    // on to the end of the files as written, so that they count the records of that version, as
    // the flags of a selection made on it do (a project stores them, and its open takes flags of
    // another count for the flags of other files). Fewer records than flags are the records of a
    // write that renumbered them, whose command drops the flags itself.
    if (const std::optional<int64_t> records = indexedRecords(t.SelVersion); records && *records > t.SelFlags.size())
        t.SelFlags += QString(static_cast<qsizetype>(*records - t.SelFlags.size()), u'0');
}

bool selFlagsNumber(const ThemeRecord& t, const gis::ShapefileVersion& files) {
    // Flags of no version number no version that is known: they were set with nothing there to
    // tell one (files not found), and the files read since may hold any records.
    return t.SelFlags.isEmpty() || t.SelVersion == files;
}

bool selFlagsOnDisk(vb::Io& io, const QString& programFolder, const ThemeRecord& t) {
    // Nothing to compare: no file is looked at.
    if (t.SelFlags.isEmpty()) return true;
    return t.SelVersion == themeFilesVersion(io, programFolder, t);
}

}  // namespace core
