#pragma once
// What a run can see of a set, and what a crash left, judged by the bytes of each file against those
// its record holds: each target, its new file beside it (<target>.~vln), its backup (<target>.~vlb)
// and the copy of an in-place file's old bytes (<target>.~vlc) holds the save's new bytes (whole, or
// their first part), its old bytes (whole, or their first part: a copy back cut off), another
// program's bytes, nothing, or cannot be read now. Only a file of the size of the old or the new
// bytes is read, and only under the save's own names. decideSettle (below) takes the states.
#include <QString>

#include "editing/endedit.h"
#include "editing/save/record.h"

namespace editing {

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
SettleWay decideSettle(SaveStage stage, const std::vector<SaveFileState>& files, bool recordBeside = false);

// Empty when every file can be reached now; else what the user is told: the files, and why (their
// folder not there, a read or permission error, or, for a set expected there (setExpected), none of
// its files in their folder).
QString outOfReachText(vb::Io& io, const QStringList& files, bool setExpected);

}  // namespace editing

namespace editing::save {

// Why a file's folder cannot be reached now, or empty where it can.
QString folderCause(vb::Io& io, const QString& path);
// A set none of whose files is found: out of reach, not gone.
extern const QString kAwayText;

// What lies under a name, by its bytes against the entry's old and new ones: only a file of the size
// of one of them is read. Beside the target (`beside`: its new file's name), a file shorter than the
// new bytes that is their first whole chunks (or empty) is the new file cut off while it was written.
Holds holdsAt(vb::Io& io, const QString& path, const Entry& e, QString& cause, bool beside = false);

// What each file of the save holds now, and why one cannot be read (cause).
SaveFileState stateOf(vb::Io& io, const Entry& e, SaveStage stage, QString& cause);

// The old and the new bytes of a file are one where the save did not change it (a table left as it
// was): a file holding them is both.
bool isOld(const SaveFileState& s, Holds h);
bool isNew(const SaveFileState& s, Holds h);
// Another program's bytes at the target.
bool another(const SaveFileState& s);

// Something lies under the name (a file, a folder, a link that leads nowhere).
bool present(vb::Io& io, const QString& path);
bool isFile(vb::Io& io, const QString& path);

}  // namespace editing::save
