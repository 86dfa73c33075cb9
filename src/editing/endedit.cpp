#include "editing/endedit.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/appcontext.h"
#include "core/madefiles.h"
#include "core/names.h"
#include "core/programfolder.h"
#include "editing/linkedsets.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

// The journal's mark: its first line. A file under a journal's name (or a journal's temporary name)
// is the program's journal only when it begins so; any other file there is the user's, and is never
// read as a journal, written over or removed.
constexpr char kMark[] = "VelmsLt:ENDEDIT.JNL";
const QString kNewTag = QStringLiteral(".~vln");
const QString kBakTag = QStringLiteral(".~vlb");
const QString kCopyTag = QStringLiteral(".~vlc");

// What a file's bytes are: its size and a digest of its content. The same bytes read the same on any
// mount of the medium and on any machine; a file's inode number is no part of it.
struct Bytes {
    int64_t size = -1;  // -1: no file
    QByteArray digest;  // hexadecimal
    bool known() const { return size >= 0; }
    bool operator==(const Bytes&) const = default;
};

class Digest {
public:
    void add(const char* data, int64_t n) {
        hash_.addData(QByteArrayView(data, n));
        size_ += n;
    }
    Bytes result() const { return {size_, hash_.result().toHex()}; }

private:
    QCryptographicHash hash_{QCryptographicHash::Blake2b_256};
    int64_t size_ = 0;
};

constexpr int64_t kChunk = 1 << 20;

// The bytes of a file as it is now, or of its first `limit` bytes; nothing when it cannot be read.
std::optional<Bytes> bytesOf(vb::Io& io, const QString& path, int64_t limit = -1) {
    auto in = io.open(path, "rb");
    if (!in) return std::nullopt;
    Digest digest;
    std::vector<char> buffer(kChunk);
    for (int64_t left = limit < 0 ? INT64_MAX : limit; left > 0;) {
        const int64_t n = in->read(buffer.data(), std::min(kChunk, left));
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        digest.add(buffer.data(), n);
        left -= n;
    }
    return digest.result();
}

struct Entry {
    QString target;  // resolved
    bool existed = false;
    // A file of more than one name (a hard link in another folder): its bytes are replaced in place,
    // so that every name holds the save (writeInPlace).
    bool inPlace = false;
    // The bytes of the target before the save (an existing one) and of its new file once written
    // beside it.
    Bytes old, fresh;
    QString newPath() const { return target + kNewTag; }
    QString backup() const { return target + kBakTag; }
    QString copying() const { return target + kCopyTag; }  // the backup of an in-place file until complete
};

constexpr const char* kStageWords[] = {"begin", "ready", "commit"};

bool isFile(vb::Io& io, const QString& path) { return io.stat(path).kind == vb::Io::Kind::File; }

QByteArray bytesText(const Bytes& b) {
    return QByteArray::number(b.size) + ' ' + (b.known() ? b.digest : QByteArray("-"));
}

// The journal's text: the mark, the stage, then one line per file ("B", then 0 for a file new at the
// target, 1 for one replaced by a rename, 2 for one written in place; the old file's and the new
// file's size and digest, -1 and "-" for none (yet); the path as its bytes on the disk,
// percent-encoded, so a name of any bytes (and of any line end) comes back the same), and "end".
QByteArray journalText(const std::vector<Entry>& entries, SaveStage stage) {
    QByteArray text = QByteArray(kMark) + '\n' + kStageWords[int(stage)] + '\n';
    for (const Entry& e : entries)
        text += QByteArray("B ") + (e.inPlace ? '2' : e.existed ? '1' : '0') + ' ' + bytesText(e.old) + ' ' +
                bytesText(e.fresh) + ' ' + vb::nativeName(e.target).toPercentEncoding() + '\n';
    text += "end\n";
    return text;
}

struct Journal {
    SaveStage stage = SaveStage::Begin;
    std::vector<Entry> entries;
};

std::optional<Bytes> parseBytes(const QByteArray& size, const QByteArray& digest) {
    bool ok = false;
    const int64_t n = size.toLongLong(&ok);
    if (!ok || n < -1) return std::nullopt;
    if (n == -1) return digest == "-" ? std::optional<Bytes>(Bytes{}) : std::nullopt;
    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    return Bytes{n, digest};
}

// A journal as journalText writes it; nothing for anything else (a journal is written whole or not
// at all, so a partial one is not a journal of ours, nor is one of an earlier format).
std::optional<Journal> parseJournal(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != kMark) return std::nullopt;
    Journal j;
    const auto word = std::find_if(std::begin(kStageWords), std::end(kStageWords),
                                   [&](const char* w) { return lines[1] == w; });
    if (word == std::end(kStageWords)) return std::nullopt;
    j.stage = SaveStage(word - std::begin(kStageWords));
    bool ended = false;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        if (l == "end") {
            ended = true;
            break;
        }
        const QList<QByteArray> fields = l.split(' ');
        if (fields.size() != 7 || fields[0] != "B" || fields[1].size() != 1 || fields[1][0] < '0' || fields[1][0] > '2')
            return std::nullopt;
        Entry e;
        e.existed = fields[1][0] != '0';
        e.inPlace = fields[1][0] == '2';
        const std::optional<Bytes> old = parseBytes(fields[2], fields[3]), fresh = parseBytes(fields[4], fields[5]);
        e.target = vb::fromNativeName(QByteArray::fromPercentEncoding(fields[6]));
        if (!old || !fresh || e.target.isEmpty()) return std::nullopt;
        e.old = *old;
        e.fresh = *fresh;
        j.entries.push_back(e);
    }
    if (!ended) return std::nullopt;
    return j;
}

// Copies source to target byte for byte, through to the device (below); the bytes written.
Bytes copyThrough(vb::Io& io, const QString& source, const QString& target);

// ---- what a crash left: judged by the bytes of each file

// What lies under a name, by its bytes against the entry's old and new ones. Only a file of the size
// of one of them is read.
Holds holdsAt(vb::Io& io, const QString& path, const Entry& e) {
    const vb::Io::Stat st = io.stat(path);
    if (st.kind == vb::Io::Kind::None) return st.link ? Holds::Another : Holds::Nothing;
    if (st.kind != vb::Io::Kind::File) return Holds::Another;
    const bool maybeOld = e.old.known() && st.size == e.old.size, maybeNew = e.fresh.known() && st.size == e.fresh.size;
    if (!maybeOld && !maybeNew) return Holds::Another;
    const std::optional<Bytes> b = bytesOf(io, path);
    if (!b) return Holds::Unreadable;
    if (maybeOld && *b == e.old) return Holds::Old;
    if (maybeNew && *b == e.fresh) return Holds::New;
    return Holds::Another;
}

// A file written in place takes its new bytes from the first on: cut off, it holds the first part
// of its new file, which stays beside it until the replace is over.
Holds partOfNew(vb::Io& io, const Entry& e, Holds fresh) {
    const vb::Io::Stat st = io.stat(e.target);
    if (fresh != Holds::New || st.kind != vb::Io::Kind::File || st.size > e.fresh.size) return Holds::Another;
    const std::optional<Bytes> target = bytesOf(io, e.target), part = bytesOf(io, e.newPath(), st.size);
    if (!target || !part) return Holds::Unreadable;
    return *target == *part ? Holds::PartNew : Holds::Another;
}

// A target whose folder is not there now (a medium not mounted): the replace waits.
bool folderThere(vb::Io& io, const Entry& e) { return io.stat(vb::folderOf(e.target)).kind == vb::Io::Kind::Folder; }

// What each file of the replace holds now. Before its new files were complete (Begin) only what
// lies at the targets counts: nothing else of the replace is whole.
SaveFileState stateOf(vb::Io& io, const Entry& e, SaveStage stage) {
    SaveFileState s;
    s.existed = e.existed;
    s.same = e.existed && e.old == e.fresh;
    if (!folderThere(io, e)) {
        s.target = Holds::Unreadable;
        return s;
    }
    s.target = holdsAt(io, e.target, e);
    if (stage == SaveStage::Begin) return s;
    s.fresh = holdsAt(io, e.newPath(), e);
    s.backup = holdsAt(io, e.backup(), e);
    if (e.inPlace && s.target == Holds::Another) s.target = partOfNew(io, e, s.fresh);
    return s;
}

// The old and the new bytes of a file are one where the save did not change it (a table left as it
// was): a file holding them is both.
bool isOld(const SaveFileState& s, Holds h) { return h == Holds::Old || (s.same && h == Holds::New); }
bool isNew(const SaveFileState& s, Holds h) { return h == Holds::New || (s.same && h == Holds::Old); }
// Another program's bytes at the target.
bool another(const SaveFileState& s) { return s.target == Holds::Another; }
// The save's new bytes at the target, whole or in part.
bool holdsNew(const SaveFileState& s) { return isNew(s, s.target) || s.target == Holds::PartNew; }
// The old file is there, in place or kept; a file new at the target has none to be put back.
bool oldThere(const SaveFileState& s) { return !s.existed || isOld(s, s.target) || isOld(s, s.backup); }
// The new file is there whole, in place or beside the target.
bool newThere(const SaveFileState& s) { return isNew(s, s.target) || isNew(s, s.fresh); }

// A failed write raises with the system's cause as its text (read-only, no permission, disk full,
// ...), which the end of editing tells the user after its message.
[[noreturn]] void raiseWrite(int error) { vb::raiseFileError(error, vb::err::PathFileAccess); }

// A file to copy that is not there (or is empty: nothing of it can be saved).
[[noreturn]] void raiseMissing() { vb::raise(vb::err::FileNotFound, vb::osCauseText(ENOENT)); }

Bytes copyThrough(vb::Io& io, const QString& source, const QString& target) {
    errno = 0;
    auto in = io.open(source, "rb");
    if (!in) raiseMissing();
    auto out = io.open(target, "wb");
    if (!out) raiseWrite(errno);
    Digest written;
    std::vector<char> buffer(kChunk);
    for (;;) {
        const int64_t n = in->read(buffer.data(), kChunk);
        if (n < 0) vb::raise(vb::err::PathFileAccess, vb::osCauseText(EIO));
        if (n == 0) break;
        errno = 0;
        if (out->write(buffer.data(), n) != n) raiseWrite(errno ? errno : ENOSPC);
        written.add(buffer.data(), n);
    }
    errno = 0;
    if (!out->flush()) raiseWrite(errno);
    if (!out->close()) raiseWrite(errno);
    return written.result();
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
bool ownJournal(vb::Io& io, const QString& path) {
    const vb::Io::Stat st = io.stat(path);
    if (st.link || st.kind != vb::Io::Kind::File) return false;
    auto f = io.open(path, "rb");
    const QByteArray mark = QByteArray(kMark) + '\n';
    QByteArray head(mark.size(), '\0');
    return f && f->read(head.data(), head.size()) == head.size() && head == mark;
}

// What a process killed while it wrote the journal leaves: its temporary file beside the journal
// (.ENDEDIT.JNL.<tag>.tmp), the journal's text or the first part of it. The journal it was to become
// was never in place, so it says nothing. Only a file that begins with the journal's mark, or an
// empty one (cut off before its first byte: nothing is lost with it), goes; any other file of that
// name is no temporary file of the program's, and stays.
void removeJournalTemporaries(vb::Io& io, const QString& journal) {
    const QString folder = vb::folderOf(journal);
    const QString prefix = u'.' + journal.mid(journal.lastIndexOf(u'/') + 1) + u'.';
    for (const QString& name : io.list(folder)) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || !name.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive) ||
            name.size() <= prefix.size() + 4)
            continue;
        const QString path = vb::joinPath(folder, name);
        const vb::Io::Stat st = io.stat(path);
        if (!st.link && st.kind == vb::Io::Kind::File && (st.size == 0 || ownJournal(io, path))) io.remove(path);
    }
}

std::optional<Journal> readJournal(vb::Io& io, const QString& path) {
    if (!ownJournal(io, path)) return std::nullopt;
    const std::optional<QByteArray> text = vb::readFile(path, 1 << 20, io);
    if (!text) return std::nullopt;
    return parseJournal(*text);
}

// The parts of a journal's name: <folder>/<stem><ext> ("ENDEDIT" and ".JNL").
struct JournalName {
    QString folder, stem, ext;
    explicit JournalName(const QString& journal) {
        folder = vb::folderOf(journal);
        const QString name = journal.mid(journal.lastIndexOf(u'/') + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        stem = dot < 0 ? name : name.left(dot);
        ext = dot < 0 ? QString() : name.mid(dot);
    }
    QString aside(int n, bool readable) const {
        return vb::joinPath(folder, stem + QString::number(n) + (readable ? ext : QStringLiteral(".BAD")));
    }
};

// The journals set aside beside `journal` that are still to be settled (<stem><n><ext>), by number.
QStringList asideJournals(vb::Io& io, const QString& journal) {
    const JournalName name(journal);
    const QRegularExpression pattern(QStringLiteral("^%1([0-9]{1,9})%2$")
                                         .arg(QRegularExpression::escape(name.stem), QRegularExpression::escape(name.ext)),
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<int, QString>> found;
    for (const QString& entry : io.list(io.resolve(name.folder)))
        if (const auto m = pattern.match(entry); m.hasMatch())
            found.emplace_back(m.captured(1).toInt(), vb::joinPath(io.resolve(name.folder), entry));
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& [n, path] : found)
        if (ownJournal(io, path)) out << path;
    return out;
}

// The name a replace writes its journal under: the journal's own, or, where a file that the program
// did not write lies there (the user's), the first set-aside name under which nothing lies; a crash
// leaves it to be settled as a set-aside journal is.
QString journalFor(vb::Io& io, const QString& journal) {
    const QString path = io.resolve(journal);
    const vb::Io::Stat st = io.stat(path);
    if ((!st.link && st.kind == vb::Io::Kind::None) || ownJournal(io, path)) return path;
    const JournalName name(journal);
    for (int n = 1;; ++n) {
        const QString aside = io.resolve(name.aside(n, true));
        const vb::Io::Stat a = io.stat(aside), bad = io.stat(io.resolve(name.aside(n, false)));
        if (!a.link && a.kind == vb::Io::Kind::None && !bad.link && bad.kind == vb::Io::Kind::None) return aside;
    }
}

UnfinishedSave accountOf(const QString& journal, const std::optional<Journal>& j) {
    UnfinishedSave save{journal, {}, j.has_value()};
    if (j)
        for (const Entry& e : j->entries) save.targets << e.target;
    return save;
}

// Sets the journal aside under the first free number, so that the journal's own name is free for the
// next replace. What it names is given back; a journal that cannot be moved stops the replace with
// that account.
UnfinishedSave setAside(vb::Io& io, const QString& journal) {
    const std::optional<Journal> j = readJournal(io, journal);
    const JournalName name(journal);
    QString aside;
    for (int n = 1;; ++n) {
        aside = name.aside(n, j.has_value());
        if (io.stat(io.resolve(name.aside(n, true))).kind == vb::Io::Kind::None &&
            io.stat(io.resolve(name.aside(n, false))).kind == vb::Io::Kind::None)
            break;
    }
    if (!io.rename(journal, aside)) vb::raise(vb::err::PathFileAccess, unfinishedText(accountOf(journal, j)));
    return accountOf(aside, j);
}

// A set-aside journal, not settled yet, that names one of the targets: the replace does not start,
// and says why.
void refuseUnfinished(vb::Io& io, const QString& journal, const std::vector<Entry>& entries) {
    for (const QString& pending : asideJournals(io, journal)) {
        if (recoverReplace(io, pending)) continue;
        const std::optional<Journal> j = readJournal(io, pending);
        if (!j) continue;
        for (const Entry& old : j->entries)
            for (const Entry& e : entries)
                if (vb::sameFile(old.target, e.target, io))
                    vb::raise(vb::err::PathFileAccess, unfinishedText(accountOf(pending, j)));
    }
}

}  // namespace

QString unfinishedText(const UnfinishedSave& save) {
    if (!save.readable)
        return QStringLiteral("前回の保存の記録が読めません：") + vb::displayPath(save.journal) +
               QStringLiteral("\nその保存のファイルを確かめてください");
    QStringList lines{QStringLiteral("前回の保存が終わっていません：")};
    for (const QString& t : save.targets) lines << vb::displayPath(t);
    lines << QStringLiteral("保存先が使えるようになった時に片付けます（記録：%1）").arg(vb::displayPath(save.journal));
    return lines.join(u'\n');
}

SettleWay decideSettle(SaveStage stage, const std::vector<SaveFileState>& files) {
    const auto all = [&](auto pred) { return std::all_of(files.begin(), files.end(), pred); };
    const auto any = [&](auto pred) { return std::any_of(files.begin(), files.end(), pred); };
    if (any([](const SaveFileState& s) {
            return s.target == Holds::Unreadable || s.fresh == Holds::Unreadable || s.backup == Holds::Unreadable;
        }))
        return SettleWay::WaitAndTell;
    // Before its new files were complete the replace touched no target; once they were all in place
    // it was whole, and whatever is not its new bytes now was written since.
    if (stage == SaveStage::Commit) return SettleWay::Forward;
    if (stage == SaveStage::Begin) return any(another) ? SettleWay::BackAroundAnother : SettleWay::Back;
    if (any(another))
        return all([](const SaveFileState& s) { return another(s) || !holdsNew(s) || oldThere(s); })
                   ? SettleWay::BackAroundAnother
                   : SettleWay::LeaveAndTell;
    if (all(oldThere)) return SettleWay::Back;
    if (all(newThere)) return SettleWay::Forward;
    return SettleWay::LeaveAndTell;
}

namespace {

// Each step of a settle, in turn; the first that fails gives the cause, and the journal stays for a
// later start, which judges the files again by their bytes (every step leaves each file whole,
// or a file written in place partly written with its old bytes kept, as the replace itself does).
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
    // What is left of the replace beside a target (its new file, the backup of a file written in
    // place while it was copied, and its backup unless kept) goes.
    bool removeLeftovers(const Entry& e, bool backup = true) {
        bool done = remove(e.newPath());
        done = remove(e.copying()) && done;
        return (!backup || remove(e.backup())) && done;
    }
    bool failed() const { return failed_; }
    const QString& cause() const { return cause_; }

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

// The way back for one file: its old bytes in place (its backup renamed over it, or for a file
// written in place copied into it; a file new at the target goes), then what is left beside it.
void putOld(Steps& steps, const Entry& e, const SaveFileState& s) {
    if (!e.existed) {
        if (isNew(s, s.target) && !steps.remove(e.target)) return;
    } else if (!isOld(s, s.target)) {
        if (!(e.inPlace ? steps.copy(e.backup(), e.target) : steps.rename(e.backup(), e.target))) return;
    }
    steps.removeLeftovers(e);
}

// The way forward for one file: its new bytes in place where the target holds its old ones, nothing,
// or (a file written in place) part of the new ones; then what is left beside it. Once committed,
// the new bytes were all in place: a target that holds other bytes now was written since, and stays.
void putNew(Steps& steps, const Entry& e, const SaveFileState& s, SaveStage stage) {
    if (stage != SaveStage::Commit && !isNew(s, s.target)) {
        if (!(e.inPlace ? steps.copy(e.newPath(), e.target) : steps.rename(e.newPath(), e.target))) return;
    }
    steps.removeLeftovers(e);
}

// Whose bytes a file holds, as the user is told.
QString whoseText(Holds h) {
    switch (h) {
    case Holds::PartNew: return QStringLiteral("途中まで書き込まれた保存のファイル");
    case Holds::Old: return QStringLiteral("保存前のファイル");
    case Holds::New: return QStringLiteral("途中で止まった保存のファイル");
    case Holds::Another: return QStringLiteral("別のプログラムが書き換えたファイル");
    default: return QStringLiteral("ファイルがありません");
    }
}

// Settles the files of a replace cut off at that stage, the way decideSettle gives from what each
// holds now. A settle that cannot be carried through (a folder not writable now) waits, with the cause.
// Where only one way is allowed (the roll-back of a failed replace), any other waits.
SettledSave settleEntries(vb::Io& io, const std::vector<Entry>& entries, SaveStage stage,
                          std::optional<SettleWay> only = std::nullopt) {
    std::vector<SaveFileState> states;
    SettledSave save;
    for (const Entry& e : entries) {
        states.push_back(stateOf(io, e, stage));
        save.targets << e.target;
    }
    save.way = decideSettle(stage, states);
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
                // unless they are a second name of that file itself. Before the new files were
                // complete there was no backup of the replace's.
                save.changed << e.target;
                steps.removeLeftovers(e, false);
                if (stage != SaveStage::Begin && isFile(io, e.backup())) {
                    if (io.stat(e.backup()).sameFileAs(io.stat(e.target))) steps.remove(e.backup());
                    else save.kept << e.backup();
                }
                break;
            }
            // Before the new files were complete no target was touched: only they go.
            if (stage == SaveStage::Begin) steps.removeLeftovers(e, false);
            else putOld(steps, e, s);
            if (save.way == SettleWay::BackAroundAnother) save.restored << e.target;
            break;
        case SettleWay::Forward: putNew(steps, e, s, stage); break;
        case SettleWay::LeaveAndTell:
            // Nothing is moved; only the partial copy of a file written in place, which holds nothing
            // whole, goes.
            steps.remove(e.copying());
            save.whose << vb::displayPath(e.target) + u'：' + whoseText(s.target);
            for (const auto& [path, holds] : {std::pair{e.newPath(), s.fresh}, std::pair{e.backup(), s.backup}})
                if (isFile(io, path)) save.kept << vb::displayPath(path) + u'（' + whoseText(holds) + u'）';
            break;
        case SettleWay::WaitAndTell: break;
        }
    }
    if (steps.failed()) {
        SettledSave waits{SettleWay::WaitAndTell, {}, save.targets, {}, {}, {}, {}, steps.cause()};
        return waits;
    }
    return save;
}

// recoverReplace, and what it found: the replace settled, or waiting (its journal stays).
std::optional<SettledSave> settle(vb::Io& io, const QString& journal) {
    removeJournalTemporaries(io, journal);
    const QString path = io.resolve(journal);
    const std::optional<Journal> j = readJournal(io, path);
    if (!j) return std::nullopt;
    SettledSave save = settleEntries(io, j->entries, j->stage);
    save.journal = path;
    if (save.settled()) io.remove(path);
    return save;
}

}  // namespace

QString settledText(const SettledSave& save) {
    QStringList lines;
    const auto paths = [&](const QStringList& files) {
        for (const QString& f : files) lines << vb::displayPath(f);
    };
    switch (save.way) {
    case SettleWay::Back:
        lines << QStringLiteral("前回の保存が途中で止まったため、保存前のファイルに戻しました：");
        paths(save.targets);
        break;
    case SettleWay::Forward:
        lines << QStringLiteral("前回の保存が途中で止まったため、残りを片付けて保存を終えました：");
        paths(save.targets);
        break;
    case SettleWay::BackAroundAnother:
        lines << QStringLiteral("前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、"
                                "ファイルはそのままにしました：");
        paths(save.changed);
        if (!save.restored.isEmpty()) {
            lines << QStringLiteral("ほかのファイルは保存前に戻しました：");
            paths(save.restored);
        }
        if (!save.kept.isEmpty()) {
            lines << QStringLiteral("保存前のファイルは次の名前で残してあります：");
            paths(save.kept);
        }
        break;
    case SettleWay::LeaveAndTell:
        lines << QStringLiteral("前回の保存が途中で止まりましたが、保存前のファイルも保存のファイルも揃わないため、"
                                "ファイルはそのままにしました：")
              << save.whose;
        if (!save.kept.isEmpty()) lines << QStringLiteral("次のファイルを残してあります：") << save.kept;
        break;
    case SettleWay::WaitAndTell:
        lines << QStringLiteral("前回の保存が終わっていません：");
        paths(save.targets);
        if (!save.cause.isEmpty()) lines << save.cause;
        lines << QStringLiteral("保存先が使えるようになった時に片付けます（記録：%1）").arg(vb::displayPath(save.journal));
        break;
    }
    return lines.join(u'\n');
}

std::vector<SettledSave> settleAll(vb::Io& io, const QString& journal) {
    std::vector<SettledSave> found;
    if (auto save = settle(io, journal)) found.push_back(*save);
    for (const QString& pending : asideJournals(io, journal))
        if (auto save = settle(io, pending)) found.push_back(*save);
    return found;
}

bool recoverAll(vb::Io& io, const QString& journal) {
    const std::vector<SettledSave> found = settleAll(io, journal);
    return std::any_of(found.begin(), found.end(), [](const SettledSave& s) { return s.settled(); });
}

bool recoverPending(AppContext& cx, const QString& opening) {
    bool settled = false;
    const QString base = core::File_Base(opening);
    for (const SettledSave& save : settleAll(cx.io, cx.folder.journal())) {
        settled = settled || save.settled();
        // A replace that waits is told at start, and at the opening of a theme of its files.
        if (!save.settled() && !opening.isEmpty() &&
            std::none_of(save.targets.begin(), save.targets.end(), [&](const QString& t) {
                return vb::sameFile(t, base + t.mid(t.lastIndexOf(u'.')), cx.io);
            }))
            continue;
        cx.dialogs->MsgBox(settledText(save),
                           ui::vbOKOnly | (save.way == SettleWay::Forward ? ui::vbInformation : ui::vbExclamation));
    }
    return settled;
}

QString journalPath(const QString& programFolder) { return vb::joinPath(programFolder, QString::fromUtf16(core::JournalName)); }

std::vector<ReplaceFile> shapefileTriple(const QString& fromBase, const QString& toBase) {
    std::vector<ReplaceFile> files;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        files.push_back({fromBase + QLatin1String(ext), toBase + QLatin1String(ext)});
    return files;
}

QString chosenBase(const QString& chosen, const QString& ext) {
    const QString name = chosen.mid(chosen.lastIndexOf(u'/') + 1);
    if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive)) return chosen.left(chosen.size() - ext.size());
    return chosen;
}

bool recoverReplace(vb::Io& io, const QString& journal) {
    const std::optional<SettledSave> save = settle(io, journal);
    return save && save->settled();
}

namespace {

// Files that an earlier settle left beside the targets and told the user of, and that no journal
// names any more: old bytes kept beside a file another program wrote since (<target>.~vlb), or new
// bytes that could not be put in place (<target>.~vln). They are the user's now: a replace neither
// writes over nor removes them, and does not start while they lie there, naming them all; a backup
// that is a second name of the target itself goes (nothing is lost), and so does the partial copy of
// a file written in place, which holds nothing whole.
void refuseKept(vb::Io& io, const std::vector<Entry>& entries) {
    QStringList old, fresh;
    for (const Entry& e : entries) {
        if (isFile(io, e.copying())) io.remove(e.copying());
        const vb::Io::Stat b = io.stat(e.backup());
        if (b.kind != vb::Io::Kind::None || b.link) {
            if (!(!b.link && b.sameFileAs(io.stat(e.target)) && io.remove(e.backup()))) old << vb::displayPath(e.backup());
        }
        const vb::Io::Stat n = io.stat(e.newPath());
        if (n.kind != vb::Io::Kind::None || n.link) fresh << vb::displayPath(e.newPath());
    }
    if (old.isEmpty() && fresh.isEmpty()) return;
    QStringList lines;
    if (!old.isEmpty()) lines << QStringLiteral("前回の保存の前のファイルが残っています：") << old;
    if (!fresh.isEmpty()) lines << QStringLiteral("前回の保存のファイルが残っています：") << fresh;
    lines << QStringLiteral("別の名前に移すか削除してから保存してください");
    vb::raise(vb::err::PathFileAccess, lines.join(u'\n'));
}

// The replace itself, once no journal stands in its way.
void replaceSet(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files, const QStringList& lookIn) {
    // Every source whole before any target is touched: a missing or empty working file never
    // replaces a good one.
    std::vector<QString> sources;
    for (const ReplaceFile& f : files) {
        const QString s = io.resolve(f.source);
        const vb::Io::Stat st = io.stat(s);
        if (st.kind != vb::Io::Kind::File || st.size < 1) raiseMissing();
        sources.push_back(s);
    }
    std::vector<Entry> entries;
    for (const ReplaceFile& f : files) {
        Entry e;
        // The user's file: through a symbolic link under its name to the file it leads to, and the
        // link stays a link.
        e.target = vb::saveTarget(f.target, io);
        const vb::Io::Stat st = io.stat(e.target);
        if (st.kind == vb::Io::Kind::Folder) raiseWrite(EISDIR);
        if (st.kind != vb::Io::Kind::None && st.kind != vb::Io::Kind::File) vb::raise(vb::err::PathFileAccess);
        e.existed = st.kind == vb::Io::Kind::File;
        entries.push_back(e);
    }
    // A file of more than one name, another of which is a file of a set not saved whole, is left as it is.
    refuseSplitSets(io, files, lookIn);
    // Files of an earlier replace that is not settled yet are left as they are, backups and all.
    refuseUnfinished(io, journal, entries);
    refuseKept(io, entries);
    // What each old file's bytes are, so that a settle after a crash knows them on any mount.
    for (Entry& e : entries) {
        if (!e.existed) continue;
        e.inPlace = io.stat(e.target).names > 1;
        errno = 0;
        const std::optional<Bytes> old = bytesOf(io, e.target);
        if (!old) raiseWrite(errno ? errno : EIO);
        e.old = *old;
    }

    const QString own = journalFor(io, journal);
    vb::writeOwnFileAtomic(own, journalText(entries, SaveStage::Begin), io);
    SaveStage stage = SaveStage::Begin;
    try {
        for (size_t i = 0; i < entries.size(); ++i) entries[i].fresh = copyThrough(io, sources[i], entries[i].newPath());
        vb::writeOwnFileAtomic(own, journalText(entries, SaveStage::Ready), io);
        stage = SaveStage::Ready;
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
        vb::writeOwnFileAtomic(own, journalText(entries, SaveStage::Commit), io);
    } catch (const vb::Error&) {
        // Back at once, as a start would go back; anything else is left to the next start, which
        // tells the user.
        if (settleEntries(io, entries, stage, SettleWay::Back).settled()) io.remove(own);
        throw;
    }
    // A backup that cannot go now goes at the next start: the committed journal stays for it.
    Steps steps(io);
    for (const Entry& e : entries) steps.removeLeftovers(e);
    if (!steps.failed()) io.remove(own);
}

}  // namespace

std::vector<UnfinishedSave> replaceFiles(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files,
                                         const QStringList& lookIn) {
    // A replace that an earlier run left half done is settled before a new one starts; one that
    // cannot be settled yet is set aside, and the user learns of it, whatever becomes of this one.
    std::vector<UnfinishedSave> unfinished;
    if (ownJournal(io, io.resolve(journal)) && !recoverReplace(io, journal))
        unfinished.push_back(setAside(io, io.resolve(journal)));
    try {
        replaceSet(io, journal, files, lookIn);
    } catch (const vb::Error& e) {
        QString text = e.Description();
        for (const UnfinishedSave& u : unfinished)
            if (!text.contains(unfinishedText(u))) text += u'\n' + unfinishedText(u);
        if (text == e.Description()) throw;
        vb::raise(e.Number(), text);
    }
    return unfinished;
}

}  // namespace editing
