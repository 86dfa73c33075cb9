#include "editing/save/judge.h"

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing::save {

bool isFile(vb::Io& io, const QString& path) { return io.stat(path).kind == vb::Io::Kind::File; }
bool present(vb::Io& io, const QString& path) {
    const vb::Io::Stat st = io.stat(path);
    return st.kind != vb::Io::Kind::None || st.link;
}

QString folderCause(vb::Io& io, const QString& path) {
    const QString folder = vb::folderOf(path);
    const vb::Io::Stat st = io.stat(folder);
    if (st.kind == vb::Io::Kind::Folder) return {};
    if (st.error) return vb::osCauseText(st.error);
    return QStringLiteral("フォルダが見つかりません：%1").arg(vb::displayPath(folder));
}

const QString kAwayText = QStringLiteral("どのファイルも見つかりません（媒体が外されているか、ネットワークの場所がつながっていません）");

// What lies under a name, by its bytes against the entry's old and new ones: only a file of the size
// of one of them is read. Beside the target (`beside`: its new file's name), a file shorter than the
// new bytes that is their first whole chunks (or empty) is the new file cut off while it was written.
Holds holdsAt(vb::Io& io, const QString& path, const Entry& e, QString& cause, bool beside) {
    const vb::Io::Stat st = io.stat(path);
    if (st.error) {
        cause = vb::osCauseText(st.error);
        return Holds::Unreadable;
    }
    if (st.kind == vb::Io::Kind::None) return st.link ? Holds::Another : Holds::Nothing;
    if (st.kind != vb::Io::Kind::File) return Holds::Another;
    const bool maybeOld = e.old.known() && st.size == e.old.size, maybeNew = e.fresh.known() && st.size == e.fresh.size;
    const bool maybePart = beside && e.fresh.known() && st.size < e.fresh.size && st.size % kChunk == 0 &&
                           st.size / kChunk <= e.fresh.chunks.size();
    if (!maybeOld && !maybeNew && !maybePart) return Holds::Another;
    if (maybePart && st.size == 0 && !maybeOld) return Holds::PartNew;
    const std::optional<Bytes> b = bytesOf(io, path, -1, e.wholeDigests);
    if (!b) {
        cause = vb::osCauseText(errno ? errno : EIO);
        return Holds::Unreadable;
    }
    if (maybeOld && *b == e.old) return Holds::Old;
    if (maybeNew && *b == e.fresh) return Holds::New;
    if (maybePart && b->chunks == e.fresh.chunks.mid(0, b->chunks.size())) return Holds::PartNew;
    return Holds::Another;
}

namespace {

// A file the replace was copying old bytes into, cut off, as what it holds by its bytes (`holds`)
// left it: empty (cut off before its first byte: nothing of anyone's is in it), or the first part of
// the old bytes that lie whole at `old` (where they still do).
Holds cutOffCopyOfOld(vb::Io& io, const QString& path, Holds holds, const QString& old, QString& cause) {
    if (holds != Holds::Another) return holds;
    const vb::Io::Stat st = io.stat(path);
    if (st.link || st.kind != vb::Io::Kind::File) return holds;
    if (st.size == 0) return Holds::PartOld;
    if (old.isEmpty()) return holds;
    const std::optional<bool> part = firstPartOf(io, path, old, cause);
    return !part ? Holds::Unreadable : *part ? Holds::PartOld : Holds::Another;
}

}  // namespace

// What each file of the replace holds now, and why one cannot be read (cause). Before its new files
// were complete (Begin) the swap had not begun: a file under a backup's name is no backup of the
// replace's.
SaveFileState stateOf(vb::Io& io, const Entry& e, SaveStage stage, QString& cause) {
    SaveFileState s;
    s.existed = e.existed;
    s.same = e.existed && e.old == e.fresh;
    if (const QString away = folderCause(io, e.target); !away.isEmpty()) {
        cause = away;
        s.target = Holds::Unreadable;
        return s;
    }
    s.target = holdsAt(io, e.target, e, cause);
    s.fresh = holdsAt(io, e.newPath(), e, cause, true);
    if (stage == SaveStage::Begin) {
        s.backup = present(io, e.backup()) ? Holds::Another : Holds::Nothing;
        s.copy = present(io, e.copying()) ? Holds::Another : Holds::Nothing;
        return s;
    }
    // A backup copied (where the file system has no second names) and cut off.
    s.backup = cutOffCopyOfOld(io, e.backup(), holdsAt(io, e.backup(), e, cause),
                               s.target == Holds::Old ? e.target : QString(), cause);
    // A file written in place takes its new bytes (or, going back, its old ones) from the first on:
    // cut off, it holds the first part of them, which lie whole beside it until the replace is over.
    if (e.inPlace && s.target == Holds::Another) {
        for (const auto& [holds, whole, from] :
             {std::tuple{Holds::PartNew, e.newPath(), s.fresh}, std::tuple{Holds::PartOld, e.backup(), s.backup}}) {
            if (from != (holds == Holds::PartNew ? Holds::New : Holds::Old)) continue;
            const std::optional<bool> part = firstPartOf(io, e.target, whole, cause);
            if (!part) {
                s.target = Holds::Unreadable;
                break;
            }
            if (*part) {
                s.target = holds;
                break;
            }
        }
    }
    // The copy of an in-place file's old bytes, whole or cut off, before it was renamed to the backup.
    Holds copy = holdsAt(io, e.copying(), e, cause);
    // Whole, it is the first part of the old bytes kept as the backup; where no backup holds them, it
    // is their only copy, and is kept.
    if (copy == Holds::Old) copy = io.stat(e.copying()).link ? Holds::Another : s.backup == Holds::Old ? Holds::PartOld : Holds::Old;
    s.copy = cutOffCopyOfOld(io, e.copying(), copy,
                             s.target == Holds::Old ? e.target : s.backup == Holds::Old ? e.backup() : QString(), cause);
    return s;
}

bool isOld(const SaveFileState& s, Holds h) { return h == Holds::Old || (s.same && h == Holds::New); }
bool isNew(const SaveFileState& s, Holds h) { return h == Holds::New || (s.same && h == Holds::Old); }
bool another(const SaveFileState& s) { return s.target == Holds::Another; }

namespace {

// The old file is there, in place or kept; a file new at the target has none to be put back.
bool oldThere(const SaveFileState& s) { return !s.existed || isOld(s, s.target) || isOld(s, s.backup); }
// The new file is there whole, in place or beside the target.
bool newThere(const SaveFileState& s) { return isNew(s, s.target) || isNew(s, s.fresh); }
// Nothing of the file is found under any of its names.
bool noneFound(const SaveFileState& s) {
    return s.target == Holds::Nothing && s.fresh == Holds::Nothing && s.backup == Holds::Nothing && s.copy == Holds::Nothing;
}

}  // namespace

}  // namespace editing::save

namespace editing {

using namespace save;

QString outOfReachText(vb::Io& io, const QStringList& files, bool setExpected) {
    QString cause;
    for (const QString& f : files) {
        if (cause.isEmpty()) cause = folderCause(io, f);
        if (const vb::Io::Stat st = io.stat(f); cause.isEmpty() && st.error) cause = vb::osCauseText(st.error);
    }
    if (cause.isEmpty() && setExpected &&
        std::none_of(files.begin(), files.end(), [&](const QString& f) { return present(io, f); }))
        cause = kAwayText;
    if (cause.isEmpty()) return {};
    QStringList lines{QStringLiteral("次のファイルに届きません：")};
    for (const QString& f : files) lines << vb::displayPath(f);
    lines << cause;
    return lines.join(u'\n');
}

SettleWay decideSettle(SaveStage stage, const std::vector<SaveFileState>& files, bool recordBeside) {
    const auto all = [&](auto pred) { return std::all_of(files.begin(), files.end(), pred); };
    const auto any = [&](auto pred) { return std::any_of(files.begin(), files.end(), pred); };
    if (any([](const SaveFileState& s) {
            return s.target == Holds::Unreadable || s.fresh == Holds::Unreadable || s.backup == Holds::Unreadable ||
                   s.copy == Holds::Unreadable;
        }))
        return SettleWay::WaitAndTell;
    // A set none of whose files is found, where its record is not beside them either, is out of
    // reach (a medium away leaves its mount point empty), not gone.
    if (!recordBeside && all(noneFound)) return SettleWay::WaitAndTell;
    // Before its new files were complete the replace touched no target; once they were all in place
    // it was whole, and whatever is not its new bytes now was written since.
    if (stage == SaveStage::Commit) return SettleWay::Forward;
    if (stage == SaveStage::Begin) return any(another) ? SettleWay::BackAroundAnother : SettleWay::Back;
    // Around another program's file, each other file must get its old bytes again.
    if (any(another))
        return all([](const SaveFileState& s) { return another(s) || oldThere(s); }) ? SettleWay::BackAroundAnother
                                                                                     : SettleWay::LeaveAndTell;
    if (all(oldThere)) return SettleWay::Back;
    if (all(newThere)) return SettleWay::Forward;
    return SettleWay::LeaveAndTell;
}

}  // namespace editing
