#pragma once
// Saving an edit back: a shapefile's three files (.shp, .shx, .dbf) replaced as one step.
//
// The new files are first copied beside their targets under temporary names (<target>.~vln). Only
// when all three are complete does the swap begin: each existing target gets a second name, its
// backup (<target>.~vlb, a hard link, or a copy where the file system has no links), and the new
// file is renamed over it. So a target is never missing, for this program or any other reader:
// until the rename it is the old file, from then on the new one. A journal in the program folder
// ("ENDEDIT.JNL", written whole or not at all) names every file of the swap and what its bytes are
// (the size and a digest of the content of the old file and, once written, of the new one) before
// the first new file is written; it is written again once the new files are all complete beside
// their targets, before the first target is touched, and marked committed once all the new files are
// in place; only then do the backups go.
//
// A start (and each opening of a theme) settles a replace that a crash cut off by what the bytes of
// its files are, never by what the file system numbers them: a medium unplugged and mounted again,
// or another machine, hands out other inode numbers for the same bytes. Each file of the set holds
// the save's new bytes (in place, beside under the new file's name, or partly written into a file of
// more than one name), its old bytes (in place, or kept under the backup's name), another program's
// bytes, nothing, or cannot be read now. From those states and the journal's stage, one decision for
// the whole set (decideSettle):
//   - back: every old file is there (in place or kept): each target gets its old bytes again;
//   - forward: the new files are all in place (a committed journal), or every new file is whole and
//     some old one is gone: each target gets the new bytes;
//   - back around another's file: another program wrote a file of the set since: that file stays as
//     it is, every other file that holds the save's new bytes gets its old bytes back;
//   - leave and tell: the save's new bytes cannot be undone for want of the old ones, nor finished
//     for want of the new ones: nothing is moved, and the user is told which file holds whose bytes
//     and every file left beside them;
//   - wait and tell: a file cannot be read or its folder is not there, or the folder cannot be
//     written now: the journal waits for a later start, and the user is told at the start and
//     whenever a theme of those files is opened.
// The program never writes over another's bytes: what it puts in place is its own, old or new.
// A journal is the program's by its mark, its first line ("VelmsLt:ENDEDIT.JNL"), and so are its
// temporary files; a file under a journal's name without it is the user's, never read, written over
// or removed.
// A target with more than one name (a hard link in another folder) stays one file: a rename over one
// name would leave the others on the old file. Its old bytes go whole under its backup name first
// (a copy), and then its new bytes into the file itself, so that every name holds the save. For that
// moment the file is read partly written; it is never missing.
// A target name that is a symbolic link is written where the link leads, and the link stays; one
// that leads nowhere (a dangling link, a loop) is refused with a message that names it.
// A failure inside the program rolls back at once and raises the error.
//
// The record of a save travels with its set: a copy of the journal lies beside the set's first file
// (<folder>/<base>.~vlj, its files named by their names alone), so that a run that opens the set, on
// any machine and wherever the medium is mounted, settles a save that a crash cut off; the journal
// in the program folder lets the next start know of it while the set is out of reach. A run that
// cannot reach a set's files (their folder away or unreadable, or none of them, nor the record, in
// their folder: a medium away leaves its mount point empty) waits for them, and tells; it never takes
// them for gone. Each folder whose entries a save or a settle changed is synced before the journal
// moves to its next stage, and the journal's folder after each stage is written.
//
// A journal that cannot be settled yet does not stop the saves of other files: the next replace
// sets it aside beside the journal ("ENDEDIT1.JNL", "ENDEDIT2.JNL", ...) and tells its caller, who
// tells the user which save is unfinished and where. One that cannot be read is set aside where it
// is found ("ENDEDIT1.BAD"; a record beside a set as "<base>.~vlj.BAD"), which nothing reads again,
// so nothing is guessed from it, and told then. A set-aside journal is settled like the journal
// itself, at start, at an opening and at each replace; until then a replace of any file it names is
// refused with the same account. Only a file whose bytes are the save's (its new bytes, whole or
// their first part; its old ones, whole or their first part) is ever removed by a settle: any other
// file under one of the save's names is the user's, stays, and is named. Files that a settle left
// beside their targets (old bytes kept, or new bytes that could not be put in place, or the user's
// own) are the user's: a replace of that set is refused while they lie there, naming them all.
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


// The three files of a shapefile base: <from>.shp, .shx, .dbf over <to>.shp, .shx, .dbf.
std::vector<ReplaceFile> shapefileTriple(const QString& fromBase, const QString& toBase);

// Finishes or undoes a replace that a crash cut off, as the bytes of its files and its journal's
// stage decide (above); removes the journal, and any temporary file of a journal whose writing was
// cut off. True when there was a journal and it was settled; a journal that cannot be read, or that
// waits (a file unreadable, a folder away or not writable now), stays where it is and gives false.
bool recoverReplace(vb::Io& io, const QString& journal);

// recoverReplace on the journal and on every journal set aside beside it. True when one was settled.
bool recoverAll(vb::Io& io, const QString& journal);

// How far a replace came: its targets named and their old bytes known (Begin: no target touched
// yet), its new files complete beside them (Ready: the swap may have begun), or its new files all in
// place (Commit).
enum class SaveStage { Begin, Ready, Commit };

// What one file of a cut-off replace holds now, by its bytes against those the journal recorded: its
// old bytes, its new ones, the first part of its new ones (a file written in place, cut off while it
// took them), another program's bytes, nothing, or what cannot be read now.
// A file written in place that a settle going back cut off holds the first part of its old bytes.
enum class Holds { Nothing, Old, New, PartNew, PartOld, Another, Unreadable };

// One file of a cut-off replace: what its target, its new file beside it (<target>.~vln), its
// backup (<target>.~vlb) and the copy of an in-place file's old bytes (<target>.~vlc) hold; whether there was a file at the target before the save, and whether
// its old and new bytes are the same (a file the save did not change: what holds the one holds the
// other).
struct SaveFileState {
    Holds target = Holds::Old, fresh = Holds::Nothing, backup = Holds::Nothing;
    bool existed = true, same = false;
    Holds copy = Holds::Nothing;
};

// The start's decision for a cut-off replace, from the journal's stage and its files' states, and
// whether the record of the save lies beside them (the medium is there): a set none of whose files
// is found, without it, is out of reach and waits.
enum class SettleWay { Back, Forward, BackAroundAnother, LeaveAndTell, WaitAndTell };
SettleWay decideSettle(SaveStage stage, const std::vector<SaveFileState>& files, bool recordBeside = false);

// A replace that a recovery found: which way it went, the files it names, and
//   - changed: files another program wrote since (they stay as that program left them);
//   - restored: files given their old bytes again around them;
//   - whose: for a set left as it is, each target with whose bytes it holds;
//   - kept: files left beside the targets, each with what it holds (old bytes kept, new bytes);
//   - foreign: files under the save's names whose bytes are not the save's: they stay;
//   - cause: why a waiting replace could not be settled now (the system's cause, a folder away, or
//     none of its files found);
//   - readable: false for a journal that could not be read (set aside, nothing settled).
struct SettledSave {
    SettleWay way = SettleWay::Back;
    QString journal;
    QStringList targets, changed, restored, whose, kept, foreign;
    QString cause;
    bool readable = true;
    bool settled() const { return readable && way != SettleWay::WaitAndTell; }
};

// What the user is told of a replace a recovery found: which files, and which way, or which files
// another program wrote and where the old ones are, or which file holds whose bytes, or why it waits.
QString settledText(const SettledSave& save);

// recoverAll, and what it found, in the order found: every replace settled, and every one that waits;
// with `opening` (a file of a set), the record beside that set too.
std::vector<SettledSave> settleAll(vb::Io& io, const QString& journal, const QString& opening = {});

// Tells the user of each save found (settledText).
void tellSettled(AppContext& cx, const std::vector<SettledSave>& saves);

// Empty when every file can be reached now; else what the user is told: the files, and why (their
// folder not there, a read or permission error, or, for a set expected there (setExpected), none of
// its files in their folder).
QString outOfReachText(vb::Io& io, const QStringList& files, bool setExpected);

// settleAll on the program folder's journal: at start (opening empty), and before a theme's files
// are opened (opening: the theme's .shp, whose set's record beside it is settled too), so that the leftovers of a replace that a medium not
// mounted, or a folder not writable, at start kept waiting are settled once the files can be
// written again. Each replace settled is told (settledText): the user who answered はい to a save that
// a kill or a crash cut off learns whether the files hold it. A replace that waits is told at start,
// and at the opening of a theme of its files, once a command (AppContext::waitsTold). True when a
// replace was settled.
bool recoverPending(AppContext& cx, const QString& opening = {});

// Replaces the targets by copies of the sources as one step (see above). Every source is tested
// first (present and not empty, else FileNotFound); a target that is its own source is copied all
// the same (the copy is made before the swap). Raises the error of the first failure after putting
// every target back as it was; its text is the cause in Japanese (vb::osCauseText), or the account
// of an unfinished earlier save of one of the targets (settledText), followed by the account of
// every earlier save that this replace settled or set aside. A target that cannot be reached (its
// folder away or unreadable) is refused before anything is written (PathNotFound, outOfReachText). Files that an earlier recovery left beside the
// targets (<target>.~vlb, <target>.~vln, told to the user) refuse it (PathFileAccess, naming them all)
// and stay. A target
// of more than one name, another of which is a file of a set that this replace does not save whole,
// is refused before anything is written (linkedsets.h); lookIn names the folders where those names
// are looked for besides the targets' own. Returns the earlier saves that this replace settled, or
// found unfinished and set aside, for the user to be told (settledText): each, once.
std::vector<SettledSave> replaceFiles(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files,
                                         const QStringList& lookIn = {});

// The base of a file name chosen in a save dialog: the name less its extension when it ends with
// `ext` (".shp", ".dbf"; compared without regard to case), else the whole name.
QString chosenBase(const QString& chosen, const QString& ext);

}  // namespace editing
