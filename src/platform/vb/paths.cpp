#include "platform/vb/paths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/vb/error.h"

namespace vb {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool lstatOf(const QString& path, struct stat* st) { return ::lstat(native(path).constData(), st) == 0; }
bool statOf(const QString& path, struct stat* st) { return ::stat(native(path).constData(), st) == 0; }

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

bool fileExists(const QString& path) {
    struct stat st;
    return statOf(resolvePath(path), &st) && S_ISREG(st.st_mode);
}

bool folderExists(const QString& path) {
    struct stat st;
    return statOf(resolvePath(path), &st) && S_ISDIR(st.st_mode);
}

qint64 fileLength(const QString& path) {
    struct stat st;
    if (!statOf(resolvePath(path), &st) || !S_ISREG(st.st_mode)) return -1;
    return static_cast<qint64>(st.st_size);
}

void copyFile(const QString& from, const QString& to) {
    const QString source = resolvePath(from);
    struct stat st;
    if (!statOf(source, &st) || !S_ISREG(st.st_mode)) raise(err::FileNotFound);
    const QString target = resolvePath(to);
    if (target == source) return;  // a copy onto itself leaves the file as it is

    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(native(source).constData(), "rb"), std::fclose);
    if (!in) raiseForErrno(errno, err::PathFileAccess);
    const QString temp = tempNameBeside(target);
    FILE* out = std::fopen(native(temp).constData(), "wb");
    if (!out) raiseForErrno(errno, err::PathFileAccess);
    char buffer[1 << 16];
    bool ok = true;
    int error = 0;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        if (n == 0) {
            if (std::ferror(in.get())) ok = false, error = EIO;
            break;
        }
        if (std::fwrite(buffer, 1, n, out) != n) {
            ok = false;
            error = errno;
            break;
        }
    }
    if (ok && (std::fflush(out) != 0 || ::fsync(fileno(out)) != 0)) ok = false, error = errno;
    if (std::fclose(out) != 0 && ok) ok = false, error = errno;
    if (ok) ::chmod(native(temp).constData(), st.st_mode & 07777);
    if (ok && std::rename(native(temp).constData(), native(target).constData()) != 0) ok = false, error = errno;
    if (!ok) {
        std::remove(native(temp).constData());
        raiseForErrno(error, err::PathFileAccess);
    }
}

void removeFile(const QString& path) {
    const QString resolved = resolvePath(path);
    struct stat st;
    if (!lstatOf(resolved, &st) || S_ISDIR(st.st_mode)) raise(err::FileNotFound);
    if (::unlink(native(resolved).constData()) != 0) {
        if (errno == ENOENT) raise(err::FileNotFound);
        raiseForErrno(errno, err::PathFileAccess);
    }
}

bool removeFileIfExists(const QString& path) {
    const QString resolved = resolvePath(path);
    struct stat st;
    if (!lstatOf(resolved, &st) || S_ISDIR(st.st_mode)) return false;
    return ::unlink(native(resolved).constData()) == 0;
}

bool removeTree(const QString& folder) {
    const QString resolved = resolvePath(folder);
    struct stat st;
    if (!lstatOf(resolved, &st)) return true;
    if (!S_ISDIR(st.st_mode)) return ::unlink(native(resolved).constData()) == 0;  // a link is removed, not followed
    // Depth first, on the entries themselves: FTW_PHYS reports a symbolic link as a link, and remove()
    // on it deletes the link only.
    auto removeEntry = [](const char* p, const struct stat*, int, struct FTW*) -> int {
        return std::remove(p) == 0 || errno == ENOENT ? 0 : -1;
    };
    if (::nftw(native(resolved).constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0) return false;
    return !lstatOf(resolved, &st);
}

void writeFileAtomic(const QString& path, const QByteArray& bytes, Io& io) {
    const QString target = io.resolve(path);
    const QString temp = tempNameBeside(target);
    errno = 0;
    auto file = io.open(temp, "wb");
    if (!file) {
        if (&io == &Io::disk()) raiseForErrno(errno, err::PathFileAccess);
        raise(err::PathFileAccess);
    }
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
