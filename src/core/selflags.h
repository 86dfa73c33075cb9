#pragma once
// A theme's selection: its flags (SelFlags, character k for record k + 1) and the version of the
// files whose records they number (SelVersion). Records are numbered within one version of a file:
// once another program has written the files anew, record k may be another feature, so flags hold
// only for the version they were set on. Every setter of flags sets them here, with that version;
// an empty SelFlags is no selection, whatever SelVersion holds.
#include <QString>

#include "platform/map/shapeversion.h"
#include "platform/vb/io.h"

struct ThemeRecord;

namespace core {

// The version of the theme's shapefile as its layer reads it (core::themeShapefile: under shape
// edit its working copy), as its files are on disk now.
gis::ShapefileVersion themeFilesVersion(vb::Io& io, const QString& programFolder, const ThemeRecord& t);

// The theme's flags, numbering the records of its shapefile (themeShapefile) in the version `found`:
// the version of the data the flags were worked out from, as that data was read (the version of the
// layer searched, or the one a reader of the records gives: its files as they were just before it
// read them), never the files looked at afterwards, which another program may have written since
// the records were read. A procedure that reads no such version takes one before it reads
// (themeFilesVersion).
void setSelFlags(ThemeRecord& t, QString flags, const gis::ShapefileVersion& found);

// The version of flags worked out from record numbers found in one version of the theme's files
// (the records of an earlier selection kept, the numbers the map's layer gave) together with
// records read in another (`read`): that version when the two are one, else none, so that the
// flags number no files that are known, and go wherever they are checked (selFlagsNumber). Flags
// that joined the records of two versions would name the records of neither.
gis::ShapefileVersion jointVersion(const gis::ShapefileVersion& numbered, const gis::ShapefileVersion& read);
// The same with the theme's flags as the numbers kept: `read` when they number it, or there are none.
gis::ShapefileVersion keptWith(const ThemeRecord& t, const gis::ShapefileVersion& read);

// The theme's shapefile (themeShapefile), at shpPath, is one the program has written from records
// whose numbers the theme's flags keep: a rewrite of its working copy under edit, the theme put onto
// its working copy, the working copy saved over the theme's own files. The flags number those files
// as they are now, every record of them: records the write added after the ones they number are
// not selected ('0' to the count the index of the files gives). Nothing without a selection.
void selFlagsWritten(vb::Io& io, ThemeRecord& t, const QString& shpPath);

// Whether the theme's flags number the records of the files of that version: true without a
// selection (empty flags), false for flags set on another version. Flags of no version (set where
// no file could be looked at) number no version that is known, so never the files read later;
// through an Io that tells no versions, where neither is known, they are taken for the files'.
bool selFlagsNumber(const ThemeRecord& t, const gis::ShapefileVersion& files);
// The same for the theme's shapefile as its files are on disk now (themeFilesVersion).
bool selFlagsOnDisk(vb::Io& io, const QString& programFolder, const ThemeRecord& t);

}  // namespace core
