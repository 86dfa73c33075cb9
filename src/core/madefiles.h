#pragma once
// The files the program made beside itself. The program folder and its folder "temp" hold the
// user's files as well as the program's scratch files, under names that may be the same, so the
// program knows its own by one list, never by their names: every writer of a scratch file there
// notes the file's names on the list before it writes (NoteMade), a file the list does not hold is
// never the program's to write over or to delete, and the exit deletes what the list holds and
// nothing else (DeleteMade). The list is a file in the working folder SPTEMP, where nothing of the
// user's lies, written as each name is noted; so the files of a run that ended by a crash are known
// and go at the next exit.
//
// The names the list holds, relative to the program folder, numbered names ("_2", "_3" ...) of
// ScratchName included:
//   TMPS<n> .shp .shx .dbf .dbt .cpg .gen   a theme's selection layer
//   DBTEMP, DBTEMP_<n> .dbf .dbt .cpg       the attribute windows' table copies
//   DBTEMP2 .dbf .dbt .cpg                  the condition search's table copy
//   DRWALL .gen .shp .shx .dbf .dbt .cpg    the all-points layer
//   PNTTEMP, LINTEMP, POLTEMP .gen          the save commands' generate text
//   GENSHP, GENSHP3 .gen .shp .shx .dbf .dbt .cpg   the map window's fixed sketches
//   TEMPTXT.TXT                             the selection flags' scratch copy
//   DXFTEMP.DXF                             the DXF conversion's copy with CR LF line ends
//   temp/COL<k>.bmp, temp/COL<k>.bmp.tmp    the gradation legend's chips
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/vb/io.h"

struct VELMM1;

namespace core {

// The list's file in SPTEMP.
inline constexpr auto MadeListName = u"MADE.LST";
QString MadeListPath(const QString& programFolder);

// Notes the files (names relative to the program folder: "DBTEMP.dbf", "temp/COL1.bmp") as the
// program's, before they are written. A name on the list already costs no file system call. Raises
// FileAlreadyExists (58) when a file that the list does not hold lies under a name (the user's: the
// writer takes another name, ScratchName); nothing is noted then, and the caller writes nothing. A
// list that cannot be written (no SPTEMP) does not stop the note: the run knows the names and its
// exit deletes the files, and the list is written whole at the next note that can write it.
void NoteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names);

// Whether the list holds the name (relative to the program folder, compared without regard to case,
// as the files are found). The list is read once in a run.
bool IsMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name);

// Removes those of the files (relative names) that the list holds and that lie there, each found
// without regard to case, a symbolic link removed itself; any other file of those names stays.
void RemoveMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names);

// Deletes every file the list holds, found without regard to case, a symbolic link removed itself,
// but those that `spared` names (relative name; a theme's own file, which the list then forgets: it
// is the user's now). The list keeps only the files that could not be deleted, and goes when none
// is left. False when one could not be deleted.
bool DeleteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const std::function<bool(const QString&)>& spared);

}  // namespace core
