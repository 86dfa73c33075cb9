#pragma once
// The version of a theme's own files that its edit began from. A shape edit works on its working
// copy, a table edit on its working table; meanwhile another program may write the theme's own .shp,
// .shx or .dbf. A save of the edit over them would put the edit's version over what that program
// wrote, without a word. So the edit notes where it starts (ThemeRecord::EditFrom) the version of the
// three files: device, inode, size and time of the last write, so that a file renamed or reached by a
// new link, its content unchanged, is the same version, and so is a file of a medium mounted again
// (gis::sameVersion). Every write of the edit onto them (the end
// of the edit with はい, 名前を付けて保存 onto them, the exit's save, the table edit's write-back)
// passes mayWriteOver (save/ask.h) first, which asks when they are no longer that version.
#include <QString>
#include <QStringList>

#include "platform/vb/io.h"

struct EditBase;
struct ThemeRecord;

namespace editing {

// The version of the shapefile at shpPath (the theme's own, which its edit starts from) as it is
// now. An edit that reads the files before it goes onto its working copy takes it before the read:
// what another program writes during the read is no part of the edit's start.
EditBase editBaseOf(vb::Io& io, const QString& shpPath);

// Notes in t the version of the shapefile at shpPath as it is now (editBaseOf): where a shape edit
// or a table edit starts before it reads the files.
void noteEditFrom(vb::Io& io, ThemeRecord& t, const QString& shpPath);

// Whether the shapefile at targetBase is the theme's own, the one its edit began from (t.EditFrom):
// one of its three files is the same file as the theme's; false while nothing is noted.
bool isOwnBase(vb::Io& io, const ThemeRecord& t, const QString& targetBase);
// The theme's own .shp, .shx and .dbf, those its edit began from, each spelled as stored.
QStringList ownFilesOf(vb::Io& io, const ThemeRecord& t);

// Whether the theme's own files (the .shp, .shx and .dbf its edit began from, t.EditFrom) are still
// the version they were then, each of the three (gis::sameVersion); false while nothing is noted.
// Records are numbered within one version: flags set on the edit's records number the own file's
// records only while it is that version.
bool ownFilesAsEditBegan(vb::Io& io, const ThemeRecord& t);

// After the edit of t wrote the shapefile at targetBase and goes on: when that is the theme's own,
// the edit goes on from the files as it wrote them.
void wroteOver(vb::Io& io, ThemeRecord& t, const QString& targetBase);

}  // namespace editing
