#include "editing/endedit.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <tuple>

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

constexpr int64_t kChunk = 1 << 20;

// What a file's bytes are: its size and a digest of its content, and a digest of each whole chunk
// (kChunk bytes) from its start, by which a file cut off while it was written is known as the first
// part of them. The same bytes read the same on any mount of the medium and on any machine; a
// file's inode number is no part of it.
struct Bytes {
    int64_t size = -1;  // -1: no file
    QByteArray digest;  // hexadecimal
    QList<QByteArray> chunks;
    bool known() const { return size >= 0; }
    bool operator==(const Bytes& o) const { return size == o.size && digest == o.digest; }
};

// Reads up to `size` bytes, as many as there are; -1 on a read error.
int64_t readFull(vb::IoFile& in, char* buffer, int64_t size) {
    int64_t got = 0;
    while (got < size) {
        const int64_t n = in.read(buffer + got, size - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

// The bytes of a file as it is now, or of its first `limit` bytes; nothing when it cannot be read
// (errno tells why). Each chunk is hashed on its own (BLAKE2b-256), several chunks at once on as many
// threads as the machine runs; the digest of the whole is that of the chunks' digests in turn and the
// size, so a file is read once and hashed once. The file is read on the calling thread alone.
// `whole`: the digest of the content in one run (BLAKE2b-256), and no chunks, as the records of the
// earlier version of the program hold it.
std::optional<Bytes> bytesOf(vb::Io& io, const QString& path, int64_t limit = -1, bool whole = false) {
    errno = 0;
    auto in = io.open(path, "rb");
    if (!in) return std::nullopt;
    const auto chunkDigest = [](const char* data, int64_t n) {
        return QCryptographicHash::hash(QByteArrayView(data, n), QCryptographicHash::Blake2b_256);
    };
    const size_t batch = whole ? 1 : std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<char[]>> buffers;  // made when first needed: a small file takes one
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    Bytes out{0, {}, {}};
    for (int64_t left = limit < 0 ? INT64_MAX : limit; left > 0;) {
        std::vector<int64_t> lengths;
        while (lengths.size() < batch && left > 0) {
            if (lengths.size() == buffers.size()) buffers.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
            const int64_t n = readFull(*in, buffers[lengths.size()].get(), std::min(kChunk, left));
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            lengths.push_back(n);
            left -= n;
            if (n < kChunk) left = 0;  // the end of the file, or of the limit
        }
        if (lengths.empty()) break;
        if (whole) {
            hash.addData(QByteArrayView(buffers[0].get(), lengths[0]));
            out.size += lengths[0];
            continue;
        }
        std::vector<std::future<QByteArray>> others;
        for (size_t i = 1; i < lengths.size(); ++i) {
            try {
                others.push_back(std::async(std::launch::async, chunkDigest, buffers[i].get(), lengths[i]));
            } catch (const std::system_error&) {
                // No thread to be had now: the chunk is hashed here, in turn.
                others.push_back(std::async(std::launch::deferred, chunkDigest, buffers[i].get(), lengths[i]));
            }
        }
        std::vector<QByteArray> digests{chunkDigest(buffers[0].get(), lengths[0])};
        for (std::future<QByteArray>& d : others) digests.push_back(d.get());
        for (size_t i = 0; i < lengths.size(); ++i) {
            hash.addData(digests[i]);
            out.size += lengths[i];
            // Of a whole chunk, its first 128 bits are kept.
            if (lengths[i] == kChunk) out.chunks << digests[i].toHex().left(32);
        }
    }
    if (!whole) hash.addData(QByteArray::number(out.size));
    out.digest = hash.result().toHex();
    return out;
}

struct Entry {
    QString target;  // resolved
    bool existed = false;
    // A file of more than one name (a hard link in another folder): its bytes are replaced in place,
    // so that every name holds the save (writeInPlace).
    bool inPlace = false;
    // Of a record of the earlier version of the program (it names no save id): its digests are of the
    // whole content in one run (bytesOf).
    bool wholeDigests = false;
    // The bytes of the target before the save (an existing one) and the save's new bytes.
    Bytes old, fresh;
    QString newPath() const { return target + kNewTag; }
    QString backup() const { return target + kBakTag; }
    QString copying() const { return target + kCopyTag; }  // the backup of an in-place file until complete
};

constexpr const char* kStageWords[] = {"begin", "ready", "commit"};

bool isFile(vb::Io& io, const QString& path) { return io.stat(path).kind == vb::Io::Kind::File; }
// Something lies under the name (a file, a folder, a link that leads nowhere).
bool present(vb::Io& io, const QString& path) {
    const vb::Io::Stat st = io.stat(path);
    return st.kind != vb::Io::Kind::None || st.link;
}

// A save's record: how far it came, which save it is (the same in the program's journal and in the
// record beside the set), where the record beside the set lies (the program's journal), and its files.
struct Journal {
    SaveStage stage = SaveStage::Begin;
    QByteArray id;
    QString record;
    std::vector<Entry> entries;
};

QByteArray bytesText(const Bytes& b) {
    return QByteArray::number(b.size) + ' ' + (b.known() ? b.digest : QByteArray("-"));
}

QByteArray pathText(const QString& path) { return vb::nativeName(path).toPercentEncoding(); }

// The journal's text: the mark, the stage, the save's id ("I"), where the record beside the set
// lies ("R", the program's journal only), then one line per file ("B", then 0 for a file new at the
// target, 1 for one replaced by a rename, 2 for one written in place; the old file's and the new
// file's size and digest, -1 and "-" for none; the digests of the new bytes' whole chunks, "-" for
// none; the path as its bytes on the disk, percent-encoded, so a name of any bytes (and of any line
// end) comes back the same), and "end". The record beside the set (`beside`: its folder) names the
// files in that folder by their names alone, so that it holds wherever the medium is mounted.
QByteArray journalText(const Journal& j, const QString& beside = {}) {
    QByteArray text = QByteArray(kMark) + '\n' + kStageWords[int(j.stage)] + '\n';
    if (!j.id.isEmpty()) text += "I " + j.id + '\n';
    if (beside.isEmpty() && !j.record.isEmpty()) text += "R " + pathText(j.record) + '\n';
    for (const Entry& e : j.entries) {
        const bool inFolder = !beside.isEmpty() && vb::folderOf(e.target) == beside;
        const QByteArray chunks = e.fresh.chunks.isEmpty() ? QByteArray("-") : e.fresh.chunks.join(',');
        text += QByteArray("B ") + (e.inPlace ? '2' : e.existed ? '1' : '0') + ' ' + bytesText(e.old) + ' ' +
                bytesText(e.fresh) + ' ' + chunks + ' ' +
                pathText(inFolder ? e.target.mid(e.target.lastIndexOf(u'/') + 1) : e.target) + '\n';
    }
    text += "end\n";
    return text;
}

bool isDigest(const QByteArray& d, int length) {
    return d.size() == length && std::all_of(d.begin(), d.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

std::optional<Bytes> parseBytes(const QByteArray& size, const QByteArray& digest) {
    bool ok = false;
    const int64_t n = size.toLongLong(&ok);
    if (!ok || n < -1) return std::nullopt;
    if (n == -1) return digest == "-" ? std::optional<Bytes>(Bytes{}) : std::nullopt;
    if (!isDigest(digest, 64)) return std::nullopt;
    return Bytes{n, digest, {}};
}

// A journal as journalText writes it, its files named by their names alone taken in `folder`;
// nothing for anything else (a journal is written whole or not at all, so a partial one is not a
// journal of ours, nor is one of an earlier format).
std::optional<Journal> parseJournal(const QByteArray& text, const QString& folder) {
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
            ended = i == lines.size() - 2 && lines.last().isEmpty();
            break;
        }
        const QList<QByteArray> fields = l.split(' ');
        if (fields.size() == 2 && fields[0] == "I" && j.id.isEmpty() && j.entries.empty() && isDigest(fields[1], 32)) {
            j.id = fields[1];
            continue;
        }
        if (fields.size() == 2 && fields[0] == "R" && j.record.isEmpty() && j.entries.empty()) {
            j.record = vb::fromNativeName(QByteArray::fromPercentEncoding(fields[1]));
            if (!j.record.startsWith(u'/')) return std::nullopt;
            continue;
        }
        if ((fields.size() != 7 && fields.size() != 8) || fields[0] != "B" || fields[1].size() != 1 ||
            fields[1][0] < '0' || fields[1][0] > '2')
            return std::nullopt;
        Entry e;
        e.existed = fields[1][0] != '0';
        e.inPlace = fields[1][0] == '2';
        const std::optional<Bytes> old = parseBytes(fields[2], fields[3]), fresh = parseBytes(fields[4], fields[5]);
        QString path = vb::fromNativeName(QByteArray::fromPercentEncoding(fields.last()));
        if (!old || !fresh || path.isEmpty() || path.contains(u'\0')) return std::nullopt;
        // A name alone lies beside the record; a path into another folder is written whole.
        if (!path.startsWith(u'/')) {
            if (path.contains(u'/') || path == u"." || path == u".." || folder.isEmpty()) return std::nullopt;
            path = vb::joinPath(folder, path);
        }
        e.target = path;
        e.old = *old;
        e.fresh = *fresh;
        if (fields.size() == 8 && fields[6] != "-") {
            for (const QByteArray& c : fields[6].split(',')) {
                if (!isDigest(c, 32)) return std::nullopt;
                e.fresh.chunks << c;
            }
            if (!e.fresh.known() || e.fresh.chunks.size() > e.fresh.size / kChunk) return std::nullopt;
        }
        j.entries.push_back(e);
    }
    if (!ended || j.entries.empty()) return std::nullopt;
    if (j.id.isEmpty())
        for (Entry& e : j.entries) e.wholeDigests = true;
    return j;
}

// ---- what a run can see of a set, and what a crash left: judged by the bytes of each file

// Why a file's folder cannot be reached now, or empty where it can.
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
Holds holdsAt(vb::Io& io, const QString& path, const Entry& e, QString& cause, bool beside = false) {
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

// Whether the file at `path` holds the first part of the bytes of `whole` (all of them included):
// a file written in place, or a copy, cut off while it took them.
std::optional<bool> firstPartOf(vb::Io& io, const QString& path, const QString& whole, QString& cause) {
    const vb::Io::Stat st = io.stat(path), w = io.stat(whole);
    if (st.kind != vb::Io::Kind::File || w.kind != vb::Io::Kind::File || st.size > w.size) return false;
    const std::optional<Bytes> part = bytesOf(io, path);
    const std::optional<Bytes> head = part ? bytesOf(io, whole, st.size) : std::nullopt;
    if (!part || !head) {
        cause = vb::osCauseText(errno ? errno : EIO);
        return std::nullopt;
    }
    return *part == *head;
}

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
    if (copy == Holds::Old) copy = io.stat(e.copying()).link ? Holds::Another : Holds::PartOld;
    s.copy = cutOffCopyOfOld(io, e.copying(), copy,
                             s.target == Holds::Old ? e.target : s.backup == Holds::Old ? e.backup() : QString(), cause);
    return s;
}

// The old and the new bytes of a file are one where the save did not change it (a table left as it
// was): a file holding them is both.
bool isOld(const SaveFileState& s, Holds h) { return h == Holds::Old || (s.same && h == Holds::New); }
bool isNew(const SaveFileState& s, Holds h) { return h == Holds::New || (s.same && h == Holds::Old); }
// Another program's bytes at the target.
bool another(const SaveFileState& s) { return s.target == Holds::Another; }
// The old file is there, in place or kept; a file new at the target has none to be put back.
bool oldThere(const SaveFileState& s) { return !s.existed || isOld(s, s.target) || isOld(s, s.backup); }
// The new file is there whole, in place or beside the target.
bool newThere(const SaveFileState& s) { return isNew(s, s.target) || isNew(s, s.fresh); }
// Nothing of the file is found under any of its names.
bool noneFound(const SaveFileState& s) {
    return s.target == Holds::Nothing && s.fresh == Holds::Nothing && s.backup == Holds::Nothing && s.copy == Holds::Nothing;
}

// A failed write raises with the system's cause as its text (read-only, no permission, disk full,
// ...), which the end of editing tells the user after its message.
[[noreturn]] void raiseWrite(int error) { vb::raiseFileError(error, vb::err::PathFileAccess); }

// A file to copy that is not there (or is empty: nothing of it can be saved).
[[noreturn]] void raiseMissing() { vb::raise(vb::err::FileNotFound, vb::osCauseText(ENOENT)); }

// Copies source to target byte for byte, through to the device.
void copyThrough(vb::Io& io, const QString& source, const QString& target) {
    errno = 0;
    auto in = io.open(source, "rb");
    if (!in) raiseMissing();
    auto out = io.open(target, "wb");
    if (!out) raiseWrite(errno);
    std::vector<char> buffer(kChunk);
    for (;;) {
        const int64_t n = in->read(buffer.data(), kChunk);
        if (n < 0) vb::raise(vb::err::PathFileAccess, vb::osCauseText(EIO));
        if (n == 0) break;
        errno = 0;
        if (out->write(buffer.data(), n) != n) raiseWrite(errno ? errno : ENOSPC);
    }
    errno = 0;
    if (!out->flush()) raiseWrite(errno);
    if (!out->close()) raiseWrite(errno);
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

// What a process killed while it wrote a journal leaves: its temporary file beside the journal
// (.<name>.<tag>.tmp), the journal's text or the first part of it. The journal it was to become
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
    const std::optional<QByteArray> text = vb::readFile(path, 16 << 20, io);
    if (!text) return std::nullopt;
    return parseJournal(*text, vb::folderOf(path));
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
        if (!present(io, aside) && !present(io, io.resolve(name.aside(n, false)))) return aside;
    }
}

// Sets a journal aside under the first free number (<stem><n>.BAD for one that cannot be read,
// which nothing reads again), so that the journal's own name is free for the next replace. The
// name it lies under now; a journal that cannot be moved stays where it is.
QString setAside(vb::Io& io, const QString& journal, bool readable) {
    const JournalName name(journal);
    for (int n = 1;; ++n) {
        const QString aside = io.resolve(name.aside(n, readable));
        if (present(io, io.resolve(name.aside(n, true))) || present(io, io.resolve(name.aside(n, false)))) continue;
        if (!io.rename(journal, aside)) return journal;
        io.syncFolder(name.folder);
        return aside;
    }
}

// The record that travels with a set: beside its first file, named by that file's base
// (<folder>/<base>.~vlj), so that any run that opens the set finds it, wherever the medium is
// mounted.
QString recordOf(const QString& file) {
    const qsizetype slash = file.lastIndexOf(u'/'), dot = file.lastIndexOf(u'.');
    return (dot > slash + 1 ? file.left(dot) : file) + QStringLiteral(".~vlj");
}

// Removes what a settled or finished save kept of its record, in turn, each name's removal made to
// last; one that cannot go keeps those after it, for the next start to settle the save again.
void dropRecords(vb::Io& io, const QStringList& records) {
    for (const QString& r : records) {
        if (!ownJournal(io, r)) continue;
        if (!io.remove(r)) return;
        io.syncFolder(vb::folderOf(r));
    }
}

// Makes the entries of each folder of the files last.
void syncFolders(vb::Io& io, const std::vector<Entry>& entries, const QString& also = {}) {
    QStringList folders;
    if (!also.isEmpty()) folders << vb::folderOf(also);
    for (const Entry& e : entries)
        if (!folders.contains(vb::folderOf(e.target))) folders << vb::folderOf(e.target);
    for (const QString& f : folders) io.syncFolder(f);
}

}  // namespace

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

namespace {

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

// Settles the files of a replace cut off at that stage, the way decideSettle gives from what each
// holds now. A settle that cannot be carried through (a folder not writable now) waits, with the cause.
// Where only one way is allowed (the roll-back of a failed replace), any other waits. The folders of
// the files it changed are synced before it returns, so the record may go.
SettledSave settleEntries(vb::Io& io, const std::vector<Entry>& entries, SaveStage stage, bool recordBeside,
                          std::optional<SettleWay> only = std::nullopt) {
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
    if (steps.failed()) {
        SettledSave waits;
        waits.way = SettleWay::WaitAndTell;
        waits.targets = save.targets;
        waits.cause = steps.cause();
        return waits;
    }
    save.foreign = steps.left;
    syncFolders(io, entries);
    return save;
}

// Every program's journal (the journal and those set aside beside it) of the save `id`.
QStringList journalsOf(vb::Io& io, const QString& journal, const QByteArray& id) {
    QStringList out;
    if (id.isEmpty()) return out;
    for (const QString& j : QStringList{io.resolve(journal)} + asideJournals(io, journal))
        if (const std::optional<Journal> read = readJournal(io, j); read && read->id == id) out << j;
    return out;
}

// A journal of the program's that cannot be read: set aside under a name nothing reads again, and
// told where it lies, so the user can look at the files of the save it records.
SettledSave unreadable(vb::Io& io, const QString& path, const QString& asideAs = {}) {
    SettledSave save;
    save.way = SettleWay::WaitAndTell;
    save.readable = false;
    if (asideAs.isEmpty()) {
        save.journal = setAside(io, path, false);
    } else {
        save.journal = io.rename(path, asideAs) ? asideAs : path;
        io.syncFolder(vb::folderOf(path));
    }
    return save;
}

// Settles the program's journal at `path`: the files as the bytes decide, and the record beside the
// set, when it is that save's, read too (it may have come further). What it found; nothing where
// there is no journal of the program's.
std::optional<SettledSave> settleJournal(vb::Io& io, const QString& journal) {
    removeJournalTemporaries(io, journal);
    const QString path = io.resolve(journal);
    if (!ownJournal(io, path)) return std::nullopt;
    std::optional<Journal> j = readJournal(io, path);
    if (!j) return unreadable(io, path);
    QStringList records{path};
    bool beside = false;
    if (!j->record.isEmpty()) {
        const QString record = io.resolve(j->record);
        if (folderCause(io, record).isEmpty()) removeJournalTemporaries(io, record);
        if (const std::optional<Journal> r = readJournal(io, record); r && r->id == j->id) {
            beside = true;
            records.prepend(record);
            if (r->stage > j->stage) j->entries = r->entries, j->stage = r->stage;
        }
    }
    SettledSave save = settleEntries(io, j->entries, j->stage, beside);
    save.journal = path;
    if (save.settled()) dropRecords(io, records);
    return save;
}

// Settles the record that lies beside a set (recordOf), whichever run wrote it and wherever the
// medium was mounted then; the program's journals of the same save go with it.
std::optional<SettledSave> settleRecord(vb::Io& io, const QString& record, const QString& journal) {
    const QString path = io.resolve(record);
    if (!ownJournal(io, path)) return std::nullopt;
    removeJournalTemporaries(io, path);
    const std::optional<Journal> j = readJournal(io, path);
    if (!j) return unreadable(io, path, path + QStringLiteral(".BAD"));
    SettledSave save = settleEntries(io, j->entries, j->stage, true);
    save.journal = path;
    if (save.settled()) dropRecords(io, QStringList{path} + journalsOf(io, journal, j->id));
    return save;
}

}  // namespace

QString settledText(const SettledSave& save) {
    if (!save.readable)
        return QStringLiteral("前回の保存の記録が読めないため、その保存を片付けられませんでした：") +
               vb::displayPath(save.journal) + QStringLiteral("\nその保存のファイルを確かめてください");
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
        lines << QStringLiteral("保存先が使えるようになった時に片付けます（記録：%1）").arg(vb::displayPath(save.journal))
              << QStringLiteral("保存先のファイルがもう無い場合は、この記録を削除すると片付けを終えます");
        break;
    }
    if (!save.foreign.isEmpty()) {
        lines << QStringLiteral("次のファイルは保存のものではないため、そのままにしました：");
        paths(save.foreign);
    }
    return lines.join(u'\n');
}

std::vector<SettledSave> settleAll(vb::Io& io, const QString& journal, const QString& opening) {
    std::vector<SettledSave> found;
    if (auto save = settleJournal(io, journal)) found.push_back(*save);
    for (const QString& pending : asideJournals(io, journal))
        if (auto save = settleJournal(io, pending)) found.push_back(*save);
    if (!opening.isEmpty())
        if (auto save = settleRecord(io, recordOf(opening), journal)) found.push_back(*save);
    return found;
}

bool recoverAll(vb::Io& io, const QString& journal) {
    const std::vector<SettledSave> found = settleAll(io, journal);
    return std::any_of(found.begin(), found.end(), [](const SettledSave& s) { return s.settled(); });
}

void tellSettled(AppContext& cx, const std::vector<SettledSave>& saves) {
    for (const SettledSave& save : saves)
        cx.dialogs->MsgBox(settledText(save),
                           ui::vbOKOnly | (save.way == SettleWay::Forward ? ui::vbInformation : ui::vbExclamation));
}

bool recoverPending(AppContext& cx, const QString& opening) {
    bool settled = false;
    const QString base = core::File_Base(opening);
    std::vector<SettledSave> told;
    for (SettledSave& save : settleAll(cx.io, cx.folder.journal(), opening)) {
        settled = settled || save.settled();
        // A replace that waits is told at start, and at the opening of a theme of its files, once
        // a command; every settle, and a journal found unreadable (set aside then), is told where
        // it is found.
        if (save.readable && !save.settled() && !opening.isEmpty()) {
            if (std::none_of(save.targets.begin(), save.targets.end(), [&](const QString& t) {
                    return vb::sameFile(t, base + t.mid(t.lastIndexOf(u'.')), cx.io);
                }))
                continue;
            const QString text = settledText(save);
            if (cx.waitsTold.contains(text)) continue;
            cx.waitsTold << text;
        }
        told.push_back(std::move(save));
    }
    tellSettled(cx, told);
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
    const std::optional<SettledSave> save = settleJournal(io, journal);
    return save && save->settled();
}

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
// targets: the replace does not start, and says why. Those settled on the way are found.
void refuseUnfinished(vb::Io& io, const QString& journal, const std::vector<Entry>& entries, const QString& record,
                      std::vector<SettledSave>& found) {
    const auto names = [&](const SettledSave& s) {
        return std::any_of(s.targets.begin(), s.targets.end(), [&](const QString& t) {
            return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return vb::sameFile(t, e.target, io); });
        });
    };
    for (const QString& pending : asideJournals(io, journal)) {
        const std::optional<SettledSave> save = settleJournal(io, pending);
        if (!save) continue;
        if (save->settled() || !save->readable) found.push_back(*save);
        else if (names(*save)) vb::raise(vb::err::PathFileAccess, settledText(*save));
    }
    if (const std::optional<SettledSave> save = settleRecord(io, record, journal)) {
        if (save->readable && !save->settled()) vb::raise(vb::err::PathFileAccess, settledText(*save));
        found.push_back(*save);
    }
}

QByteArray newId() {
    QByteArray id(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(id.data()), 4);
    return id.toHex();
}

// The replace itself, once no journal stands in its way.
void replaceSet(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files, const QStringList& lookIn,
                std::vector<SettledSave>& found) {
    // Every source whole before any target is touched: a missing or empty working file never
    // replaces a good one. What its bytes are, so that a new file cut off while it is written beside
    // its target is known as the replace's.
    std::vector<QString> sources;
    std::vector<Bytes> sourceBytes;
    for (const ReplaceFile& f : files) {
        const QString s = io.resolve(f.source);
        const vb::Io::Stat st = io.stat(s);
        if (st.kind != vb::Io::Kind::File || st.size < 1) raiseMissing();
        sources.push_back(s);
    }
    std::vector<Entry> entries;
    QStringList targets;
    for (const ReplaceFile& f : files) {
        Entry e;
        // The user's file: through a symbolic link under its name to the file it leads to, and the
        // link stays a link.
        e.target = vb::saveTarget(f.target, io);
        targets << e.target;
        entries.push_back(e);
    }
    // A target that cannot be reached now (its folder away, a read or permission error) is never
    // taken for a file new at its place: nothing is written.
    if (const QString away = outOfReachText(io, targets, false); !away.isEmpty()) vb::raise(vb::err::PathNotFound, away);
    for (Entry& e : entries) {
        const vb::Io::Stat st = io.stat(e.target);
        if (st.kind == vb::Io::Kind::Folder) raiseWrite(EISDIR);
        if (st.kind != vb::Io::Kind::None && st.kind != vb::Io::Kind::File) vb::raise(vb::err::PathFileAccess);
        e.existed = st.kind == vb::Io::Kind::File;
    }
    const QString record = recordOf(io.resolve(files.front().target));
    // A file of more than one name, another of which is a file of a set not saved whole, is left as it is.
    refuseSplitSets(io, files, lookIn);
    // Files of an earlier replace that is not settled yet are left as they are, backups and all.
    refuseUnfinished(io, journal, entries, record, found);
    refuseKept(io, entries, record);
    // What each old file's bytes are, so that a settle after a crash knows them on any mount.
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        errno = 0;
        const std::optional<Bytes> fresh = bytesOf(io, sources[i]);
        if (!fresh) vb::raise(vb::err::PathFileAccess, vb::osCauseText(errno ? errno : EIO));
        e.fresh = *fresh;
        if (!e.existed) continue;
        e.inPlace = io.stat(e.target).names > 1;
        errno = 0;
        const std::optional<Bytes> old = bytesOf(io, e.target);
        if (!old) raiseWrite(errno ? errno : EIO);
        e.old = *old;
    }

    // The record of the save lies beside the set, so that any run that reaches the set settles it,
    // and in the program folder, so that the next start knows of it while the set is out of reach.
    // Each is written, and its folder synced, before the save goes on to the next stage. The
    // program's journal comes first at the beginning, so that the start knows of everything the
    // save may leave beside the set (the record's temporary file included); the record beside the
    // set comes first after that, so that it is always the further of the two.
    Journal j{SaveStage::Begin, newId(), record, entries};
    const QString own = journalFor(io, journal);
    // The stage the record beside the set holds: from its commit on, the save is made.
    SaveStage reached = SaveStage::Begin;
    const auto writeOwn = [&] {
        vb::writeOwnFileAtomic(own, journalText(j), io);
        io.syncFolder(vb::folderOf(own));
    };
    const auto writeStage = [&](SaveStage stage) {
        j.stage = stage;
        j.entries = entries;
        if (stage == SaveStage::Begin) writeOwn();
        vb::writeOwnFileAtomic(record, journalText(j, vb::folderOf(record)), io);
        io.syncFolder(vb::folderOf(record));
        reached = stage;
        if (stage == SaveStage::Begin) return;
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
        if (settleEntries(io, entries, reached, true, SettleWay::Back).settled()) dropRecords(io, {record, own});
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
    dropRecords(io, {record, own});
}

}  // namespace

std::vector<SettledSave> replaceFiles(vb::Io& io, const QString& journal, const std::vector<ReplaceFile>& files,
                                      const QStringList& lookIn) {
    // A replace that an earlier run left half done is settled before a new one starts; one that
    // cannot be settled yet is set aside, and the user learns of it, whatever becomes of this one.
    std::vector<SettledSave> found;
    if (std::optional<SettledSave> earlier = settleJournal(io, journal)) {
        if (earlier->readable && !earlier->settled()) earlier->journal = setAside(io, earlier->journal, true);
        found.push_back(*earlier);
    }
    try {
        replaceSet(io, journal, files, lookIn, found);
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
