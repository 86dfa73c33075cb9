#pragma once
// Every view's layer of a file follows the file. A layer keeps the records it read until it is built
// again, and a selection numbers records; so once a theme's file is written, by this program or by
// another, each theme that reads it, in every view and by whatever path it reaches it (vb::sameFile),
// has its layer built anew from the file as it is (mapview::ThemeLayers::put) and its selection
// dropped: record k of the new file is another feature than record k of the old one.
#include <QString>
#include <cstdint>
#include <functional>

#include "mapview/themelayer.h"

struct AppContext;
struct ThemeRecord;

namespace mapview::ui {

// The program has written the shapefile (any of its .shp, .shx and .dbf): every writer of a file
// that a theme may read calls this once the files are in place. The themes that read it are found
// by the file their layers show (core::themeShapefile: under shape edit the working copy). `kept` is
// the theme whose own records the write put there (its edit saved, its save as): it keeps its
// selection, whose flags number those records, as the files are now (core::selFlagsWritten). Each
// theme's attribute windows follow its table.
void followFile(AppContext& cx, const QString& shpPath, const ThemeRecord* kept = nullptr);

// Before a procedure selects, searches or edits by record number on the theme in slot `slot` of view
// v: when a file that its layer on the map read has changed on disk since (another program, another
// run of this one), or its selection's flags number another version of the theme's files than the
// one on disk now (core::selFlagsOnDisk, which no layer read since: the theme hidden, or off by its
// scale range), every theme of the file in every view follows it as it is now: each layer read from
// another version is built anew, each selection of another version dropped, and the user told once
// when one went. True when the theme's own selection was dropped. One stat for each file of the
// theme's vector layer on its map, and for a theme with a selection a look at each of its files;
// nothing for a theme with neither. Never on a mouse move: the follow and the hover make no file
// system call. A file that is the same version as the layer read (renamed since, or reached by a new
// link, its content as it was) is no change: the procedure goes on.
bool followDisk(AppContext& cx, int16_t v, int slot);

// A layer of the theme in slot `slot` of view v has just been read from the theme's own files at
// shpPath (mapview::ThemeLayers::build, which dropped the theme's selection of another version when
// `dropped`): where another program wrote them since, every other theme of that file in every view
// follows them too, as followDisk does, and the user is told once of all the selections that went.
// The main window sets it as the context's AppContext::themeFilesRead.
void followRead(AppContext& cx, int16_t v, int slot, const QString& shpPath, bool dropped);

// Runs `reads`, a procedure that reads the layers of many themes in turn (a project opened, every
// theme shown, the themes a zoom brings back into their scale range), and follows its reads
// together once it is over, or once an error ends it: what followRead does for each read, with one
// look at every theme for them all. So each read costs the file system its own theme's files
// alone, not a look at every other layer's, and the procedure calls in proportion to its themes.
// The user is told once for each file whose selections went.
void followReadsTogether(AppContext& cx, const std::function<void()>& reads);

// The message of a selection dropped because the file changed on disk.
using mapview::changedOnDiskText;

}  // namespace mapview::ui
