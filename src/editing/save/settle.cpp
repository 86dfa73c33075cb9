#include "editing/save/settle.h"

#include <cerrno>

#include "platform/vb/paths.h"

namespace editing::save {

namespace {

// The way back for one file: its old bytes in place (its backup renamed over it, or for a file
// written in place copied into it; a file new at the target goes), then what is left beside it.
void putOld(Steps& steps, const Entry& e, const SaveFileState& s) {
    if (!e.existed) {
        if (isNew(s, s.target) && !steps.remove(e.target)) return;
    } else if (!isOld(s, s.target)) {
        if (!(e.inPlace ? steps.copy(e.backup(), e.target) : steps.rename(e.backup(), e.target))) return;
    }
    steps.removeLeftovers(e, s);
}

// The way forward for one file: its new bytes in place where the target holds its old ones, nothing,
// or (a file written in place) part of the new ones; then what is left beside it. Once committed,
// the new bytes were all in place: a target that holds other bytes now was written since, and stays.
void putNew(Steps& steps, const Entry& e, const SaveFileState& s, SaveStage stage) {
    if (stage != SaveStage::Commit && !isNew(s, s.target)) {
        if (!(e.inPlace ? steps.copy(e.newPath(), e.target) : steps.rename(e.newPath(), e.target))) return;
    }
    steps.removeLeftovers(e, s);
}

// Whose bytes a file holds, as the user is told.
QString whoseText(Holds h) {
    switch (h) {
    case Holds::PartNew: return QStringLiteral("途中まで書き込まれた保存のファイル");
    case Holds::PartOld: return QStringLiteral("途中まで書き込まれた保存前のファイル");
    case Holds::Old: return QStringLiteral("保存前のファイル");
    case Holds::New: return QStringLiteral("途中で止まった保存のファイル");
    case Holds::Another: return QStringLiteral("別のプログラムが書き換えたファイル");
    case Holds::Unreadable: return QStringLiteral("読めないファイル");
    case Holds::Nothing: break;
    }
    return QStringLiteral("ファイルがありません");
}

// Every program's journal (the journal and those set aside beside it) of the save `id`.
QStringList journalsOf(vb::Io& io, const QString& journal, const QByteArray& id) {
    QStringList out;
    if (id.isEmpty() || journal.isEmpty()) return out;
    for (const QString& j : QStringList{io.resolve(journal)} + asideJournals(io, journal))
        if (const std::optional<Record> read = readRecord(io, j, false); read && read->id == id) out << j;
    return out;
}

// A record of the program's that cannot be read: set aside under a free name nothing reads again,
// and told where it lies, so the user can look at the files of the save it records.
SettledSave unreadable(vb::Io& io, const QString& path) {
    SettledSave save;
    save.way = SettleWay::WaitAndTell;
    save.readable = false;
    save.journal = setAside(io, path, false);
    return save;
}

// A save that waits, with its cause; `saving`: another run holds its set.
SettledSave waiting(const QStringList& targets, const QString& journal, const QString& cause, bool saving = false) {
    SettledSave save;
    save.way = SettleWay::WaitAndTell;
    save.targets = targets;
    save.journal = journal;
    save.cause = cause;
    save.saving = saving;
    return save;
}

QStringList targetsOf(const Record& r) {
    QStringList out;
    for (const Entry& e : r.entries) out << e.target;
    return out;
}

// Whether two paths name one record (the record a caller holds the set of already).
bool sameRecord(const QString& a, const QString& b) { return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// The settle of a record, ended: where it settled, its records go, a record that cannot go making it a
// wait, with the system's cause, for a later run to settle again. The record beside the set goes under
// the hold; the hold is let go (its lock file with it), and then the program's journals go: a kill on
// the way leaves a journal for the next start, never a lock file that no record names.
void dropOrWait(vb::Io& io, SettledSave& save, const QStringList& beside, const QStringList& journals, SetHold* hold) {
    if (!save.settled()) return;
    QString cause = dropRecords(io, beside);
    if (cause.isEmpty()) {
        if (hold) hold->release();
        cause = dropRecords(io, journals);
    }
    if (!cause.isEmpty()) {
        const QStringList targets = save.targets;
        save = waiting(targets, save.journal, cause);
    }
}

// The record beside a set, whose set the caller holds: settled, or set aside where it cannot be read.
void settleHeld(vb::Io& io, const QString& path, const QString& journal, std::vector<SettledSave>& found,
                SetHold* hold = nullptr) {
    removeTemporaries(io, path);
    const std::optional<Record> r = readRecord(io, path, true);
    if (!r) {
        found.push_back(unreadable(io, path));
        return;
    }
    SettledSave save = settleEntries(io, *r, true);
    save.journal = path;
    dropOrWait(io, save, {path}, journalsOf(io, journal, r->id), hold);
    found.push_back(save);
}

}  // namespace

SettledSave settleEntries(vb::Io& io, const Record& record, bool recordBeside, std::optional<SettleWay> only) {
    const std::vector<Entry>& entries = record.entries;
    const SaveStage stage = record.stage;
    // A copy of an in-place file's old bytes made whole, where the save was cut off before it took
    // the backup's name: it takes it now, as the save would have, so that the old bytes are kept
    // as a backup is.
    if (stage != SaveStage::Begin && only != SettleWay::WaitAndTell)
        for (const Entry& e : entries) {
            QString ignored;
            if (e.inPlace && !present(io, e.backup()) && holdsAt(io, e.copying(), e, ignored) == Holds::Old &&
                !io.stat(e.copying()).link && io.rename(e.copying(), e.backup()))
                io.syncFolder(vb::folderOf(e.target));
        }
    std::vector<SaveFileState> states;
    SettledSave save;
    QString cause;
    for (const Entry& e : entries) {
        states.push_back(stateOf(io, e, stage, cause));
        save.targets << e.target;
    }
    save.way = decideSettle(stage, states, recordBeside);
    if (save.way == SettleWay::WaitAndTell) save.cause = cause.isEmpty() ? kAwayText : cause;
    if (only && save.way != *only) save.way = SettleWay::WaitAndTell;
    if (save.way == SettleWay::WaitAndTell) return save;
    Steps steps(io);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const SaveFileState& s = states[i];
        switch (save.way) {
        case SettleWay::Back:
        case SettleWay::BackAroundAnother:
            if (another(s)) {
                // Another program's file stays as it is; the old bytes kept beside it stay too,
                // unless they are a second name of that file itself.
                save.changed << e.target;
                steps.removeLeftovers(e, s, false);
                if (stage != SaveStage::Begin && io.stat(e.backup()).sameFileAs(io.stat(e.target))) steps.remove(e.backup());
                else if (isOld(s, s.backup)) save.kept << e.backup();
                else steps.leave(e.backup(), s.backup == Holds::PartOld);
                break;
            }
            // Before the new files were complete no target was touched: only they go.
            if (stage == SaveStage::Begin) steps.removeLeftovers(e, s);
            else putOld(steps, e, s);
            if (save.way == SettleWay::BackAroundAnother) save.restored << e.target;
            break;
        case SettleWay::Forward: putNew(steps, e, s, stage); break;
        case SettleWay::LeaveAndTell:
            // Nothing is moved; only the copy of an in-place file's old bytes cut off, which holds
            // nothing whole, goes.
            steps.leave(e.copying(), s.copy == Holds::PartOld);
            save.whose << vb::displayPath(e.target) + u'：' + whoseText(s.target);
            for (const auto& [path, holds] : {std::pair{e.newPath(), s.fresh}, std::pair{e.backup(), s.backup}})
                if (isFile(io, path)) save.kept << vb::displayPath(path) + u'（' + whoseText(holds) + u'）';
            break;
        case SettleWay::WaitAndTell: break;
        }
    }
    if (steps.failed()) return waiting(save.targets, {}, steps.cause());
    save.foreign = steps.left;
    syncFolders(io, entries);
    return save;
}

std::optional<SettledSave> settleJournal(vb::Io& io, const QString& journal, const SaveWait& wait,
                                         std::vector<SettledSave>& others, const QString& heldSet) {
    removeTemporaries(io, journal);
    const QString path = io.resolve(journal);
    if (!ownRecord(io, path)) return std::nullopt;
    std::optional<Record> j = readRecord(io, path, false);
    if (!j) return unreadable(io, path);
    const QString record = io.resolve(j->setRecord());
    // Nothing of the set in a folder that is there (a medium away leaves its mount point empty), or
    // its folder not there: the set is out of reach, and waits; it is not held, which would make a
    // lock file under an empty mount point.
    const bool reached = folderCause(io, record).isEmpty() &&
                         (present(io, record) || std::any_of(j->entries.begin(), j->entries.end(), [&](const Entry& e) {
                              return present(io, e.target) || present(io, e.newPath()) || present(io, e.backup()) ||
                                     present(io, e.copying());
                          }));
    SetHold hold;
    if (reached && !sameRecord(record, heldSet)) {
        hold = SetHold::take(io, record, wait);
        if (hold.outcome() == SetHold::Outcome::Saving) return waiting(targetsOf(*j), path, {}, true);
    }
    const bool mayAct = reached && (sameRecord(record, heldSet) || hold.held());
    bool beside = false;
    QStringList records;
    if (mayAct) {
        removeTemporaries(io, record);
        // Beside the set, the record of this save (which may have come further), or of another save
        // of the set that a run cut off since: that one is settled first.
        if (ownRecord(io, record)) {
            const std::optional<Record> r = readRecord(io, record, true);
            if (r && r->id == j->id && !j->id.isEmpty()) {
                beside = true;
                records << record;
                if (r->stage > j->stage) j->entries = r->entries, j->stage = r->stage;
            } else {
                settleHeld(io, record, {}, others);
            }
        }
    }
    SettledSave save = settleEntries(io, *j, beside, mayAct ? std::nullopt : std::optional(SettleWay::WaitAndTell));
    if (!mayAct && save.cause.isEmpty()) save.cause = hold.cause().isEmpty() ? kAwayText : hold.cause();
    save.journal = path;
    dropOrWait(io, save, records, {path}, &hold);
    return save;
}

void settleBeside(vb::Io& io, const QString& record, const QString& journal, const SaveWait& wait,
                  std::vector<SettledSave>& found, const QString& heldSet) {
    const QString path = io.resolve(record);
    const bool mine = sameRecord(path, heldSet);
    // Neither a record nor a hold's lock file beside the set: no save of it runs or ran here. The set
    // is free, and a later command waits for a save of it again.
    if (!mine && !ownRecord(io, path) && !present(io, holdFileOf(path))) {
        wait.found(waitKey(io, path), false);
        return;
    }
    SetHold hold;
    if (!mine) {
        // A set another run holds is a save running, whether or not its record lies beside it yet.
        hold = SetHold::take(io, path, wait);
        if (hold.outcome() == SetHold::Outcome::Saving) {
            found.push_back(waiting({}, path, {}, true));
            return;
        }
    }
    // Whether a record lies beside the set, now that no other run is saving it.
    const bool recorded = ownRecord(io, path);
    if (!mine && !hold.held()) {
        if (recorded) {
            // Read, judged and told; nothing acted on where the set cannot be held.
            const std::optional<Record> r = readRecord(io, path, true);
            SettledSave save = r ? settleEntries(io, *r, true, SettleWay::WaitAndTell) : waiting({}, path, {});
            if (save.cause.isEmpty()) save.cause = hold.cause();
            save.journal = path;
            found.push_back(save);
        } else if (hold.notAFile()) {
            // Anything but a plain file under the lock file's name stays, and is told.
            found.push_back(waiting({}, path, hold.cause()));
            found.back().blocked = true;
        }
        return;
    }
    // A hold's lock file that a run killed after its record went goes with the hold let go.
    if (recorded) settleHeld(io, path, journal, found, mine ? nullptr : &hold);
}

void syncFolders(vb::Io& io, const std::vector<Entry>& entries) {
    QStringList folders;
    for (const Entry& e : entries)
        if (!folders.contains(vb::folderOf(e.target))) folders << vb::folderOf(e.target);
    for (const QString& f : folders) io.syncFolder(f);
}

}  // namespace editing::save

