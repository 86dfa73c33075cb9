#pragma once
// Settling a save that a crash or a kill cut off, the way decideSettle (judge.h) gives from what
// each of its files holds now (judge.h), under the set's hold (record.h): back where every old file
// is there, forward once the new files were all in place or every new file is whole and an old one
// is gone, back around a file another program wrote since, leave and tell where neither set is
// whole, or wait and tell where a file cannot be read or written now, where the set cannot be held,
// or where another run holds it (a save running: nothing of it is touched). Each step leaves each
// file whole (or a file written in place partly written with its old bytes kept, as the save itself
// does); only a file whose bytes are the save's (its new or old bytes, whole or their first part)
// goes, any other under one of its names is the user's, stays, and is named. The folders of the
// files changed are synced before the records go; a record that cannot go is a wait, with its cause.
#include <QString>
#include <chrono>
#include <optional>

#include "editing/endedit.h"
#include "editing/save/judge.h"
#include "editing/save/record.h"
#include "platform/vb/error.h"

namespace editing {

// Finishes or undoes a replace that a crash cut off, as the bytes of its files and its journal's
// stage decide (endedit.h); removes the journal, and any temporary file of a journal whose writing was
// cut off. True when there was a journal and it was settled; a journal that cannot be read, or that
// waits (a file unreadable, a folder away or not writable now), stays where it is and gives false.
bool recoverReplace(vb::Io& io, const QString& journal);

// recoverReplace on the journal and on every journal set aside beside it. True when one was settled.
bool recoverAll(vb::Io& io, const QString& journal);

}  // namespace editing

namespace editing::save {

// Each step of a settle, in turn; the first that fails gives the cause, and the journal stays for a
// later start, which judges the files again by their bytes (every step leaves each file whole,
// or a file written in place partly written with its old bytes kept, as the replace itself does).
// Only a file whose bytes are the replace's goes: any other under one of its names is not the
// replace's, and stays, named (left).
class Steps {
public:
    explicit Steps(vb::Io& io) : io_(io) {}
    bool remove(const QString& path) { return !isFile(io_, path) || check(io_.remove(path)); }
    bool rename(const QString& from, const QString& to) { return check(io_.rename(from, to)); }
    bool copy(const QString& from, const QString& to) {
        try {
            copyThrough(io_, from, to);
            return true;
        } catch (const vb::Error& e) {
            if (!failed_) cause_ = e.Description();
            failed_ = true;
            return false;
        }
    }
    // The file goes where its bytes are the replace's; else it stays, named.
    bool leave(const QString& path, bool ours) {
        if (ours) return remove(path);
        if (present(io_, path) && !left.contains(path)) left << path;
        return true;
    }
    // What is left of the replace beside a target: its new file (whole, or its first part), the copy
    // of an in-place file's old bytes cut off, and its backup (old bytes) unless kept.
    bool removeLeftovers(const Entry& e, const SaveFileState& s, bool backup = true) {
        bool done = leave(e.newPath(), isNew(s, s.fresh) || s.fresh == Holds::PartNew);
        done = leave(e.copying(), s.copy == Holds::PartOld) && done;
        return (!backup || leave(e.backup(), isOld(s, s.backup) || s.backup == Holds::PartOld)) && done;
    }
    bool failed() const { return failed_; }
    const QString& cause() const { return cause_; }
    QStringList left;

private:
    bool check(bool ok) {
        if (!ok && !failed_) cause_ = vb::osCauseText(errno ? errno : EIO);
        failed_ = failed_ || !ok;
        return ok;
    }

    vb::Io& io_;
    bool failed_ = false;
    QString cause_;
};

// Settles the files of the record, held by the caller, the way decideSettle gives (or, with `only`,
// that way or none: the roll-back of a failed save). `recordBeside`: the record beside the set lies
// there (the medium is there). The record itself is left for the caller.
SettledSave settleEntries(vb::Io& io, const Record& record, bool recordBeside,
                          std::optional<SettleWay> only = std::nullopt);

// Settles the program's journal at `journal` (or one set aside beside it) and, where it is the same
// save's and further, the record beside its set; a record of another save beside the set is settled
// first, into `others`. `heldSet`: the record beside a set that the caller holds already (its own
// save's). What it found of the journal's own save; nothing where there is no journal of the
// program's there.
std::optional<SettledSave> settleJournal(vb::Io& io, const QString& journal, const SaveWait& wait,
                                         std::vector<SettledSave>& others, const QString& heldSet = {});

// Settles the record lying beside a set (record.h), whichever run wrote it and wherever the medium
// was mounted then; the program's journals of the same save (beside `journal`) go with it. Where
// no record lies there, a hold's lock file that a run killed left beside the set goes. What it found
// goes into `found`.
void settleBeside(vb::Io& io, const QString& record, const QString& journal, const SaveWait& wait,
                  std::vector<SettledSave>& found, const QString& heldSet = {});

// Makes the entries of each folder of the files last.
void syncFolders(vb::Io& io, const std::vector<Entry>& entries);

}  // namespace editing::save
