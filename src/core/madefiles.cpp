#include "core/madefiles.h"

#include <cerrno>

#include "core/selfiles.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace core {
namespace {

// The list's largest size read: far above the names a run writes.
constexpr qint64 kMaxListBytes = qint64(1) << 20;

// A name the list may hold: a file of the program folder, or of its folder "temp".
bool listable(const QString& name) {
    const qsizetype slash = name.indexOf(u'/');
    if (slash < 0) return PlainFileName(name);
    return name.left(slash).compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0 && PlainFileName(name.mid(slash + 1));
}

// The names the list file holds: each line ended (a line cut short by a crash while it was written
// names nothing) and listable. A symbolic link there is no list of the program's.
QStringList readList(vb::Io& io, const QString& programFolder) {
    const QString path = io.resolve(MadeListPath(programFolder));
    if (io.stat(path).link) return {};
    const std::optional<QByteArray> bytes = vb::readFile(path, kMaxListBytes, io);
    if (!bytes) return {};
    QStringList names;
    const QList<QByteArray> lines = bytes->split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString name = QString::fromUtf8(lines[i]).trimmed();
        if (listable(name) && !names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

const QStringList& madeList(VELMM1& m1, vb::Io& io, const QString& programFolder) {
    if (!m1.MadeFilesRead) {
        m1.MadeFiles = readList(io, programFolder);
        m1.MadeFilesRead = true;
    }
    return m1.MadeFiles;
}

QByteArray linesOf(const QStringList& names) {
    QByteArray bytes;
    for (const QString& name : names) bytes += name.toUtf8() + "\r\n";
    return bytes;
}

// Writes the bytes to the list, appended or in its place. Opened as every writer opens: a link under
// the list's name is replaced, never followed.
void writeList(vb::Io& io, const QString& programFolder, const QByteArray& bytes, bool append) {
    const QString path = io.resolve(MadeListPath(programFolder));
    errno = 0;
    auto f = io.open(path, append ? "ab" : "wb");
    if (!f) vb::raiseFileError(errno, vb::err::PathFileAccess, path);
    const bool written = f->write(bytes.constData(), bytes.size()) == bytes.size();
    if (!f->close() || !written) vb::raiseFileError(errno ? errno : ENOSPC, vb::err::PathFileAccess, path);
}

// Something lies under the name, a symbolic link included.
bool present(const vb::Io::Stat& st) { return st.link || st.kind != vb::Io::Kind::None; }

}  // namespace

QString MadeListPath(const QString& programFolder) {
    return vb::joinPath(WorkFolder(programFolder), QString::fromUtf16(MadeListName));
}

void NoteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names) {
    const QStringList& made = madeList(m1, io, programFolder);
    QStringList fresh;
    for (const QString& name : names) {
        if (made.contains(name, Qt::CaseInsensitive) || fresh.contains(name, Qt::CaseInsensitive)) continue;
        if (!listable(name)) vb::raise(vb::err::BadFileNameOrNumber, name);
        const QString path = io.resolve(vb::joinPath(programFolder, name));
        if (present(io.stat(path))) vb::raise(vb::err::FileAlreadyExists, vb::displayPath(path));
        fresh << name;
    }
    if (fresh.isEmpty()) return;
    m1.MadeFiles << fresh;
    // A list that cannot be written (no SPTEMP) leaves the names known to this run alone, and its
    // exit deletes the files all the same; the list is written whole at the next note that can.
    const bool whole = m1.MadeListBehind;
    m1.MadeListBehind = true;
    vb::trapSilently("NoteMade", [&] {
        writeList(io, programFolder, linesOf(whole ? m1.MadeFiles : fresh), !whole);
        m1.MadeListBehind = false;
    });
}

bool IsMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name) {
    return madeList(m1, io, programFolder).contains(name, Qt::CaseInsensitive);
}

void RemoveMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names) {
    for (const QString& name : names) {
        if (!IsMade(m1, io, programFolder, name)) continue;
        const QString path = io.resolve(vb::joinPath(programFolder, name));
        const vb::Io::Stat st = io.stat(path);
        // Io::remove unlinks a symbolic link itself, never what it leads to; a folder stays.
        if (st.link || st.kind == vb::Io::Kind::File || st.kind == vb::Io::Kind::Other) io.remove(path);
    }
}

bool DeleteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const std::function<bool(const QString&)>& spared) {
    const QStringList listed = madeList(m1, io, programFolder);
    QStringList kept;
    for (const QString& name : listed) {
        const QString path = io.resolve(vb::joinPath(programFolder, name));
        const vb::Io::Stat st = io.stat(path);
        // Gone, a theme's, or a folder (no file the program wrote): forgotten.
        if (!present(st) || (spared && spared(name)) || (!st.link && st.kind == vb::Io::Kind::Folder)) continue;
        if (!io.remove(path)) kept << name;
    }
    m1.MadeFiles = kept;
    if (kept.isEmpty()) {
        const QString list = io.resolve(MadeListPath(programFolder));
        if (present(io.stat(list))) io.remove(list);
    } else {
        writeList(io, programFolder, linesOf(kept), false);
    }
    return kept.isEmpty();
}

}  // namespace core
