#include "core/madefiles.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/programfolder.h"
#include "core/selfiles.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace core {
namespace {

// The list's largest size read: far above the names a run writes.
constexpr qint64 kMaxListBytes = qint64(1) << 20;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QString kWorkFolder = QString::fromUtf16(WorkFolderName) + u'/';

// The name with its folder spelled as the list spells it ("SPTEMP/", "temp/").
QString listSpelling(const QString& name) {
    if (name.startsWith(kWorkFolder, Qt::CaseInsensitive)) return kWorkFolder + name.mid(kWorkFolder.size());
    if (name.startsWith(QLatin1String("temp/"), Qt::CaseInsensitive)) return QStringLiteral("temp/") + name.mid(5);
    return name;
}

bool inWorkFolder(const QString& name) { return name.startsWith(kWorkFolder, Qt::CaseInsensitive); }

// The names the program gives its files beside itself and in "temp" (madefiles.h).
const QRegularExpression& scratchNames() {
    static const QRegularExpression names(
        QStringLiteral("^(?:TMPS[0-9]+(?:_[0-9]+)?\\.(?:shp|shx|dbf|dbt|cpg|gen)"
                       "|DBTEMP2?(?:_[0-9]+)?\\.(?:dbf|dbt|cpg)"
                       "|(?:DRWALL|GENSHP3?)(?:_[0-9]+)?\\.(?:gen|shp|shx|dbf|dbt|cpg)"
                       "|(?:PNTTEMP|LINTEMP|POLTEMP)(?:_[0-9]+)?\\.gen"
                       "|TEMPTXT(?:_[0-9]+)?\\.txt"
                       "|DXFTEMP(?:_[0-9]+)?\\.dxf"
                       "|temp/COL[0-9]+(?:_[0-9]+)?\\.bmp(?:\\.tmp)?)$"),
        QRegularExpression::CaseInsensitiveOption);
    return names;
}

// A name the list may hold (madefiles.h), spelled as the list spells it.
bool listable(const QString& name) {
    if (!inWorkFolder(name)) return scratchNames().match(name).hasMatch();
    const QString file = name.mid(kWorkFolder.size());
    if (!PlainFileName(file) || file.startsWith(u'.') || sameName(file, QString::fromUtf16(MadeListName))) return false;
    for (const QChar c : file)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

// What the list keeps of what lies under a name: the version of a file (its device, inode, size and
// last write); an unknown one for anything else.
vb::Io::Stat::Version kept(const vb::Io::Stat& st) {
    if (st.link || st.kind != vb::Io::Kind::File) return {};
    return st.version;
}

// The file the stat describes is the one the entry records.
bool isEntrysFile(const MadeFile& e, const vb::Io::Stat& st) { return e.version.same(kept(st)); }

bool recorded(const MadeFile& e) { return e.version.known(); }

// Something lies under the name, a symbolic link included.
bool present(const vb::Io::Stat& st) { return st.link || st.kind != vb::Io::Kind::None; }

// Whether the file the stat describes is the program's under the entry's name: the file it recorded
// there. A state that no MadeIo keeps the list of (a test or a benchmark driving the writers through
// an Io of its own) records nothing, and knows the program's files by their names alone.
bool ours(const VELMM1& m1, const MadeFile& e, const vb::Io::Stat& st) {
    if (!m1.MadeFilesKept) return st.link || st.kind == vb::Io::Kind::File || st.kind == vb::Io::Kind::Other;
    return isEntrysFile(e, st);
}

// The Io under the program's own MadeIo, so that the list's own work is not recorded again.
vb::Io& base(vb::Io& io) {
    if (MadeIo* made = MadeIo::of(io)) return made->inner();
    return io;
}

// The entries recorded with their files, one line each (MadeListName).
QByteArray linesOf(const QList<MadeFile>& entries) {
    QByteArray bytes;
    for (const MadeFile& e : entries) {
        if (!recorded(e)) continue;
        bytes += e.name.toUtf8() + '\t' + QByteArray::number(e.version.device) + ' ' + QByteArray::number(e.version.inode) +
                 ' ' + QByteArray::number(e.version.bytes) + ' ' + QByteArray::number(e.version.modifiedNs) + "\r\n";
    }
    return bytes;
}

// An entry as linesOf writes it; nothing for any other line (a line cut short by a crash, a line
// without a file's version, a name the program never gives its files).
std::optional<MadeFile> entryOf(const QByteArray& line) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) return std::nullopt;
    MadeFile e{listSpelling(QString::fromUtf8(line.left(tab))), {}};
    const QList<QByteArray> numbers = line.mid(tab + 1).trimmed().split(' ');
    if (numbers.size() != 4 || !listable(e.name)) return std::nullopt;
    bool ok[4];
    e.version.device = numbers[0].toULongLong(&ok[0]);
    e.version.inode = numbers[1].toULongLong(&ok[1]);
    e.version.bytes = numbers[2].toLongLong(&ok[2]);
    e.version.modifiedNs = numbers[3].toLongLong(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !recorded(e)) return std::nullopt;
    return e;
}

// What a list of the program's under the path holds; nothing for anything else under it (a symbolic
// link, a file of the user's).
std::optional<QByteArray> listAt(vb::Io& io, const QString& path) {
    if (io.stat(path).link) return std::nullopt;
    std::optional<QByteArray> bytes = vb::readFile(path, kMaxListBytes, io);
    if (!bytes || !bytes->startsWith(MadeListHeader)) return std::nullopt;
    return bytes;
}

// The entries the list file holds.
QList<MadeFile> readList(vb::Io& io, const QString& programFolder) {
    const std::optional<QByteArray> bytes = listAt(io, io.resolve(MadeListPath(programFolder)));
    if (!bytes) return {};
    QList<MadeFile> entries;
    const QList<QByteArray> lines = bytes->split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const std::optional<MadeFile> e = entryOf(lines[i]);
        if (!e) continue;
        const bool known = std::any_of(entries.cbegin(), entries.cend(), [&](const MadeFile& o) { return sameName(o.name, e->name); });
        if (!known) entries << *e;
    }
    return entries;
}

// Whether the run may use SPTEMP: its hold on it taken, or nothing to hold (ProgramFolder::holdWorkFolder).
bool workFolderHeld(VELMM1& m1) { return !m1.WorkFolderHold || m1.WorkFolderHold->holdWorkFolder().isEmpty(); }

// The list as the run knows it. One in a SPTEMP that another run holds is that run's: not read.
QList<MadeFile>& madeList(VELMM1& m1, vb::Io& io, const QString& programFolder) {
    if (!m1.MadeFilesRead) {
        if (workFolderHeld(m1)) m1.MadeFiles = readList(io, programFolder);
        m1.MadeFilesRead = true;
    }
    return m1.MadeFiles;
}

MadeFile* entryNamed(QList<MadeFile>& entries, const QString& name) {
    for (MadeFile& e : entries)
        if (sameName(e.name, name)) return &e;
    return nullptr;
}

// Raises FileAlreadyExists when something other than a list of the program's lies under the path.
void refuseOthers(vb::Io& io, const QString& path) {
    if (present(io.stat(path)) && !listAt(io, path)) vb::raise(vb::err::FileAlreadyExists, vb::displayPath(path));
}

// The list written whole in place of the old one (or removed when it holds nothing): a new file
// beside it renamed over it, so that a crash leaves the one or the other. Only a list of the
// program's is written over or removed, the new file's name included.
void writeList(vb::Io& io, const QString& programFolder, const QByteArray& lines) {
    const QString path = io.resolve(MadeListPath(programFolder));
    refuseOthers(io, path);
    if (lines.isEmpty()) {
        if (present(io.stat(path))) io.remove(path);
        return;
    }
    const QString fresh = io.resolve(
        vb::joinPath(WorkFolder(programFolder), QStringLiteral(".") + QString::fromUtf16(MadeListName)));
    refuseOthers(io, fresh);
    const QByteArray bytes = MadeListHeader + lines;
    errno = 0;
    auto f = io.open(fresh, "wb");
    if (!f) vb::raiseFileError(errno, vb::err::PathFileAccess, fresh);
    bool written = f->write(bytes.constData(), bytes.size()) == bytes.size();
    written = f->close() && written;
    if (written && io.rename(fresh, path)) return;
    const int error = errno ? errno : ENOSPC;
    io.remove(fresh);
    vb::raiseFileError(error, vb::err::PathFileAccess, written ? path : fresh);
}

// The list file brought up to the entries. A list that cannot be written (no SPTEMP) leaves the
// entries known to this run alone; the list is written whole at the next change that can write it.
void saveList(VELMM1& m1, vb::Io& io, const QString& programFolder) {
    if (!workFolderHeld(m1)) return;
    vb::trapSilently("MadeList", [&] { writeList(io, programFolder, linesOf(m1.MadeFiles)); });
}

QString pathOf(vb::Io& io, const QString& programFolder, const QString& name) {
    return io.resolve(vb::joinPath(programFolder, name));
}

bool isMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name) {
    MadeFile* e = entryNamed(madeList(m1, io, programFolder), name);
    if (!e) return false;
    // A name as a listing of the folder spells it needs no lookup.
    vb::Io::Stat st = io.stat(vb::joinPath(programFolder, name));
    if (!present(st)) st = io.stat(pathOf(io, programFolder, name));
    return ours(m1, *e, st);
}

// The entry's file was removed or renamed away by the program: the name stays noted for the run.
void forget(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name) {
    MadeFile* e = entryNamed(m1.MadeFiles, name);
    if (!e || !recorded(*e)) return;
    e->version = {};
    saveList(m1, io, programFolder);
}

}  // namespace

QString MadeListPath(const QString& programFolder) {
    return vb::joinPath(WorkFolder(programFolder), QString::fromUtf16(MadeListName));
}

void NoteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names) {
    vb::Io& raw = base(io);
    QList<MadeFile>& made = madeList(m1, raw, programFolder);
    QStringList fresh;
    for (const QString& given : names) {
        const QString name = listSpelling(given);
        if (!listable(name)) vb::raise(vb::err::BadFileNameOrNumber, given);
        const QString path = pathOf(raw, programFolder, name);
        const vb::Io::Stat st = raw.stat(path);
        const MadeFile* e = entryNamed(made, name);
        if (present(st) && !(e && ours(m1, *e, st))) vb::raise(vb::err::FileAlreadyExists, vb::displayPath(path));
        if (!e && !fresh.contains(name, Qt::CaseInsensitive)) fresh << name;
    }
    for (const QString& name : fresh) made << MadeFile{name, {}};
}

bool IsMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name) {
    return isMade(m1, base(io), programFolder, listSpelling(name));
}

void RemoveMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names) {
    vb::Io& raw = base(io);
    QList<MadeFile>& made = madeList(m1, raw, programFolder);
    bool changed = false;
    for (const QString& name : names) {
        if (isMade(m1, raw, programFolder, name)) raw.remove(pathOf(raw, programFolder, name));
        for (qsizetype i = made.size() - 1; i >= 0; --i)
            if (sameName(made[i].name, listSpelling(name))) {
                changed = changed || recorded(made[i]);
                made.removeAt(i);
            }
    }
    if (changed) saveList(m1, raw, programFolder);
}

bool DeleteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const std::function<bool(const QString&)>& spared) {
    vb::Io& raw = base(io);
    const QList<MadeFile> listed = madeList(m1, raw, programFolder);
    QList<MadeFile> kept;
    bool whole = true;
    for (const MadeFile& e : listed) {
        const QString path = pathOf(raw, programFolder, e.name);
        // Gone, a theme's, or not the file the program wrote: forgotten.
        if ((spared && spared(e.name)) || !ours(m1, e, raw.stat(path))) continue;
        if (!raw.remove(path)) {
            kept << e;
            whole = false;
        }
    }
    m1.MadeFiles = kept;
    saveList(m1, raw, programFolder);
    return whole;
}

// ---- the Io

namespace {

// A file opened for writing under a listed name: what it is once closed goes on the list.
class RecordedFile : public vb::ForwardingFile {
public:
    RecordedFile(std::unique_ptr<vb::IoFile> f, MadeIo& io, QString name, QString path)
        : ForwardingFile(std::move(f)), io_(io), name_(std::move(name)), path_(std::move(path)) {}
    ~RecordedFile() override {
        if (!closed_) RecordedFile::close();
    }
    bool close() override {
        const bool ok = f_->close();
        if (!closed_) io_.written(name_, path_);
        closed_ = true;
        return ok;
    }

private:
    MadeIo& io_;
    QString name_, path_;
    bool closed_ = false;
};

bool writes(const char* mode) { return mode && (mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+')); }

}  // namespace

MadeIo::MadeIo(VELMM1& m1, QString programFolder, vb::Io& inner, ProgramFolder* hold)
    : ForwardingIo(inner), m1_(m1), folder_(std::move(programFolder)) {
    m1_.MadeFilesKept = true;
    m1_.WorkFolderHold = hold;
}

MadeIo* MadeIo::of(vb::Io& io) { return dynamic_cast<MadeIo*>(&io); }

QString MadeIo::nameOf(const QString& path) const {
    const QString prefix = folder_.endsWith(u'/') ? folder_ : folder_ + u'/';
    if (folder_.isEmpty() || !path.startsWith(prefix, Qt::CaseInsensitive)) return {};
    const QString name = listSpelling(path.mid(prefix.size()));
    return listable(name) ? name : QString();
}

MadeIo::Write MadeIo::admit(const QString& name, const QString& path) {
    if (name.isEmpty()) return Write::Untracked;
    QList<MadeFile>& made = madeList(m1_, inner_, folder_);
    MadeFile* e = entryNamed(made, name);
    if (!inWorkFolder(name)) return e ? Write::Tracked : Write::Untracked;
    if (!workFolderHeld(m1_)) {
        errno = EBUSY;
        return Write::Refused;
    }
    // SPTEMP's own folder holds nothing of the user's, but one that a link leads to may.
    const vb::Io::Stat st = inner_.stat(path);
    if (present(st) && !(e && isEntrysFile(*e, st))) {
        const vb::Io::Stat folder = inner_.stat(inner_.resolve(WorkFolder(folder_)));
        if (folder.link || folder.kind != vb::Io::Kind::Folder) {
            errno = EEXIST;
            return Write::Refused;
        }
    }
    if (!e) made << MadeFile{name, {}};
    return Write::Tracked;
}

void MadeIo::written(const QString& name, const QString& path) {
    QList<MadeFile>& made = madeList(m1_, inner_, folder_);
    MadeFile* e = entryNamed(made, name);
    if (!e) e = &made.emplace_back(MadeFile{name, {}});
    e->name = name;
    e->version = kept(inner_.stat(path));
    saveList(m1_, inner_, folder_);
}

std::unique_ptr<vb::IoFile> MadeIo::open(const QString& path, const char* mode) {
    if (!writes(mode)) return inner_.open(path, mode);
    const QString name = nameOf(path);
    const Write w = admit(name, path);
    if (w == Write::Refused) return nullptr;
    auto f = inner_.open(path, mode);
    if (!f || w == Write::Untracked) return f;
    return std::make_unique<RecordedFile>(std::move(f), *this, name, path);
}

bool MadeIo::remove(const QString& path) {
    const QString name = nameOf(path);
    MadeFile* e = name.isEmpty() ? nullptr : entryNamed(madeList(m1_, inner_, folder_), name);
    const bool ours = e && isEntrysFile(*e, inner_.stat(path));
    if (!inner_.remove(path)) return false;
    if (ours) forget(m1_, inner_, folder_, name);
    return true;
}

bool MadeIo::rename(const QString& from, const QString& to) {
    const QString toName = nameOf(to), fromName = nameOf(from);
    const Write w = admit(toName, to);
    if (w == Write::Refused) return false;
    const vb::Io::Stat moving = inner_.stat(from);
    MadeFile* source = fromName.isEmpty() ? nullptr : entryNamed(m1_.MadeFiles, fromName);
    const bool movesOurs = source && !sameName(fromName, toName) && isEntrysFile(*source, moving);
    if (w == Write::Untracked) {
        if (!inner_.rename(from, to)) return false;
        if (movesOurs) forget(m1_, inner_, folder_, fromName);
        return true;
    }
    // On the list before it bears the name: a crash between the two leaves no file of the program's
    // unknown under it.
    MadeFile* target = entryNamed(m1_.MadeFiles, toName);
    const MadeFile before = *target;
    target->name = toName;
    target->version = kept(moving);
    saveList(m1_, inner_, folder_);
    if (!inner_.rename(from, to)) {
        const int error = errno;
        *entryNamed(m1_.MadeFiles, toName) = before;
        saveList(m1_, inner_, folder_);
        errno = error;
        return false;
    }
    if (movesOurs) forget(m1_, inner_, folder_, fromName);
    return true;
}

}  // namespace core
