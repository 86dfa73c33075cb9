#include "core/selflags.h"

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

void selFlagsWritten(vb::Io& io, ThemeRecord& t, const QString& shpPath) {
    if (!t.SelFlags.isEmpty()) t.SelVersion = gis::ShapefileVersion::of(shpPath, io);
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
