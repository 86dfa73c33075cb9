#pragma once
// Saving an edit back: a shapefile's three files (.shp, .shx, .dbf) replaced as one step.
//
// The new files are first copied beside their targets under temporary names (<target>.~vln). Only
// when all three are complete does the swap begin: each existing target is renamed to a backup
// (<target>.~vlb) and the new file renamed into its place. A journal in the program folder
// ("ENDEDIT.JNL", written whole or not at all) names every file of the swap before the first target
// is touched, and is marked committed once all three new files are in place; only then do the
// backups go. So at any moment, also when the process is killed:
//   - without a journal the targets were never touched (at most a stray temporary file is left);
//   - with a journal not marked committed, the backups (and the note which targets did not exist
//     before) give back exactly the old files: recoverReplace renames them back;
//   - with a committed journal the new files are all in place: recoverReplace removes what is left
//     of the backups and temporary files.
// A failure inside the program rolls back at once and raises the error. The program runs
// recoverReplace at start, so a replace cut off by a crash is undone before anything reads the files.
#include <QString>
#include <vector>

#include "platform/vb/io.h"

struct AppContext;

namespace editing {

// One file of a replace: the file copied, and the file it replaces (or creates).
struct ReplaceFile {
    QString source;
    QString target;
};

// The journal of the program folder.
QString journalPath(const QString& programFolder);

// Replaces the targets by copies of the sources as one step (see above). Every source is tested
// first (present and not empty, else FileNotFound); a target that is its own source is copied all
// the same (the copy is made before the swap). Raises the error of the first failure after putting
// every target back as it was.
void replaceFiles(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files);

// The three files of a shapefile base: <from>.shp, .shx, .dbf over <to>.shp, .shx, .dbf.
std::vector<ReplaceFile> shapefileTriple(const QString& fromBase, const QString& toBase);

// Finishes or undoes a replace that a crash cut off, as its journal says; removes the journal.
// True when there was one. A journal that cannot be read is left where it is (and reported false),
// so nothing is guessed.
bool recoverReplace(vb::Io& io, const QString& journal);

// The base of a file name chosen in a save dialog: the name less its extension when it ends with
// `ext` (".shp", ".dbf"; compared without regard to case), else the whole name.
QString chosenBase(const QString& chosen, const QString& ext);

}  // namespace editing
