#pragma once
// A save writes a target of more than one name (a hard link) in place, so that every name holds the
// save (endedit.h). Where another name of it is a file of another shapefile's set (the same base
// name, with .shp, .shx and .dbf), that set would then hold the new file beside the old ones of its
// other extensions: a set of two versions, which no reader reads right. Such a save is refused before
// anything is written. It goes on where each file of that set is one file with the file of its
// extension in the set saved (each .shp, .shx and .dbf linked to the other set's, or the files not
// written left as they are): both sets then read the save.
//
// The names of a file cannot be listed in general; they are looked for in the folders of the targets
// and in the folders the caller names (those of the program's themes). A name not found there is
// still told by the count of names of each file: a target whose names outnumber those of a file of
// another extension of its set (a .shp of two names beside a .shx and a .dbf of one) has a name
// whose set cannot be saved whole, and is refused too.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/vb/io.h"

struct VELMM1;

namespace editing {

struct ReplaceFile;

// The folders of the program's themes: of each theme's own files (FilePath, OrgPath) and of those of
// every theme listed earlier in the run (ThemeFilesSeen). Where a save looks for the other names of
// its targets besides their own folders.
QStringList themeFolders(const VELMM1& m1);

// Raises PathFileAccess, its text naming the target and, where found, its other name, when a target
// of the files (a .shp, .shx or .dbf; a symbolic link taken where it leads) has a name that belongs
// to a set this replace does not save whole (above). lookIn: further folders to look in.
void refuseSplitSets(vb::Io& io, const std::vector<ReplaceFile>& files, const QStringList& lookIn = {});

// The texts of the refusal: the other name found, and one known only by the count of names.
QString splitSetText(const QString& target, const QString& otherName);
QString unseenNameText(const QString& target);

}  // namespace editing
