#pragma once
// The temporary-file clean-up at exit. Every delete stays inside the program folder: symbolic links
// are removed as links and never followed, and one file that cannot be deleted does not stop the
// others.
#include <QStringList>

struct AppContext;

namespace core {

// The selection-layer files TMPS<n> (SelLayerFiles and the .gen) in the program folder and the
// gradation legend chips temp/COL<k>.bmp, whatever their number. The files of a name in themeFiles
// (ThemeFilesIn the program folder, taken while the views still list their themes), and of a name
// under which a theme had its own file there at any time in the run (ThemeFilesIn), are a theme's
// and stay. False when one of them could not be deleted.
bool Delete_SelFiles(AppContext& cx, const QStringList& themeFiles = {});

// Empties SPTEMP (its files and its sub-folder trees; no file in it is a theme's) and deletes
// DBTEMP.dbf (with its memo file and .cpg) and TEMPTXT.TXT, each unless it is a theme's as above.
// False when an entry could not be deleted.
bool TEMPDEL(AppContext& cx, const QStringList& themeFiles = {});

// The clean-up of the main window's unload: the selection files and chips (Delete_SelFiles), TEMPDEL,
// then the settings written back. The settings are written whatever the clean-up met; false when
// anything failed (nothing is reported to the user).
bool Main_Unload_Files(AppContext& cx, const QStringList& themeFiles = {});

}  // namespace core
