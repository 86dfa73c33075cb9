#pragma once
// Saving an edit back: a shapefile's three files (.shp, .shx, .dbf) replaced as one step.
//
// The new files are first copied beside their targets under temporary names (<target>.~vln). Only
// when all three are complete does the swap begin: each existing target gets a second name, its
// backup (<target>.~vlb, a hard link, or a copy where the file system has no links), and the new
// file is renamed over it. So a target is never missing, for this program or any other reader:
// until the rename it is the old file, from then on the new one. A journal in the program folder
// ("ENDEDIT.JNL", written whole or not at all) names every file of the swap and what it is (its
// device, inode, size and last write) before the first new file is written; it is written again with
// what each new file is once they are all complete beside their targets, before the first target is
// touched, and marked committed, with what each target then is, once all the new files are in place;
// only then do the backups go. So at any moment, also when the process is killed:
//   - without a journal the targets were never touched (at most a stray temporary file is left);
//   - with a journal of the new files' writing, no target was touched: recoverReplace removes the
//     new files;
//   - with a journal not marked committed, each target is either the old file or the new one with
//     the old one beside it as its backup: recoverReplace puts the old ones back (the three can
//     differ in the meantime, never be missing);
//   - with a committed journal the new files are all in place: recoverReplace removes what is left
//     of the backups and temporary files.
// The recovery acts only on files that are still what the replace left there. Where another program
// has written one of them since (a target that is neither its old file nor its new one), the set is
// left as it is, never made a set of two versions: the old files kept beside the targets stay, and
// the user is told which files and where the old ones are. A journal is the program's by its mark,
// its first line ("VelmsLt:ENDEDIT.JNL"), and so are its temporary files; a file under a journal's
// name without it is the user's, never read, written over or removed.
// A target with more than one name (a hard link in another folder) stays one file: a rename over one
// name would leave the others on the old file. Its old bytes go whole under its backup name first
// (a copy), and then its new bytes into the file itself, so that every name holds the save; a
// journal not marked committed has them copied back into it. For that moment the file is read
// partly written; it is never missing.
// A target name that is a symbolic link is written where the link leads, and the link stays; one
// that leads nowhere (a dangling link, a loop) is refused with a message that names it.
// A failure inside the program rolls back at once and raises the error. The recovery runs at start
// and again whenever a theme's files are opened, so a replace cut off by a crash is settled before
// anything of this program reads the files.
//
// A journal that cannot be settled yet (the folder of its files is not there, a backup cannot be
// put back, the journal cannot be read) does not stop the saves of other files: the next replace
// sets it aside beside the journal ("ENDEDIT1.JNL", "ENDEDIT2.JNL", ...; one that cannot be read as
// "ENDEDIT1.BAD", which nothing reads again, so nothing is guessed from it) and tells its caller,
// who tells the user which save is unfinished and where. A set-aside journal is settled like the
// journal itself, at start, at an opening and at each replace; until then a replace of any file it
// names is refused with the same account.
#include <QString>
#include <QStringList>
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

// An earlier replace that could not be settled: its journal, as set aside, and the files it names
// (none when it cannot be read).
struct UnfinishedSave {
    QString journal;
    QStringList targets;
    bool readable = true;
};

// What the user is told of an unfinished save: which files, where, and its journal.
QString unfinishedText(const UnfinishedSave& save);

// Replaces the targets by copies of the sources as one step (see above). Every source is tested
// first (present and not empty, else FileNotFound); a target that is its own source is copied all
// the same (the copy is made before the swap). Raises the error of the first failure after putting
// every target back as it was; its text is the cause in Japanese (vb::osCauseText), or the account
// of an unfinished earlier save of one of the targets (unfinishedText), followed by the account of
// an earlier save that this replace set aside. An old file that an earlier recovery left beside a
// target (<target>.~vlb, told to the user) is refused (PathFileAccess, naming it) and stays. A target
// of more than one name, another of which is a file of a set that this replace does not save whole,
// is refused before anything is written (linkedsets.h); lookIn names the folders where those names
// are looked for besides the targets' own. Returns the earlier saves that this replace found
// unfinished and set aside, for the user to be told.
std::vector<UnfinishedSave> replaceFiles(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files,
                                         const QStringList& lookIn = {});

// The three files of a shapefile base: <from>.shp, .shx, .dbf over <to>.shp, .shx, .dbf.
std::vector<ReplaceFile> shapefileTriple(const QString& fromBase, const QString& toBase);

// Finishes or undoes a replace that a crash cut off, as its journal says; removes the journal, and
// any temporary file of a journal whose writing was cut off. True when there was a journal. A
// journal that cannot be read is left where it is (and reported false), so nothing is guessed.
bool recoverReplace(vb::Io& io, const QString& journal);

// recoverReplace on the journal and on every journal set aside beside it. True when one was settled.
bool recoverAll(vb::Io& io, const QString& journal);

// A replace that a recovery settled: the files it names, and whether they were put back as they
// were before it (it was cut off before all its new files were in place) or its new files kept; or,
// where another program wrote some of them since (changed), left as they are, with the old files
// that stay beside them (kept).
struct SettledSave {
    QStringList targets;
    bool rolledBack = true;
    QStringList changed, kept;
};

// What the user is told of a settled replace: which files, and which way, or which files another
// program wrote and where the old ones are.
QString settledText(const SettledSave& save);

// recoverAll, and what it settled, in the order settled.
std::vector<SettledSave> settleAll(vb::Io& io, const QString& journal);

// recoverAll on the program folder's journal: at start, and before a theme's files are opened
// (added to a view, put on a map), so that the leftovers of a replace that a medium not mounted at
// start kept waiting are settled once the files are there again. Each replace settled is told
// (settledText): the user who answered はい to a save that a kill or a crash cut off learns whether
// the files hold it.
bool recoverPending(AppContext& cx);

// The base of a file name chosen in a save dialog: the name less its extension when it ends with
// `ext` (".shp", ".dbf"; compared without regard to case), else the whole name.
QString chosenBase(const QString& chosen, const QString& ext);

}  // namespace editing
