#include "platform/vb/paths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/vb/error.h"

namespace vb {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool lstatOf(const QString& path, struct stat* st) { return ::lstat(native(path).constData(), st) == 0; }

// The entry of `folder` that matches `name` without regard to case; the first in name order when
// several do (a folder may hold "a.shp" and "A.SHP" on Linux). Empty when none does.
QString matchInFolder(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(native(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir) return {};
    QString best;
    while (dirent* entry = ::readdir(dir)) {
        const QString candidate = QFile::decodeName(entry->d_name);
        if (candidate.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (best.isEmpty() || candidate < best) best = candidate;
    }
    ::closedir(dir);
    return best;
}

// The folder part of a path ("" for a bare name).
QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString tempNameBeside(const QString& path) {
    const QString folder = folderOf(path);
    const QString base = path.mid(path.lastIndexOf(u'/') + 1);
    const QString tag = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
    const QString name = u'.' + base + u'.' + tag + QStringLiteral(".tmp");
    return folder.isEmpty() ? name : joinPath(folder, name);
}

[[noreturn]] void raiseForErrno(int error, int fallback) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: raise(err::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: raise(err::PermissionDenied);
    case ENOSPC:
    case EDQUOT: raise(err::DiskFull);
    default: raise(fallback);
    }
}

}  // namespace

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (folder.endsWith(u'/')) return folder + name;
    return folder + u'/' + name;
}

QString resolvePath(const QString& path) {
    if (path.isEmpty()) return path;
    QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == u'.' || part == QStringLiteral("..")) continue;
        QString folder = i == 0 ? QStringLiteral(".") : parts.mid(0, i).join(u'/');
        if (folder.isEmpty()) folder = QStringLiteral("/");
        struct stat st;
        if (lstatOf(joinPath(folder, part), &st)) continue;  // the exact spelling exists
        const QString match = matchInFolder(folder, part);
        if (match.isEmpty()) break;  // nothing below a missing name can exist: keep the rest as given
        parts[i] = match;
    }
    return parts.join(u'/');
}

bool fileExists(const QString& path, Io& io) { return io.stat(io.resolve(path)).kind == Io::Kind::File; }

bool folderExists(const QString& path, Io& io) { return io.stat(io.resolve(path)).kind == Io::Kind::Folder; }

qint64 fileLength(const QString& path, Io& io) {
    const Io::Stat st = io.stat(io.resolve(path));
    return st.kind == Io::Kind::File ? st.size : -1;
}

void copyFile(const QString& from, const QString& to, Io& io) {
    const QString source = io.resolve(from);
    if (io.stat(source).kind != Io::Kind::File) raise(err::FileNotFound);
    const QString target = io.resolve(to);
    if (target == source) return;  // a copy onto itself leaves the file as it is

    errno = 0;
    auto in = io.open(source, "rb");
    if (!in) raiseForErrno(errno, err::PathFileAccess);
    const QString temp = tempNameBeside(target);
    auto out = io.open(temp, "wb");
    if (!out) raiseForErrno(errno, err::PathFileAccess);
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    int error = 0;
    for (;;) {
        errno = 0;
        const int64_t n = in->read(buffer.data(), static_cast<int64_t>(buffer.size()));
        if (n <= 0) {
            if (n < 0) ok = false, error = EIO;
            break;
        }
        if (out->write(buffer.data(), n) != n) {
            ok = false;
            error = errno ? errno : ENOSPC;
            break;
        }
    }
    if (ok && !out->flush()) ok = false, error = errno;
    if (!out->close() && ok) ok = false, error = errno;
    out.reset();
    if (ok && !io.rename(temp, target)) ok = false, error = errno;
    if (!ok) {
        io.remove(temp);
        raiseForErrno(error, err::PathFileAccess);
    }
}

void removeFile(const QString& path, Io& io) {
    const QString resolved = io.resolve(path);
    const Io::Stat st = io.stat(resolved);
    if (!st.link && st.kind != Io::Kind::File && st.kind != Io::Kind::Other) raise(err::FileNotFound);
    errno = 0;
    if (!io.remove(resolved)) {
        if (errno == ENOENT) raise(err::FileNotFound);
        raiseForErrno(errno, err::PathFileAccess);
    }
}

bool removeFileIfExists(const QString& path, Io& io) {
    const QString resolved = io.resolve(path);
    const Io::Stat st = io.stat(resolved);
    if (!st.link && st.kind != Io::Kind::File && st.kind != Io::Kind::Other) return false;
    return io.remove(resolved);
}

bool removeTree(const QString& folder, Io& io) { return io.removeTree(io.resolve(folder)); }

void writeFileAtomic(const QString& path, const QByteArray& bytes, Io& io) {
    const QString target = io.resolve(path);
    const QString temp = tempNameBeside(target);
    errno = 0;
    auto file = io.open(temp, "wb");
    if (!file) raiseForErrno(errno, err::PathFileAccess);
    bool ok = file->write(bytes.constData(), bytes.size()) == bytes.size();
    ok = file->flush() && ok;
    ok = file->close() && ok;
    file.reset();
    if (!ok) {
        io.remove(temp);
        raise(err::DiskFull);
    }
    if (!io.rename(temp, target)) {
        io.remove(temp);
        raise(err::PathFileAccess);
    }
}

}  // namespace vb
