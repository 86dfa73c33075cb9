#pragma once
// The version of a theme's own files that its edit began from. A shape edit works on its working
// copy, a table edit on its working table; meanwhile another program may write the theme's own .shp,
// .shx or .dbf. A save of the edit over them would put the edit's version over what that program
// wrote, without a word. So the edit notes where it starts (ThemeRecord::EditFrom) the version of the
// three files: device, inode, size and time of the last write, so that a file renamed or reached by a
// new link, its content unchanged, is the same version, and so is a file of a medium mounted again
// (gis::sameVersion). Every write of the edit onto them (the end
// of the edit with はい, 名前を付けて保存 onto them, the exit's save, the table edit's write-back)
// passes mayWriteOver first, which asks when they are no longer that version.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "editing/endedit.h"
#include "platform/vb/io.h"

struct AppContext;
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

// Whether the theme's own files (the .shp, .shx and .dbf its edit began from, t.EditFrom) are still
// the version they were then, each of the three (gis::sameVersion); false while nothing is noted.
// Records are numbered within one version: flags set on the edit's records number the own file's
// records only while it is that version.
bool ownFilesAsEditBegan(vb::Io& io, const ThemeRecord& t);

// The question before the edit of t writes the shapefile at targetBase (<targetBase>.shp, .shx,
// .dbf), and what the user agreed to (Agreed): unasked, the files as they were when the user
// confirmed the name (`asked`) or as they are now, when those are not the theme's own files or are
// still the version its edit began from (or nothing was noted); else
// the question names the files changed since, and the user's はい agrees to them as they were when
// asked. Nothing (いいえ, or the files out of reach, told): nothing is to be written, the edit goes on
// on its working copy, from where the user can save it under another name. The files of a theme that
// had files are expected within reach at the write; a new theme's folder on the device it was chosen
// on.
std::optional<Agreed> mayWriteOver(AppContext& cx, const ThemeRecord& t, const QString& targetBase,
                                   const std::optional<Agreed>& asked = std::nullopt);

// A save onto files the user agreed to write over: `save` runs with what was agreed. Where the save
// finds, once it holds them, files that another run or program wrote since (WrittenSince), the user
// is asked again, naming them (the question of mayWriteOver for an edit's own files); はい saves again
// over them as they were when asked, いいえ writes nothing. What the save found of earlier saves on
// the way is told. False: the user answered いいえ. Any other failure is raised.
bool saveAsAgreed(AppContext& cx, Agreed agreed, const std::function<void(const Agreed&)>& save);

// After the edit of t wrote the shapefile at targetBase and goes on: when that is the theme's own,
// the edit goes on from the files as it wrote them.
void wroteOver(vb::Io& io, ThemeRecord& t, const QString& targetBase);

// The question of mayWriteOver for the files changed (their paths).
QString changedSinceEditText(const QStringList& files);
// The question of saveAsAgreed for files other than an edit's own.
QString changedSinceAskedText(const QStringList& files);

}  // namespace editing
