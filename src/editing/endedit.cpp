#include "editing/endedit.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/appcontext.h"
#include "core/madefiles.h"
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

using Version = vb::Io::Stat::Version;

struct Entry {
    QString target;  // resolved
    bool existed = false;
    // A file of more than one name (a hard link in another folder): its bytes are replaced in place,
    // so that every name holds the save (writeInPlace).
    bool inPlace = false;
    // What the target was before the save (an existing one), its new file once written beside it, and
    // the target as the swap left it (once the journal is committed; for a file written in place it is
    // not the new file itself). So the recovery puts back or finishes only files that are still what
    // the save left.
    Version old, fresh, placed;
    QString newPath() const { return target + kNewTag; }
    QString backup() const { return target + kBakTag; }
    QString copying() const { return target + kCopyTag; }  // the backup of an in-place file until complete
};

// How far a replace came: its targets named and their old files known (Begin: no target touched
// yet), its new files complete beside them (Ready: the swap may have begun), or its new files all in
// place (Commit).
enum class Stage { Begin, Ready, Commit };
constexpr const char* kStageWords[] = {"begin", "ready", "commit"};

bool isFile(vb::Io& io, const QString& path) { return io.stat(path).kind == vb::Io::Kind::File; }

QByteArray versionText(const Version& v) {
    return QByteArray::number(v.device) + ' ' + QByteArray::number(v.inode) + ' ' + QByteArray::number(v.bytes) + ' ' +
           QByteArray::number(v.modifiedNs);
}

// The journal's text: the mark, the stage, then one line per file ("F", then 0 for a file new at the
// target, 1 for one replaced by a rename, 2 for one written in place; the old file's, the new file's
// and the placed target's device, inode, size and last write; the path as its bytes on the disk, percent-encoded, so a name of
// any bytes (and of any line end) comes back the same), and "end".
QByteArray journalText(const std::vector<Entry>& entries, Stage stage) {
    QByteArray text = QByteArray(kMark) + '\n' + kStageWords[int(stage)] + '\n';
    for (const Entry& e : entries)
        text += QByteArray("F ") + (e.inPlace ? '2' : e.existed ? '1' : '0') + ' ' + versionText(e.old) + ' ' +
                versionText(e.fresh) + ' ' + versionText(e.placed) + ' ' + vb::nativeName(e.target).toPercentEncoding() + '\n';
    text += "end\n";
    return text;
}

struct Journal {
    Stage stage = Stage::Begin;
    std::vector<Entry> entries;
};

// A journal as journalText writes it; nothing for anything else (a journal is written whole or not
// at all, so a partial one is not a journal of ours).
std::optional<Journal> parseJournal(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != kMark) return std::nullopt;
    Journal j;
    const auto word = std::find_if(std::begin(kStageWords), std::end(kStageWords),
                                   [&](const char* w) { return lines[1] == w; });
    if (word == std::end(kStageWords)) return std::nullopt;
    j.stage = Stage(word - std::begin(kStageWords));
    bool ended = false;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        if (l == "end") {
            ended = true;
            break;
        }
        const QList<QByteArray> fields = l.split(' ');
        if (fields.size() != 15 || fields[0] != "F" || fields[1].size() != 1 || fields[1][0] < '0' || fields[1][0] > '2')
            return std::nullopt;
        Entry e;
        e.existed = fields[1][0] != '0';
        e.inPlace = fields[1][0] == '2';
        bool ok = true;
        qsizetype at = 2;
        for (Version* v : {&e.old, &e.fresh, &e.placed}) {
            bool each[4];
            v->device = fields[at].toULongLong(&each[0]);
            v->inode = fields[at + 1].toULongLong(&each[1]);
            v->bytes = fields[at + 2].toLongLong(&each[2]);
            v->modifiedNs = fields[at + 3].toLongLong(&each[3]);
            ok = ok && each[0] && each[1] && each[2] && each[3];
            at += 4;
        }
        e.target = vb::fromNativeName(QByteArray::fromPercentEncoding(fields[14]));
        if (!ok || e.target.isEmpty()) return std::nullopt;
        j.entries.push_back(e);
    }
    if (!ended) return std::nullopt;
    return j;
}

// Copies source to target byte for byte, through to the device (below).
void copyThrough(vb::Io& io, const QString& source, const QString& target);

// What is left of the replace beside a target (its backup, its new file, the backup of a file
// written in place while it is copied) goes. True when nothing is left.
bool removeLeftovers(vb::Io& io, const Entry& e) {
    bool whole = true;
    for (const QString& path : {e.backup(), e.newPath(), e.copying()})
        if (isFile(io, path) && !io.remove(path)) whole = false;
    return whole;
}

// A file written in place is settled by its backup: a backup there is whole (it takes that name only
// once complete), and the file may hold anything from its old bytes to its new ones, so the old bytes
// go back into it, under every name it has; without a backup the file was never touched.
bool rollBackInPlace(vb::Io& io, const Entry& e) {
    if (isFile(io, e.backup())) {
        try {
            copyThrough(io, e.backup(), e.target);
        } catch (const vb::Error&) {
            return false;
        }
    }
    return removeLeftovers(io, e);
}

// Puts every target back as it was before the swap. True when that is done and nothing of the
// replace is left; false when a step failed (the journal must then stay for the next start). Each
// file is settled by what lies beside it, so a roll-back cut off half-way is finished by the next:
// a new file still under its temporary name never replaced the target, which is then the old file
// itself (its backup, a second name of it, just goes); a backup without one is the old file that
// the target replaced, and goes back over it in one rename. A file written in place is settled by
// rollBackInPlace.
bool rollBack(vb::Io& io, const std::vector<Entry>& entries) {
    bool whole = true;
    for (const Entry& e : entries) {
        if (e.inPlace) {
            if (!rollBackInPlace(io, e)) whole = false;
        } else if (isFile(io, e.newPath())) {
            if (isFile(io, e.backup()) && !io.remove(e.backup())) whole = false;
            if (!io.remove(e.newPath())) whole = false;
        } else if (isFile(io, e.backup())) {
            if (!io.rename(e.backup(), e.target)) whole = false;
        } else if (!e.existed && isFile(io, e.target)) {
            if (!io.remove(e.target)) whole = false;
        }
    }
    return whole;
}

// The new files are all in place: what is left of the backups and temporary files goes. True when
// nothing is left.
bool finish(vb::Io& io, const std::vector<Entry>& entries) {
    bool whole = true;
    for (const Entry& e : entries) whole = removeLeftovers(io, e) && whole;
    return whole;
}

// The new files of a replace cut off while it wrote them go; no target was touched. True when
// nothing of them is left.
bool dropNewFiles(vb::Io& io, const std::vector<Entry>& entries) {
    bool whole = true;
    for (const Entry& e : entries)
        for (const QString& path : {e.newPath(), e.copying()})
            if (isFile(io, path) && !io.remove(path)) whole = false;
    return whole;
}

// ---- what a crash left: judged by what the files are

bool is(const vb::Io::Stat& st, const Version& v) { return st.kind == vb::Io::Kind::File && st.version.same(v); }
bool absent(const vb::Io::Stat& st) { return !st.link && st.kind == vb::Io::Kind::None; }
// The old file kept beside its target: a second name of it, or (where the file system has no links,
// or for a file written in place) a whole copy of it.
bool keptOld(const vb::Io::Stat& backup, const Entry& e) {
    return backup.kind == vb::Io::Kind::File && (backup.version.same(e.old) || backup.size == e.old.bytes);
}

// Whether the entry's files are still what the replace, cut off at that stage, left there. Before its
// new files were complete it had touched no target: each is its old file, or not there. After, each
// target is its old file (with its new one still beside it, or put back already) or its new one (with
// the old one kept beside it), and a file written in place is still that file, its old bytes kept
// beside it once it may have been written. Once committed each target is the file the swap left.
// Anything else is another program's write since.
bool asLeft(vb::Io& io, const Entry& e, Stage stage) {
    const vb::Io::Stat t = io.stat(e.target);
    if (stage == Stage::Begin) return e.existed ? is(t, e.old) : absent(t);
    if (stage == Stage::Commit) return is(t, e.placed);
    if (!e.existed) return absent(t) || is(t, e.fresh);
    const vb::Io::Stat n = io.stat(e.newPath()), b = io.stat(e.backup());
    if (e.inPlace) {
        return t.kind == vb::Io::Kind::File && t.version.sameFile(e.old) && (keptOld(b, e) || is(t, e.old));
    }
    if (is(n, e.fresh)) return is(t, e.old);
    if (absent(n)) return keptOld(b, e) ? is(t, e.fresh) : is(t, e.old);
    return false;
}

// A target whose folder is not there now (a medium not mounted): the replace waits for a later start.
bool folderThere(vb::Io& io, const Entry& e) { return io.stat(vb::folderOf(e.target)).kind == vb::Io::Kind::Folder; }

// Another program wrote some of the files since: the set is left as it is, never made a set of two
// versions. Only what is the replace's alone goes: its new files not put in place (while they were
// written, whatever they hold), the partial copy of a file written in place, a backup that is a
// second name of its target. The old files kept beside their targets stay; their names are returned.
QStringList leaveAsIs(vb::Io& io, const std::vector<Entry>& entries, Stage stage) {
    QStringList kept;
    for (const Entry& e : entries) {
        const vb::Io::Stat n = io.stat(e.newPath());
        if (stage == Stage::Begin ? n.kind == vb::Io::Kind::File && !n.link : is(n, e.fresh)) io.remove(e.newPath());
        if (isFile(io, e.copying())) io.remove(e.copying());
        const vb::Io::Stat b = io.stat(e.backup());
        if (b.kind != vb::Io::Kind::File) continue;
        if (b.sameFileAs(io.stat(e.target)) && io.remove(e.backup())) continue;
        kept << e.backup();
    }
    return kept;
}

// A failed write raises with the system's cause as its text (read-only, no permission, disk full,
// ...), which the end of editing tells the user after its message.
[[noreturn]] void raiseWrite(int error) { vb::raiseFileError(error, vb::err::PathFileAccess); }

// A file to copy that is not there (or is empty: nothing of it can be saved).
[[noreturn]] void raiseMissing() { vb::raise(vb::err::FileNotFound, vb::osCauseText(ENOENT)); }

void copyThrough(vb::Io& io, const QString& source, const QString& target) {
    errno = 0;
    auto in = io.open(source, "rb");
    if (!in) raiseMissing();
    auto out = io.open(target, "wb");
    if (!out) raiseWrite(errno);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const int64_t n = in->read(buffer.data(), static_cast<int64_t>(buffer.size()));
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

namespace {

// recoverReplace, and what it settled. A replace is settled whole by its journal's stage, once every
// folder of its files is there and only while every file is what the replace left (asLeft); where
// another program wrote one since, the set is left as it is and the old files kept stay beside it.
std::optional<SettledSave> settle(vb::Io& io, const QString& journal) {
    removeJournalTemporaries(io, journal);
    const QString path = io.resolve(journal);
    const std::optional<Journal> j = readJournal(io, path);
    if (!j || !std::all_of(j->entries.begin(), j->entries.end(), [&](const Entry& e) { return folderThere(io, e); }))
        return std::nullopt;
    SettledSave save{{}, j->stage != Stage::Commit, {}, {}};
    for (const Entry& e : j->entries) {
        save.targets << e.target;
        if (!asLeft(io, e, j->stage)) save.changed << e.target;
    }
    if (!save.changed.isEmpty()) save.kept = leaveAsIs(io, j->entries, j->stage);
    else if (!(j->stage == Stage::Begin    ? dropNewFiles(io, j->entries)
               : j->stage == Stage::Ready ? rollBack(io, j->entries)
                                          : finish(io, j->entries)))
        return std::nullopt;
    io.remove(path);
    return save;
}

}  // namespace

QString settledText(const SettledSave& save) {
    QStringList lines;
    if (!save.changed.isEmpty()) {
        lines << QStringLiteral("前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、"
                                "ファイルはそのままにしました：");
        for (const QString& t : save.changed) lines << vb::displayPath(t);
        if (!save.kept.isEmpty()) {
            lines << QStringLiteral("保存前のファイルは次の名前で残してあります：");
            for (const QString& k : save.kept) lines << vb::displayPath(k);
        }
        return lines.join(u'\n');
    }
    lines << (save.rolledBack ? QStringLiteral("前回の保存が途中で止まったため、保存前のファイルに戻しました：")
                              : QStringLiteral("前回の保存が途中で止まったため、残りを片付けて保存を終えました："));
    for (const QString& t : save.targets) lines << vb::displayPath(t);
    return lines.join(u'\n');
}

std::vector<SettledSave> settleAll(vb::Io& io, const QString& journal) {
    std::vector<SettledSave> settled;
    if (auto save = settle(io, journal)) settled.push_back(*save);
    for (const QString& pending : asideJournals(io, journal))
        if (auto save = settle(io, pending)) settled.push_back(*save);
    return settled;
}

bool recoverAll(vb::Io& io, const QString& journal) { return !settleAll(io, journal).empty(); }

bool recoverPending(AppContext& cx) {
    const std::vector<SettledSave> settled = settleAll(cx.io, cx.folder.journal());
    for (const SettledSave& save : settled)
        cx.dialogs->MsgBox(settledText(save), ui::vbOKOnly | (save.rolledBack || !save.changed.isEmpty() ? ui::vbExclamation
                                                                                                         : ui::vbInformation));
    return !settled.empty();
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

bool recoverReplace(vb::Io& io, const QString& journal) { return settle(io, journal).has_value(); }

namespace {

// An old file that an earlier replace kept beside its target (<target>.~vlb) and that no journal
// names any more: the one a recovery left beside a set that another program wrote since, and told
// the user of. It is the user's now: a replace neither writes over nor removes it, and does not start
// while it lies there, but for a second name of the target itself, which goes (nothing is lost).
void refuseKeptOld(vb::Io& io, const Entry& e) {
    const vb::Io::Stat b = io.stat(e.backup());
    if (absent(b)) return;
    if (!b.link && b.sameFileAs(io.stat(e.target)) && io.remove(e.backup())) return;
    vb::raise(vb::err::PathFileAccess,
              QStringLiteral("前回の保存の前のファイルが残っています：%1\n別の名前に移すか削除してから保存してください")
                  .arg(vb::displayPath(e.backup())));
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
    for (Entry& e : entries) {
        refuseKeptOld(io, e);
        // Leftovers of a replace whose journal is gone (its new files, the partial copy of a file
        // written in place) are no files of this one.
        for (const QString& path : {e.newPath(), e.copying()})
            if (isFile(io, path)) io.remove(path);
        const vb::Io::Stat st = io.stat(e.target);
        e.inPlace = e.existed && st.names > 1;
        if (e.existed) e.old = st.version;
    }

    const QString own = journalFor(io, journal);
    vb::writeOwnFileAtomic(own, journalText(entries, Stage::Begin), io);
    try {
        for (size_t i = 0; i < entries.size(); ++i) {
            copyThrough(io, sources[i], entries[i].newPath());
            entries[i].fresh = io.stat(entries[i].newPath()).version;
        }
        vb::writeOwnFileAtomic(own, journalText(entries, Stage::Ready), io);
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
        // Committed with each target as the swap left it.
        for (Entry& e : entries) e.placed = io.stat(e.target).version;
        vb::writeOwnFileAtomic(own, journalText(entries, Stage::Commit), io);
    } catch (const vb::Error&) {
        if (rollBack(io, entries)) io.remove(own);
        throw;
    }
    // A backup that cannot go now goes at the next start: the committed journal stays for it.
    if (finish(io, entries)) io.remove(own);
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
