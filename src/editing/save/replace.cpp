// A save of a set of files (replaceFiles, endedit.h): the new files copied beside their targets, the
// swap, and the records of each stage, under the set's hold for its whole time. A save starts only
// where no earlier save of its files waits, where no file an earlier settle left lies beside them,
// where another run is not saving them (after a short wait), and where the files of a theme that
// had files are within reach at the write itself, after every question the user was asked.
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

#include "editing/endedit.h"
#include "editing/linkedsets.h"
#include "editing/save/agreed.h"
#include "editing/save/judge.h"
#include "editing/save/record.h"
#include "editing/save/settle.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing {

using namespace save;

namespace {

// Files that an earlier settle left beside the targets and told the user of, and that no journal
// names any more: old bytes kept beside a file another program wrote since (<target>.~vlb), new
// bytes that could not be put in place (<target>.~vln), the first part of a copy (<target>.~vlc), or
// files of the user's under those names; and a file of the user's under the name of the set's record.
// They are the user's now: a replace neither writes over nor removes them, and does not start while
// they lie there, naming them all; a backup that is a second name of the target itself goes
// (nothing is lost).
void refuseKept(vb::Io& io, const std::vector<Entry>& entries, const QString& record) {
    QStringList old, fresh;
    for (const Entry& e : entries) {
        const vb::Io::Stat b = io.stat(e.backup());
        if (b.kind != vb::Io::Kind::None || b.link) {
            if (!(!b.link && b.sameFileAs(io.stat(e.target)) && io.remove(e.backup()))) old << vb::displayPath(e.backup());
        }
        for (const QString& path : {e.newPath(), e.copying()})
            if (present(io, path)) fresh << vb::displayPath(path);
    }
    if (present(io, record)) fresh << vb::displayPath(record);
    if (old.isEmpty() && fresh.isEmpty()) return;
    QStringList lines;
    if (!old.isEmpty()) lines << QStringLiteral("前回の保存の前のファイルが残っています：") << old;
    if (!fresh.isEmpty()) lines << QStringLiteral("前回の保存のファイルが残っています：") << fresh;
    lines << QStringLiteral("別の名前に移すか削除してから保存してください");
    vb::raise(vb::err::PathFileAccess, lines.join(u'\n'));
}

// A save waiting (set aside, or its record beside the set), not settled yet, that names one of the
// targets: the save does not start, and says why. Those settled on the way are found. The caller
// holds the set of `record`; `own` is its own journal.
void refuseUnfinished(vb::Io& io, const QString& journal, const QString& own, const std::vector<Entry>& entries,
                      const QString& record, std::vector<SettledSave>& found) {
    const auto names = [&](const SettledSave& s) {
        return std::any_of(s.targets.begin(), s.targets.end(), [&](const QString& t) {
            return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return vb::sameFile(t, e.target, io); });
        });
    };
    for (const QString& pending : asideJournals(io, journal)) {
        if (pending == own) continue;
        std::vector<SettledSave> others;
        const std::optional<SettledSave> save = settleJournal(io, pending, std::chrono::milliseconds(0), others, record);
        found.insert(found.end(), others.begin(), others.end());
        if (!save) continue;
        if (save->settled() || !save->readable) found.push_back(*save);
        else if (names(*save)) vb::raise(vb::err::PathFileAccess, settledText(*save));
    }
    std::vector<SettledSave> beside;
    settleBeside(io, record, journal, std::chrono::milliseconds(0), beside, record);
    for (const SettledSave& save : beside) {
        if (save.readable && !save.settled()) vb::raise(vb::err::PathFileAccess, settledText(save));
        found.push_back(save);
    }
}

QByteArray newId() {
    QByteArray id(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(id.data()), 4);
    return id.toHex();
}

// The old file under its backup name as well: a second name of the same file where the file
// system has them (FAT and most network shares have none), else a copy of it.
void keepBackup(vb::Io& io, const Entry& e) {
    errno = 0;
    if (io.link(e.target, e.backup())) return;
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS)
        raiseWrite(error);
    copyThrough(io, e.target, e.backup());
}

// A file of more than one name takes the new bytes into itself, so that each of its names leads to
// the save, as a save through a symbolic link leaves the link a link. Its old bytes first go whole
// under its backup name (copied under a name of their own and renamed once complete), from where a
// roll-back copies them back into it. A file that cannot be written is refused before anything is
// copied: it was never touched.
void writeInPlace(vb::Io& io, const Entry& e) {
    errno = 0;
    if (!io.open(e.target, "rb+")) raiseWrite(errno);
    copyThrough(io, e.target, e.copying());
    errno = 0;
    if (!io.rename(e.copying(), e.backup())) raiseWrite(errno);
    copyThrough(io, e.newPath(), e.target);
}

// A journal is the program's by what it is: a file (not a symbolic link) that begins with the
// journal's mark. Any other file under a journal's name is the user's, and is never read as a
// journal, written over or removed, whatever the list of the program's files holds.

// The program's journal of the save, under `own` (journalFor), its folder synced.
void writeJournal(vb::Io& io, const QString& own, const Record& j) {
    vb::writeOwnFileAtomic(own, j.text(false), io);
    io.syncFolder(vb::folderOf(own));
}

QStringList targetsOf(const std::vector<Entry>& entries) {
    QStringList targets;
    for (const Entry& e : entries) targets << e.target;
    return targets;
}

// A target that cannot be reached now (its folder away, a read or permission error), a set that
// had files none of which is found, or a new theme's folder on another device (a medium pulled
// leaves its mount point an empty folder), is never taken for files new at their place: nothing
// is written.
void refuseAway(vb::Io& io, const std::vector<Entry>& entries, const Agreed& agreed) {
    if (const QString away = outOfReachText(io, targetsOf(entries), false); !away.isEmpty())
        vb::raise(vb::err::PathNotFound, away);
    if (const QString away = awayText(io, agreed); !away.isEmpty()) vb::raise(vb::err::PathNotFound, away);
}

// What each old file's bytes are, so that a settle after a crash knows them on any mount (and each
// new file's, read once from its source, sources[i]); the versions the targets were read in.
std::vector<vb::Io::Stat::Version> measure(vb::Io& io, std::vector<Entry>& entries,
                                           const std::vector<QString>& sources) {
    std::vector<vb::Io::Stat::Version> measured;
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        const vb::Io::Stat st = io.stat(e.target);
        if (st.kind == vb::Io::Kind::Folder) raiseWrite(EISDIR);
        if (st.kind != vb::Io::Kind::None && st.kind != vb::Io::Kind::File) vb::raise(vb::err::PathFileAccess);
        e.existed = st.kind == vb::Io::Kind::File;
        measured.push_back(st.version);
        errno = 0;
        if (!e.fresh.known()) {
            const std::optional<Bytes> fresh = bytesOf(io, sources[i]);
            if (!fresh) vb::raise(vb::err::PathFileAccess, vb::osCauseText(errno ? errno : EIO));
            e.fresh = *fresh;
        }
        e.inPlace = e.existed && st.names > 1;
        e.old = Bytes{};
        if (!e.existed) continue;
        errno = 0;
        const std::optional<Bytes> old = bytesOf(io, e.target);
        if (!old) raiseWrite(errno ? errno : EIO);
        e.old = *old;
    }
    return measured;
}

// The checks a save makes once it holds its set (the set of `record`), before it writes anything;
// each refuses by raising, the set as it was:
//   - refuseAway: the files reached once more (the medium may have gone while a question was up);
//   - refuseSplitSets (linkedsets.h): a file of more than one name, another of which is a file of a
//     set not saved whole;
//   - refuseUnfinished: files of an earlier save that is not settled yet (backups and all); the saves
//     settled on the way go into `found`;
//   - refuseKept: files an earlier settle left beside the targets;
//   - the versions agreed: a file that is not the version the user agreed to (another run saved it
//     while this one waited for it, another program wrote it since the user was asked) raises
//     WrittenSince, to be asked of again;
//   - the measure again: files another run saved while this one waited, or that a settle on the way
//     put back, are measured again (the record's entries, and `measured`), and the program's journal
//     `own` is written again.
void checkHeld(vb::Io& io, const QString& journal, const QString& own, const QString& record,
               const std::vector<ReplaceFile>& files, const QStringList& lookIn, const Agreed& agreed, Record& j,
               const std::vector<QString>& sources, std::vector<vb::Io::Stat::Version>& measured,
               std::vector<SettledSave>& found) {
    std::vector<Entry>& entries = j.entries;
    refuseAway(io, entries, agreed);
    refuseSplitSets(io, files, lookIn);
    const size_t before = found.size();
    refuseUnfinished(io, journal, own, entries, record, found);
    refuseKept(io, entries, record);
    if (const QStringList changed = agreed.changedIn(agreed.now(io)); !changed.isEmpty())
        throw WrittenSince(changed, {});
    bool moved = found.size() != before;
    for (size_t i = 0; i < entries.size() && !moved; ++i) {
        const vb::Io::Stat::Version now = io.stat(entries[i].target).version;
        moved = !now.same(measured[i]) && (now.known() || measured[i].known());
    }
    if (moved) {
        measured = measure(io, entries, sources);
        writeJournal(io, own, j);
    }
}

// The save itself, once no record stands in its way.
void replaceSet(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files, const QStringList& lookIn,
                const Agreed& agreed, const SaveWait& wait, std::vector<SettledSave>& found) {
    // Every source whole before any target is touched: a missing or empty working file never
    // replaces a good one.
    std::vector<QString> sources;
    for (const ReplaceFile& f : files) {
        const QString s = io.resolve(f.source);
        const vb::Io::Stat st = io.stat(s);
        if (st.kind != vb::Io::Kind::File || st.size < 1) raiseMissing();
        sources.push_back(s);
    }
    Record j;
    for (const ReplaceFile& f : files) {
        Entry e;
        // The user's file: through a symbolic link under its name to the file it leads to, and the
        // link stays a link.
        e.target = vb::saveTarget(f.target, io);
        j.entries.push_back(e);
    }
    std::vector<Entry>& entries = j.entries;
    refuseAway(io, entries, agreed);
    std::vector<vb::Io::Stat::Version> measured = measure(io, entries, sources);

    // The record of the save lies beside the set, so that any run that reaches the set settles it,
    // and in the program folder, so that the next start knows of it while the set is out of reach.
    // Each is written, and its folder synced, before the save goes on to the next stage. The
    // program's journal comes first, before the set is held: from then on a start knows of all the
    // save may leave beside the set (the hold's lock file and the record's temporary file included);
    // the record beside the set comes first after that, so that it is always the further of the two.
    // A save whose files lie in several folders (links under the chosen names leading apart) keeps
    // its record in the program folder alone: a record beside a set names that set's files only.
    const QString record = recordOf(entries.front().target);
    j.id = newId();
    const bool beside = j.speaksBeside(io);
    if (beside) j.record = record;
    const QString own = journalFor(io, journal);
    const auto writeOwn = [&] { writeJournal(io, own, j); };
    writeOwn();
    SetHold hold;
    try {
        // The set is this save's for its whole time; another run's save of it is waited for, a
        // short time, and else told.
        hold = SetHold::take(io, record, wait);
        if (hold.outcome() == SetHold::Outcome::Saving)
            vb::raise(vb::err::PathFileAccess, heldText(targetsOf(entries), record));
        if (!hold.held()) hold.raiseFailure();
        checkHeld(io, journal, own, record, files, lookIn, agreed, j, sources, measured, found);
    } catch (const vb::Error&) {
        // Nothing of the set was touched: the journal goes, after the hold and its lock file.
        hold.release();
        dropRecords(io, {own});
        throw;
    }
    // The stage the record beside the set holds: from its commit on, the save is made.
    SaveStage reached = SaveStage::Begin;
    const auto writeStage = [&](SaveStage stage) {
        j.stage = stage;
        if (!beside) writeOwn();
        if (beside) {
            vb::writeOwnFileAtomic(record, j.text(true), io);
            io.syncFolder(vb::folderOf(record));
        }
        reached = stage;
        if (stage == SaveStage::Begin || !beside) return;
        try {
            writeOwn();
        } catch (const vb::Error&) {
            // Once committed beside the set, the save stands whatever the program's journal says:
            // any settle reads the record beside the set as the further one.
            if (stage != SaveStage::Commit) throw;
        }
    };
    try {
        writeStage(SaveStage::Begin);
        // The working copy is the program's own: its bytes are those read above.
        for (size_t i = 0; i < entries.size(); ++i) copyThrough(io, sources[i], entries[i].newPath());
        syncFolders(io, entries);
        writeStage(SaveStage::Ready);
        // The old file keeps its name until the new one takes it over in one rename: at no moment
        // is a target missing, for this program or any other reader. A file of more than one name
        // takes the new bytes in place instead, once its old ones are kept whole beside it.
        for (const Entry& e : entries) {
            if (e.inPlace) {
                writeInPlace(io, e);
                continue;
            }
            if (e.existed) keepBackup(io, e);
            errno = 0;
            if (!io.rename(e.newPath(), e.target)) raiseWrite(errno);
        }
        syncFolders(io, entries);
        writeStage(SaveStage::Commit);
    } catch (const vb::Error&) {
        // Back at once, as a start would go back; anything else is left to the next start, which
        // tells the user.
        Record at = j;
        at.stage = reached;
        if (settleEntries(io, at, true, SettleWay::Back).settled() && dropRecords(io, {record}).isEmpty()) {
            hold.release();
            dropRecords(io, {own});
        }
        throw;
    }
    // A backup that cannot go now goes at the next start: the committed journal stays for it.
    Steps steps(io);
    for (const Entry& e : entries) {
        for (const QString& path : {e.newPath(), e.copying()}) steps.remove(path);
        steps.remove(e.backup());
    }
    if (steps.failed()) return;
    syncFolders(io, entries);
    // The record beside the set goes under the hold, the hold's lock file with the hold, and then the
    // program's journal: a kill on the way leaves a journal for the next start to settle.
    if (!dropRecords(io, {record}).isEmpty()) return;
    hold.release();
    dropRecords(io, {own});
}

}  // namespace

std::vector<SettledSave> replaceFiles(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files,
                                      const QStringList& lookIn, const Agreed& agreed, SaveWait wait) {
    // A save that an earlier run left half done is settled before a new one starts; one that cannot
    // be settled yet is set aside, and the user learns of it, whatever becomes of this one.
    std::vector<SettledSave> found;
    if (std::optional<SettledSave> earlier = settleJournal(io, journal, wait, found)) {
        if (earlier->readable && !earlier->settled()) earlier->journal = setAside(io, earlier->journal, true);
        found.push_back(*earlier);
    }
    try {
        replaceSet(io, journal, files, lookIn, agreed, wait, found);
    } catch (WrittenSince& e) {
        e.found.insert(e.found.begin(), found.begin(), found.end());
        throw;
    } catch (const vb::Error& e) {
        QString text = e.Description();
        for (const SettledSave& s : found)
            if (!text.contains(settledText(s))) text += u'\n' + settledText(s);
        if (text == e.Description()) throw;
        vb::raise(e.Number(), text);
    }
    return found;
}

}  // namespace editing
