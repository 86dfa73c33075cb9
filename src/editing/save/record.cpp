#include "editing/save/record.h"

#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cerrno>

#include "editing/save/judge.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing::save {

namespace {

// The record's mark: its first line.
constexpr char kMark[] = "VelmsLt:ENDEDIT.JNL";
constexpr const char* kStageWords[] = {"begin", "ready", "commit"};
// The files a save writes: a shapefile's three, its code page, its memo texts and its coordinate
// system.
constexpr const char* kSetExts[] = {".shp", ".shx", ".dbf", ".cpg", ".dbt", ".prj"};
const QString kRecordTag = QStringLiteral(".~vlj");

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// The extension of a file of a set, as the save writes it; empty for any other name.
QString setExt(const QString& name) {
    for (const char* ext : kSetExts)
        if (name.size() > 4 && name.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return QLatin1String(ext);
    return {};
}

// Whether the file is one of the set of the record beside it: in its folder, of its base, with a
// set's extension; its base compared as the folder's file system compares names (`cs`).
bool ofSet(const QString& file, const QString& record, Qt::CaseSensitivity cs) {
    const QString name = nameOf(file), ext = setExt(name);
    return vb::folderOf(file) == vb::folderOf(record) && !ext.isEmpty() &&
           name.chopped(ext.size()).compare(nameOf(record).chopped(kRecordTag.size()), cs) == 0;
}

// How the file system of the folder of `path`, a file there, compares names: without regard to case
// where the name in another case leads to the same file (FAT, exFAT, a Windows share). A file system
// through FUSE may number each name it is asked for on its own, so a name in the other case that
// finds a file the folder does not list under that spelling is the same file too.
Qt::CaseSensitivity namesIn(vb::Io& io, const QString& path) {
    const QString name = nameOf(path);
    QString other = name;
    for (QChar& c : other) c = c.isUpper() ? c.toLower() : c.toUpper();
    if (other == name) return Qt::CaseSensitive;
    const vb::Io::Stat st = io.stat(path);
    if (st.kind != vb::Io::Kind::File || st.link) return Qt::CaseSensitive;
    const QString folder = vb::folderOf(path);
    const vb::Io::Stat found = io.stat(vb::joinPath(folder, other));
    if (found.kind != vb::Io::Kind::File || found.link) return Qt::CaseSensitive;
    return st.sameFileAs(found) || !io.list(folder).contains(other) ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QByteArray bytesText(const Bytes& b) {
    return QByteArray::number(b.size) + ' ' + (b.known() ? b.digest : QByteArray("-"));
}

QByteArray pathText(const QString& path) { return vb::nativeName(path).toPercentEncoding(); }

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

// A record as Record::text writes it, lying at `path`; nothing for anything else (a record is written
// whole or not at all, so a partial one is not a record of ours, nor is one of an earlier format).
std::optional<Record> parseRecord(const QByteArray& text, const QString& path, bool beside, Qt::CaseSensitivity cs) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != kMark) return std::nullopt;
    Record r;
    r.path = path;
    r.beside = beside;
    const auto word = std::find_if(std::begin(kStageWords), std::end(kStageWords),
                                   [&](const char* w) { return lines[1] == w; });
    if (word == std::end(kStageWords)) return std::nullopt;
    r.stage = SaveStage(word - std::begin(kStageWords));
    const QString folder = vb::folderOf(path);
    bool ended = false;
    int fieldCount = 0;  // of the files' lines: 8 with a save id, 7 for the earlier version
    QSet<QString> names;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        if (l == "end") {
            ended = i == lines.size() - 2 && lines.last().isEmpty();
            break;
        }
        const QList<QByteArray> fields = l.split(' ');
        if (fields.size() == 2 && fields[0] == "I" && r.id.isEmpty() && r.record.isEmpty() && r.entries.empty() &&
            isDigest(fields[1], 32)) {
            r.id = fields[1];
            continue;
        }
        // Where the record beside the set lies: the program's journal of this version alone says.
        if (fields.size() == 2 && fields[0] == "R" && !beside && !r.id.isEmpty() && r.record.isEmpty() &&
            r.entries.empty()) {
            r.record = vb::fromNativeName(QByteArray::fromPercentEncoding(fields[1]));
            if (!r.record.startsWith(u'/')) return std::nullopt;
            continue;
        }
        if (!fieldCount) fieldCount = r.id.isEmpty() ? 7 : 8;
        if (fields.size() != fieldCount || fields[0] != "B" || fields[1].size() != 1 || fields[1][0] < '0' ||
            fields[1][0] > '2')
            return std::nullopt;
        Entry e;
        e.existed = fields[1][0] != '0';
        e.inPlace = fields[1][0] == '2';
        const std::optional<Bytes> old = parseBytes(fields[2], fields[3]), fresh = parseBytes(fields[4], fields[5]);
        QString target = vb::fromNativeName(QByteArray::fromPercentEncoding(fields.last()));
        if (!old || !fresh || target.isEmpty() || target.contains(u'\0')) return std::nullopt;
        if (beside) {
            // A name alone, of the record's own base with a set's extension.
            if (target.contains(u'/')) return std::nullopt;
            target = vb::joinPath(folder, target);
            if (!ofSet(target, path, cs)) return std::nullopt;
        } else if (!target.startsWith(u'/') || setExt(nameOf(target)).isEmpty() || target.contains(QLatin1String("/../")) ||
                   target.contains(QLatin1String("/./"))) {
            return std::nullopt;
        }
        if (names.contains(target.toLower())) return std::nullopt;
        names.insert(target.toLower());
        e.target = target;
        e.old = *old;
        e.fresh = *fresh;
        if (fieldCount == 8 && fields[6] != "-") {
            for (const QByteArray& c : fields[6].split(',')) {
                if (!isDigest(c, 32)) return std::nullopt;
                e.fresh.chunks << c;
            }
            if (!e.fresh.known() || e.fresh.chunks.size() > e.fresh.size / kChunk) return std::nullopt;
        }
        r.entries.push_back(e);
    }
    if (!ended || r.entries.empty()) return std::nullopt;
    // The earlier version wrote no record beside a set; this one names, in the program's journal, the
    // record beside the set of its first file, and no other.
    if (beside && r.id.isEmpty()) return std::nullopt;
    if (!r.record.isEmpty() && r.record != recordOf(r.entries.front().target)) return std::nullopt;
    if (r.id.isEmpty())
        for (Entry& e : r.entries) e.wholeDigests = true;
    return r;
}

// The parts of a record's name: <folder>/<stem><ext> ("ENDEDIT" and ".JNL"; "roads" and ".~vlj").
struct RecordName {
    QString folder, stem, ext;
    explicit RecordName(const QString& path) {
        folder = vb::folderOf(path);
        const QString name = nameOf(path);
        const qsizetype dot = name.lastIndexOf(u'.');
        stem = dot < 0 ? name : name.left(dot);
        ext = dot < 0 ? QString() : name.mid(dot);
    }
    QString aside(int n, bool readable) const {
        return vb::joinPath(folder, stem + QString::number(n) + (readable ? ext : QStringLiteral(".BAD")));
    }
};

// What is told of a set's lock file whose name holds anything but a plain file.
QString notAFileText(const QString& file) {
    return QStringLiteral("保存中の印のファイルの名前に、ファイルでないもの（フォルダ、シンボリックリンクなど）があります：\n%1\n"
                          "別の名前に移すか削除してから保存してください")
        .arg(vb::displayPath(file));
}

}  // namespace

QString Entry::newPath() const { return target + QStringLiteral(".~vln"); }
QString Entry::backup() const { return target + QStringLiteral(".~vlb"); }
QString Entry::copying() const { return target + QStringLiteral(".~vlc"); }

QString recordOf(const QString& file) {
    const qsizetype slash = file.lastIndexOf(u'/'), dot = file.lastIndexOf(u'.');
    return (dot > slash + 1 ? file.left(dot) : file) + kRecordTag;
}

QString holdFileOf(const QString& record) { return record.chopped(kRecordTag.size()) + QStringLiteral(".~vlk"); }

QString setRecordOf(vb::Io& io, const QString& file) {
    const QString resolved = io.resolve(file);
    const vb::Io::Stat st = io.stat(resolved);
    return recordOf(st.link && st.kind == vb::Io::Kind::File ? io.canonical(resolved) : resolved);
}

QString Record::setRecord() const {
    if (beside) return path;
    return record.isEmpty() ? recordOf(entries.front().target) : record;
}

bool Record::speaksBeside(vb::Io& io) const {
    const QString first = recordOf(entries.front().target);
    const Qt::CaseSensitivity cs = namesIn(io, entries.front().target);
    return std::all_of(entries.begin(), entries.end(), [&](const Entry& e) { return ofSet(e.target, first, cs); });
}

QByteArray Record::text(bool besideSet) const {
    QByteArray out = QByteArray(kMark) + '\n' + kStageWords[int(stage)] + '\n';
    if (!id.isEmpty()) out += "I " + id + '\n';
    if (!besideSet && !record.isEmpty()) out += "R " + pathText(record) + '\n';
    for (const Entry& e : entries) {
        const QByteArray chunks = e.fresh.chunks.isEmpty() ? QByteArray("-") : e.fresh.chunks.join(',');
        out += QByteArray("B ") + (e.inPlace ? '2' : e.existed ? '1' : '0') + ' ' + bytesText(e.old) + ' ' +
               bytesText(e.fresh) + ' ' + chunks + ' ' + pathText(besideSet ? nameOf(e.target) : e.target) + '\n';
    }
    out += "end\n";
    return out;
}

bool ownRecord(vb::Io& io, const QString& path) {
    const vb::Io::Stat st = io.stat(path);
    if (st.link || st.kind != vb::Io::Kind::File) return false;
    auto f = io.open(path, "rb");
    const QByteArray mark = QByteArray(kMark) + '\n';
    QByteArray head(mark.size(), '\0');
    return f && f->read(head.data(), head.size()) == head.size() && head == mark;
}

std::optional<Record> readRecord(vb::Io& io, const QString& path, bool beside) {
    if (!ownRecord(io, path)) return std::nullopt;
    const std::optional<QByteArray> text = vb::readFile(path, 16 << 20, io);
    if (!text) return std::nullopt;
    return parseRecord(*text, path, beside, beside ? namesIn(io, path) : Qt::CaseSensitive);
}

void removeTemporaries(vb::Io& io, const QString& record) {
    const QString folder = vb::folderOf(record);
    const QString prefix = u'.' + nameOf(record) + u'.';
    for (const QString& name : io.list(folder)) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || !name.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive) ||
            name.size() <= prefix.size() + 4)
            continue;
        const QString path = vb::joinPath(folder, name);
        const vb::Io::Stat st = io.stat(path);
        if (!st.link && st.kind == vb::Io::Kind::File && (st.size == 0 || ownRecord(io, path))) io.remove(path);
    }
}

QStringList asideJournals(vb::Io& io, const QString& journal) {
    const RecordName name(journal);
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
        if (ownRecord(io, path)) out << path;
    return out;
}

QString journalFor(vb::Io& io, const QString& journal) {
    const QString path = io.resolve(journal);
    const vb::Io::Stat st = io.stat(path);
    if ((!st.link && st.kind == vb::Io::Kind::None) || ownRecord(io, path)) return path;
    const RecordName name(journal);
    for (int n = 1;; ++n) {
        const QString aside = io.resolve(name.aside(n, true));
        if (!present(io, aside) && !present(io, io.resolve(name.aside(n, false)))) return aside;
    }
}

QString setAside(vb::Io& io, const QString& path, bool readable) {
    // A record beside a set keeps its whole name before the number: roads.~vlj.BAD, roads.~vlj2.BAD.
    const bool besideSet = path.endsWith(kRecordTag, Qt::CaseInsensitive);
    const RecordName name(path);
    for (int n = 1;; ++n) {
        QString aside;
        bool taken = false;
        if (besideSet) {
            aside = io.resolve(vb::joinPath(name.folder, nameOf(path) + (n == 1 ? QString() : QString::number(n)) +
                                                            QStringLiteral(".BAD")));
            taken = present(io, aside);
        } else {
            aside = io.resolve(name.aside(n, readable));
            taken = present(io, io.resolve(name.aside(n, true))) || present(io, io.resolve(name.aside(n, false)));
        }
        if (taken) continue;
        // A file made under the name since it was looked at stays: the next name is tried.
        errno = 0;
        if (!io.renameNoReplace(path, aside)) {
            if (errno == EEXIST) continue;
            return path;
        }
        io.syncFolder(name.folder);
        return aside;
    }
}

QString dropRecords(vb::Io& io, const QStringList& records) {
    for (const QString& r : records) {
        if (!ownRecord(io, r)) continue;
        errno = 0;
        if (!io.remove(r)) return vb::osCauseText(errno ? errno : EIO);
        io.syncFolder(vb::folderOf(r));
    }
    return {};
}

QString waitKey(vb::Io& io, const QString& record) { return io.canonical(record); }

SetHold SetHold::take(vb::Io& io, const QString& record, const SaveWait& wait) {
    SetHold h;
    const QString file = holdFileOf(record), key = waitKey(io, record);
    std::optional<std::chrono::steady_clock::time_point> until;
    for (;;) {
        errno = 0;
        h.hold_ = io.hold(file);
        if (h.hold_) {
            wait.found(key, false);
            h.outcome_ = Outcome::Held;
            return h;
        }
        const int error = errno ? errno : EIO;
        if (error != EWOULDBLOCK) {
            h.outcome_ = Outcome::Failed;
            h.error_ = error;
            const vb::Io::Stat st = io.stat(file);
            h.notAFile_ = st.link || st.kind == vb::Io::Kind::Folder || st.kind == vb::Io::Kind::Other;
            h.cause_ = h.notAFile_ ? notAFileText(file) : vb::osCauseText(error);
            return h;
        }
        if (!until) until = wait.until(key);
        if (std::chrono::steady_clock::now() >= *until) {
            wait.found(key, true);
            h.outcome_ = Outcome::Saving;
            return h;
        }
        QThread::msleep(50);
    }
}

QStringList setFilesOf(vb::Io& io, const QString& file) {
    const QString base = recordOf(file).chopped(kRecordTag.size());
    QStringList out;
    for (const char* ext : kSetExts)
        if (const QString path = io.resolve(base + QLatin1String(ext)); isFile(io, path)) out << path;
    return out;
}

void SetHold::raiseFailure() const {
    if (notAFile_) vb::raise(vb::err::PathFileAccess, cause_);
    raiseWrite(error_);
}

QString savingText(const QStringList& files) {
    QStringList lines{QStringLiteral("別の VelmsLt が次のファイルを保存しているため、保存が終わるまで何もしません：")};
    for (const QString& f : files) lines << vb::displayPath(f);
    return lines.join(u'\n');
}

QString heldText(const QStringList& files, const QString& record) {
    return savingText(files) +
           QStringLiteral("\nしばらく待ってから、もう一度保存してください。保存が終わらないときは、次のロックファイルを開いている"
                          "プログラムを終了してください（VelmsLt 以外のプログラムが開いていることがあります）：%1")
               .arg(vb::displayPath(holdFileOf(record)));
}

}  // namespace editing::save
