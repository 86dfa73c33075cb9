#pragma once
// What the user is asked before a save writes over files, and again where the save finds them written
// since (WrittenSince, agreed.h). Every write of an edit onto its theme's own files (the end of the
// edit with はい, 名前を付けて保存 onto them, the exit's save, the table edit's write-back) passes
// mayWriteOver first, which asks when they are no longer the version the edit began from (editbase.h);
// every door hands what was agreed to the save through saveAsAgreed.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "editing/save/agreed.h"

struct AppContext;
struct ThemeRecord;

namespace editing {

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

// The question of mayWriteOver for the files changed (their paths).
QString changedSinceEditText(const QStringList& files);
// The question of saveAsAgreed for files other than an edit's own.
QString changedSinceAskedText(const QStringList& files);

}  // namespace editing
