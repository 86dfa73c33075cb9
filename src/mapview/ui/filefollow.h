#pragma once
// Every view's layer of a file follows the file. A layer keeps the records it read until it is built
// again, and a selection numbers records; so once a theme's file is written, by this program or by
// another, each theme that reads it, in every view and by whatever path it reaches it (vb::sameFile),
// has its layer built anew from the file as it is (mapview::ThemeLayers::put) and its selection
// dropped: record k of the new file is another feature than record k of the old one.
#include <QString>
#include <cstdint>

struct AppContext;
struct ThemeRecord;

namespace mapview::ui {

// The program has written the shapefile (any of its .shp, .shx and .dbf): every writer of a file
// that a theme may read calls this once the files are in place. The themes that read it are found
// by the file their layers show (core::themeShapefile: under shape edit the working copy). `kept` is
// the theme whose own records the write put there (its edit saved, its save as): it keeps its
// selection, whose flags number those records. Each theme's attribute windows follow its table.
void followFile(AppContext& cx, const QString& shpPath, const ThemeRecord* kept = nullptr);

// Before a procedure selects, searches or edits by record number on the theme in slot `slot` of view
// v: when a file that its layer on the map read has changed on disk since (another program, another
// run of this one), the file is followed (followFile) and a selection the theme had is dropped and
// the user told. True when that selection was dropped. One stat for each of the layer's files; nothing
// for a theme without a vector layer on its map. Never on a mouse move: the follow and the hover make
// no file system call.
bool followDisk(AppContext& cx, int16_t v, int slot);

// The message of a selection dropped because the file changed on disk.
QString changedOnDiskText(const QString& shpPath);

}  // namespace mapview::ui
