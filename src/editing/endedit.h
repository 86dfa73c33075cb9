#pragma once
// Saving an edit back: a shapefile's files (.shp, .shx, .dbf, and the .cpg, .dbt and .prj carried
// with them) replaced as one step, and the settle of a save that a crash or a kill cut off. The
// engine stands in src/editing/save/, each file with its part of the contract at its head:
//   - agreed.h: what a save may write over (Agreed), handed by every door, and compared once the set
//     is held; ask.h: what the user is asked before a save writes over files, and again after;
//   - wait.h: how long a command waits for another run's save of a set (SaveWait);
//   - bytes.h: what a file's bytes are (size, digests of the whole and of each MiB), and the copy;
//   - record.h: the save's record, beside its set and in the program folder; the set it speaks for,
//     checked once at reading; its hold, which a save keeps for its whole time;
//   - judge.h: what a run can see of each file of a set, by its bytes, and the way a settle of it
//     goes (decideSettle);
//   - settle.h: the steps of a settle, under the set's hold;
//   - replace.cpp: the save itself; tell.cpp: what the user is told, and the doors that settle.
//
// The new files are first copied beside their targets under temporary names (<target>.~vln). Only
// when all are complete does the swap begin: each existing target gets a second name, its backup
// (<target>.~vlb, a hard link, or a copy where the file system has no links), and the new file is
// renamed over it. So a target is never missing, for this program or any other reader. A target
// with more than one name (a hard link in another folder) stays one file: its old bytes go whole
// under its backup name first (a copy, <target>.~vlc until complete), then its new bytes into the
// file itself. A target name that is a symbolic link is written where the link leads, and the link
// stays; one that leads nowhere (a dangling link, a loop) is refused with a message that names it.
// A failure inside the program rolls back at once and raises the error.
//
// A start, each opening of a theme and each later save settle a save that a crash cut off by what
// the bytes of its files are, never by what the file system numbers them, and only while no run is
// saving that set: back, forward, back around another program's file, leave and tell, or wait and
// tell (decideSettle, judge.h). The program never writes over another's bytes, and removes only
// files whose bytes are the save's. Files that a settle left beside the targets are the user's: a
// save of that set is refused while they lie there, naming them all.
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

#include "editing/save/wait.h"
#include "platform/vb/error.h"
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

// What the user agreed a save may write over (save/agreed.h): every door hands it to the save.
struct Agreed;

// The three files of a shapefile base: <from>.shp, .shx, .dbf over <to>.shp, .shx, .dbf.
std::vector<ReplaceFile> shapefileTriple(const QString& fromBase, const QString& toBase);

// Which way a settle of a cut-off replace went (decideSettle, save/judge.h).
enum class SettleWay { Back, Forward, BackAroundAnother, LeaveAndTell, WaitAndTell };

// A replace that a recovery found: which way it went, the files it names, and
//   - changed: files another program wrote since (they stay as that program left them);
//   - restored: files given their old bytes again around them;
//   - whose: for a set left as it is, each target with whose bytes it holds;
//   - kept: files left beside the targets, each with what it holds (old bytes kept, new bytes);
//   - foreign: files under the save's names whose bytes are not the save's: they stay;
//   - cause: why a waiting replace could not be settled now (the system's cause, a folder away, or
//     none of its files found);
//   - readable: false for a journal that could not be read (set aside, nothing settled);
//   - saving: another run holds the set, saving it now (a wait: nothing of it was touched);
//   - blocked: no save of the set was found, but its lock file's name holds no plain file, which no
//     run can hold the set by: cause names it and says what to do (a wait: told alone).
struct SettledSave {
    SettleWay way = SettleWay::Back;
    QString journal;
    QStringList targets, changed, restored, whose, kept, foreign;
    QString cause;
    bool readable = true;
    bool saving = false;
    bool blocked = false;
    bool settled() const { return readable && way != SettleWay::WaitAndTell; }
};

// What the user is told of a replace a recovery found: which files, and which way, or which files
// another program wrote and where the old ones are, or which file holds whose bytes, or why it waits.
QString settledText(const SettledSave& save);

// recoverAll (save/settle.h), and what it found, in the order found: every replace settled, and every
// one that waits; with `opening` (a file of a set), the record beside that set too. A set another run
// holds, with or without a record beside it (a save running), is waited for (`wait`), and else told,
// untouched.
std::vector<SettledSave> settleAll(vb::Io& io, const QString& journal, const QString& opening = {},
                                   SaveWait wait = kSaveWait);

// Tells the user of each save found (settledText): in a box of its own, or, inside a TellTogether,
// all in one box once the outermost ends.
void tellSettled(AppContext& cx, const std::vector<SettledSave>& saves);

// While one lives, the saves a command finds are told together, once (a project's open, which
// opens each of its themes).
class TellTogether {
public:
    explicit TellTogether(AppContext& cx);
    ~TellTogether();
    TellTogether(const TellTogether&) = delete;
    TellTogether& operator=(const TellTogether&) = delete;

private:
    AppContext& cx_;
};

// settleAll on the program folder's journal: at start (opening empty), and before a theme's files
// are opened (opening: the theme's .shp, whose set's record beside it is settled too), so that the leftovers of a replace that a medium not
// mounted, or a folder not writable, at start kept waiting are settled once the files can be
// written again. Each replace settled is told (settledText): the user who answered はい to a save that
// a kill or a crash cut off learns whether the files hold it. A replace that waits is told at start,
// and at the opening of a theme of its files, once a command (AppContext::waitsTold). Whether a
// replace was settled (true as a whole), and whether another run is saving the opened files now,
// after a short wait (AppContext::saveWait): told, and nothing of them may be read.
struct Pending {
    bool settled = false, saving = false;
    explicit operator bool() const { return settled; }
};
Pending recoverPending(AppContext& cx, const QString& opening = {});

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
// `agreed`: what the user agreed the save may write over (Agreed). Once the set is held, where none
// of the files expected is found at the write (a medium pulled while a question was up leaves an
// empty mount point), or a new theme's folder lies on another device, the save is refused
// (PathNotFound, awayText) and nothing is written; where a file is not the version agreed to (another
// run's save that this one waited for, another program's write), it raises WrittenSince and nothing
// is written. A set that another run is saving is waited for (`wait`), and else refused, saying so.
std::vector<SettledSave> replaceFiles(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files,
                                      const QStringList& lookIn, const Agreed& agreed, SaveWait wait = kSaveWait);

// The base of a file name chosen in a save dialog: the name less its extension when it ends with
// `ext` (".shp", ".dbf"; compared without regard to case), else the whole name.
QString chosenBase(const QString& chosen, const QString& ext);

}  // namespace editing
