#pragma once
// The temporary-file clean-up at exit. Every delete stays inside the program folder: symbolic links
// are removed as links and never followed, and one file that cannot be deleted does not stop the
// others.
#include <QStringList>

struct AppContext;

namespace core {

// The files the program made beside itself and in SPTEMP, as its list holds them (core::DeleteMade):
// the selection layers, the table copies, the scratch files, the legend chips, the working copies
// and the sketch layers, whatever their names. No other file goes, whatever its name. The files of a
// name in themeFiles (ThemeFilesIn the program folder, taken while the views still list their
// themes), and of a name under which a theme had its own file there or in "temp" at any time in the
// run (ThemeFilesIn), are a theme's and stay; nothing in SPTEMP is a theme's. The save's journals
// stay for the next start. False when one of them could not be deleted.
bool Delete_SelFiles(AppContext& cx, const QStringList& themeFiles = {});

// Empties SPTEMP, the program's working folder (its files and its sub-folder trees; no file in it is
// a theme's), but for the list of the files the program made while it names any (core/madefiles.h)
// and the lock file of the run's hold (core::LockFileName), which is never removed.
// Only a folder of the program folder's own is emptied: where SPTEMP is a symbolic link, the folder
// it leads to is someone else's, and only the files the program made there went (Delete_SelFiles).
// Nor is a SPTEMP made after the start that another run holds (ProgramFolder::holdWorkFolder): the
// hold is asked first, and a refusal leaves it as it is. False when an entry could not be deleted.
bool TEMPDEL(AppContext& cx);

// The clean-up of the main window's unload: the files the program made (Delete_SelFiles), TEMPDEL,
// then the settings written back. The settings are written whatever the clean-up met; false when
// anything failed (nothing is reported to the user).
bool Main_Unload_Files(AppContext& cx, const QStringList& themeFiles = {});

}  // namespace core
