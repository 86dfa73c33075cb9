#include "editing/endedit.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/appcontext.h"
#include "core/madefiles.h"
#include "editing/linkedsets.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

constexpr const char* kMagic = "VELMS ENDEDIT 1";
const QString kNewTag = QStringLiteral(".~vln");
const QString kBakTag = QStringLiteral(".~vlb");
const QString kCopyTag = QStringLiteral(".~vlc");

struct Entry {
    QString target;  // resolved
    bool existed = false;
    // A file of more than one name (a hard link in another folder): its bytes are replaced in place,
    // so that every name holds the save (writeInPlace).
    bool inPlace = false;
    QString fresh() const { return target + kNewTag; }
    QString backup() const { return target + kBakTag; }
    QString copying() const { return target + kCopyTag; }  // the backup of an in-place file until complete
};

bool isFile(vb::Io& io, const QString& path) { return io.stat(path).kind == vb::Io::Kind::File; }

// The journal's text: one line per file ("F", then 0 for a file new at the target, 1 for one
// replaced by a rename, 2 for one written in place), the path as its bytes on the disk,
// percent-encoded, so a name of any bytes (and of any line end) comes back the same.
QByteArray journalText(const std::vector<Entry>& entries, bool committed) {
    QByteArray text = QByteArray(kMagic) + '\n' + (committed ? "commit" : "begin") + '\n';
    for (const Entry& e : entries)
        text += QByteArray("F ") + (e.inPlace ? '2' : e.existed ? '1' : '0') + ' ' +
                vb::nativeName(e.target).toPercentEncoding() + '\n';
    text += "end\n";
    return text;
}

struct Journal {
    bool committed = false;
    std::vector<Entry> entries;
};

// A journal as journalText writes it; nothing for anything else (a journal is written whole or not
// at all, so a partial one is not a journal of ours).
std::optional<Journal> parseJournal(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != kMagic) return std::nullopt;
    Journal j;
    if (lines[1] == "commit") j.committed = true;
    else if (lines[1] != "begin") return std::nullopt;
    bool ended = false;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        if (l == "end") {
            ended = true;
            break;
        }
        if (l.size() < 5 || !l.startsWith("F ") || l[2] < '0' || l[2] > '2' || l[3] != ' ') return std::nullopt;
        Entry e;
        e.existed = l[2] != '0';
        e.inPlace = l[2] == '2';
        e.target = vb::fromNativeName(QByteArray::fromPercentEncoding(l.mid(4)));
        if (e.target.isEmpty()) return std::nullopt;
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
    for (const QString& path : {e.backup(), e.fresh(), e.copying()})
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
        // A folder that is not there now (a medium not mounted) is settled at a later start.
        const qsizetype slash = e.target.lastIndexOf(u'/');
        const QString folder = slash > 0 ? e.target.left(slash) : QStringLiteral("/");
        if (io.stat(folder).kind != vb::Io::Kind::Folder) {
            whole = false;
            continue;
        }
        if (e.inPlace) {
            if (!rollBackInPlace(io, e)) whole = false;
        } else if (isFile(io, e.fresh())) {
            if (isFile(io, e.backup()) && !io.remove(e.backup())) whole = false;
            if (!io.remove(e.fresh())) whole = false;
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
    copyThrough(io, e.fresh(), e.target);
}

// What a process killed while it wrote the journal leaves: its temporary file beside the journal
// (.ENDEDIT.JNL.<tag>.tmp). The journal it was to become was never in place, so it says nothing.
void removeJournalTemporaries(vb::Io& io, const QString& journal) {
    const qsizetype slash = journal.lastIndexOf(u'/');
    const QString folder = slash > 0 ? journal.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    const QString prefix = u'.' + journal.mid(slash + 1) + u'.';
    for (const QString& name : io.list(folder)) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || !name.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive) ||
            name.size() <= prefix.size() + 4)
            continue;
        const QString path = vb::joinPath(folder, name);
        if (io.stat(path).kind == vb::Io::Kind::File) io.remove(path);
    }
}

// A journal is the program's by its list of its own files (core/madefiles.h) where the Io keeps one,
// as the program's own Io does: a file under a journal's name that the program did not write there is
// the user's, and is never read as a journal, written over (that Io refuses) or removed. An Io
// without the list (a test's, a benchmark's) knows a journal by its name.
bool ownJournal(vb::Io& io, const QString& path) {
    core::MadeIo* made = core::MadeIo::of(io);
    return !made || made->isMade(path);
}

// A journal of the program's lies under the name.
bool journalThere(vb::Io& io, const QString& path) { return isFile(io, path) && ownJournal(io, path); }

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
        const qsizetype slash = journal.lastIndexOf(u'/');
        folder = slash > 0 ? journal.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
        const QString name = journal.mid(slash + 1);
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
        if (journalThere(io, path)) out << path;
    return out;
}

// The name a replace writes its journal under: the journal's own, or, where a file that the program
// did not write lies there (the user's), the first set-aside name under which nothing lies; a crash
// leaves it to be settled as a set-aside journal is.
QString journalFor(vb::Io& io, const QString& journal) {
    const QString path = io.resolve(journal);
    const vb::Io::Stat st = io.stat(path);
    if ((!st.link && st.kind == vb::Io::Kind::None) || journalThere(io, path)) return path;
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

// recoverReplace, and the journal it settled.
std::optional<Journal> settleJournal(vb::Io& io, const QString& journal) {
    removeJournalTemporaries(io, journal);
    const QString path = io.resolve(journal);
    if (!isFile(io, path)) return std::nullopt;
    std::optional<Journal> j = readJournal(io, path);
    if (!j || !(j->committed ? finish(io, j->entries) : rollBack(io, j->entries))) return std::nullopt;
    io.remove(path);
    return j;
}

// recoverReplace, and what it settled.
std::optional<SettledSave> settle(vb::Io& io, const QString& journal) {
    const std::optional<Journal> j = settleJournal(io, journal);
    if (!j) return std::nullopt;
    SettledSave save{{}, !j->committed};
    for (const Entry& e : j->entries) save.targets << e.target;
    return save;
}

}  // namespace

QString settledText(const SettledSave& save) {
    QStringList lines{save.rolledBack ? QStringLiteral("前回の保存が途中で止まったため、保存前のファイルに戻しました：")
                                      : QStringLiteral("前回の保存が途中で止まったため、残りを片付けて保存を終えました：")};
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
    const std::vector<SettledSave> settled = settleAll(cx.io, journalPath(cx.programFolder));
    for (const SettledSave& save : settled)
        cx.dialogs->MsgBox(settledText(save), ui::vbOKOnly | (save.rolledBack ? ui::vbExclamation : ui::vbInformation));
    return !settled.empty();
}

QString journalPath(const QString& programFolder) { return vb::joinPath(programFolder, QStringLiteral("ENDEDIT.JNL")); }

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

bool recoverReplace(vb::Io& io, const QString& journal) { return settleJournal(io, journal).has_value(); }

namespace {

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
    // Leftovers of a replace whose journal is gone are no backups of these files.
    finish(io, entries);
    for (Entry& e : entries) e.inPlace = e.existed && io.stat(e.target).names > 1;

    const QString own = journalFor(io, journal);
    vb::writeOwnFileAtomic(own, journalText(entries, false), io);
    try {
        for (size_t i = 0; i < entries.size(); ++i) copyThrough(io, sources[i], entries[i].fresh());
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
            if (!io.rename(e.fresh(), e.target)) raiseWrite(errno);
        }
        vb::writeOwnFileAtomic(own, journalText(entries, true), io);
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
    if (journalThere(io, io.resolve(journal)) && !recoverReplace(io, journal))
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
