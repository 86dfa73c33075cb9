#include "platform/vb/paths.h"

#include <QByteArrayView>
#include <QRandomGenerator>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace vb {
namespace {

bool lstatOf(const QString& path, struct stat* st) { return ::lstat(nativeName(path).constData(), st) == 0; }

// The length of the UTF-8 sequence that starts at p (at most n bytes there), 0 when none does: no
// overlong forms, no surrogates, nothing past U+10FFFF.
int utf8Sequence(const unsigned char* p, qsizetype n) {
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi) return 0;
    for (int k = 2; k < len; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return len;
}

// A byte that UTF-8 cannot read, kept in a name (see nativeName).
constexpr char16_t kKeptByte = 0xDC00;
bool isKeptByte(QStringView s, qsizetype i) {
    const char16_t c = s[i].unicode();
    return c >= kKeptByte + 0x80 && c <= kKeptByte + 0xFF && !(i > 0 && s[i - 1].isHighSurrogate());
}

// The entry of `folder` that matches `name` without regard to case; the first in name order when
// several do (a folder may hold "a.shp" and "A.SHP" on Linux). Names that are not UTF-8 are read as
// CP932 and count only when no other name matches. Empty when none does.
QString matchInFolder(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(nativeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir) return {};
    QString best;
    int bestRank = 3;  // 0 a UTF-8 name, 1 a CP932 name spelled the same, 2 one that differs in case
    while (dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        const QString candidate = fromNativeName(raw);
        int rank = 3;
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
            rank = 0;
        } else if (bestRank > 0 && !QByteArrayView(raw).isValidUtf8()) {
            const QString read = fromCp932(raw);
            if (read == name) rank = 1;
            else if (read.compare(name, Qt::CaseInsensitive) == 0) rank = 2;
        }
        if (rank < bestRank || (rank == bestRank && rank < 3 && candidate < best)) {
            best = candidate;
            bestRank = rank;
        }
    }
    ::closedir(dir);
    return best;
}

// The folder part of a path ("" for a bare name).
QString tempNameBeside(const QString& path) {
    const QString folder = folderOf(path);
    const QString base = path.mid(path.lastIndexOf(u'/') + 1);
    const QString tag = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
    const QString name = u'.' + base + u'.' + tag + QStringLiteral(".tmp");
    return folder.isEmpty() ? name : joinPath(folder, name);
}

}  // namespace

QByteArray nativeName(const QString& path) {
    QByteArray out;
    out.reserve(path.size() * 3);
    const QStringView view(path);
    qsizetype run = 0;  // start of the text since the last kept byte
    for (qsizetype i = 0; i < view.size(); ++i) {
        if (!isKeptByte(view, i)) continue;
        out += view.mid(run, i - run).toUtf8();
        out += char(view[i].unicode() - kKeptByte);
        run = i + 1;
    }
    out += view.mid(run).toUtf8();
    return out;
}

QString fromNativeName(const QByteArray& bytes) {
    if (QByteArrayView(bytes).isValidUtf8()) return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (const int len = utf8Sequence(p + i, n - i)) {
            out += QString::fromUtf8(bytes.constData() + i, len);
            i += len;
        } else {
            out += QChar(char16_t(kKeptByte + p[i]));
            ++i;
        }
    }
    return out;
}

QString displayPath(const QString& path) {
    QStringList parts = path.split(u'/');
    for (QString& part : parts) {
        bool kept = false;
        for (qsizetype i = 0; i < part.size() && !kept; ++i) kept = isKeptByte(part, i);
        if (!kept) continue;
        // Bytes that are no CP932 either stay as they are, so the path still names the file.
        const QString read = fromCp932(nativeName(part));
        if (!read.contains(QChar::ReplacementCharacter)) part = read;
    }
    return parts.join(u'/');
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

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

bool sameFile(const QString& a, const QString& b, Io& io) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QString ra = io.resolve(a), rb = io.resolve(b);
    const Io::Stat sa = io.stat(ra), sb = io.stat(rb);
    if (sa.version.known() && sb.version.known()) return sa.version.sameFile(sb.version);
    if ((sa.kind == Io::Kind::None) != (sb.kind == Io::Kind::None)) return false;
    return io.canonical(ra).compare(io.canonical(rb), Qt::CaseInsensitive) == 0;
}

bool inFolder(const QString& folder, const QString& path, Io& io) {
    if (folder.isEmpty() || path.isEmpty()) return false;
    const Io::Stat what = io.stat(io.resolve(folder));
    const QString canonicalPath = io.canonical(path);
    if (what.kind != Io::Kind::Folder || !what.version.known()) {
        // A folder that is not there, or an Io that cannot tell what it is: by the paths' text.
        return canonicalPath.startsWith(joinPath(io.canonical(folder), {}), Qt::CaseInsensitive);
    }
    // Every other path to the folder (a bind mount, a link the canonical path does not pass) is
    // still the folder: each existing folder above the path is compared with it by what it is.
    for (qsizetype slash = canonicalPath.lastIndexOf(u'/'); slash >= 0; slash = canonicalPath.lastIndexOf(u'/', slash - 1)) {
        const Io::Stat above = io.stat(slash == 0 ? QStringLiteral("/") : canonicalPath.left(slash));
        if (above.kind == Io::Kind::Folder && above.version.sameFile(what.version)) return true;
        if (slash == 0) break;
    }
    return false;
}

QString writeTarget(const QString& path, Io& io) {
    const QString resolved = io.resolve(path);
    return io.stat(resolved).link ? io.canonical(resolved) : resolved;
}

QString saveTarget(const QString& path, Io& io) {
    const QString resolved = io.resolve(path);
    errno = 0;
    const Io::Stat st = io.stat(resolved);
    if (st.link && st.kind == Io::Kind::None) {
        const QString shown = displayPath(resolved);
        if (errno == ELOOP) raise(err::PathFileAccess, QStringLiteral("%1：シンボリックリンクが循環しています").arg(shown));
        raise(err::PathFileAccess, QStringLiteral("%1：シンボリックリンクのリンク先がありません").arg(shown));
    }
    return st.link ? io.canonical(resolved) : resolved;
}

bool fileExists(const QString& path, Io& io) { return io.stat(io.resolve(path)).kind == Io::Kind::File; }

bool folderExists(const QString& path, Io& io) { return io.stat(io.resolve(path)).kind == Io::Kind::Folder; }

qint64 fileLength(const QString& path, Io& io) {
    const Io::Stat st = io.stat(io.resolve(path));
    return st.kind == Io::Kind::File ? st.size : -1;
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes, Io& io) {
    const QString resolved = io.resolve(path);
    const Io::Stat st = io.stat(resolved);
    if (st.kind != Io::Kind::File || st.size > maxBytes) return std::nullopt;
    auto file = io.open(resolved, "rb");
    if (!file) return std::nullopt;
    QByteArray out;
    char buffer[1 << 14];
    for (;;) {
        const int64_t n = file->read(buffer, sizeof buffer);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        out.append(buffer, static_cast<qsizetype>(n));
        if (out.size() > maxBytes) return std::nullopt;  // it grew since
    }
    return out;
}

void copyFile(const QString& from, const QString& to, Io& io) {
    const QString source = io.resolve(from);
    if (io.stat(source).kind != Io::Kind::File) raise(err::FileNotFound);
    const QString target = io.resolve(to);
    if (sameFile(source, target, io)) return;  // a copy onto itself leaves the file as it is

    errno = 0;
    auto in = io.open(source, "rb");
    if (!in) raiseFileError(errno, err::PathFileAccess);
    const QString temp = tempNameBeside(target);
    auto out = io.open(temp, "wb");
    if (!out) raiseFileError(errno, err::PathFileAccess);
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
        raiseFileError(error, err::PathFileAccess);
    }
}

void removeFile(const QString& path, Io& io) {
    const QString resolved = io.resolve(path);
    const Io::Stat st = io.stat(resolved);
    if (!st.link && st.kind != Io::Kind::File && st.kind != Io::Kind::Other) raise(err::FileNotFound);
    errno = 0;
    if (!io.remove(resolved)) {
        if (errno == ENOENT) raise(err::FileNotFound);
        raiseFileError(errno, err::PathFileAccess);
    }
}

bool removeFileIfExists(const QString& path, Io& io) {
    const QString resolved = io.resolve(path);
    const Io::Stat st = io.stat(resolved);
    if (!st.link && st.kind != Io::Kind::File && st.kind != Io::Kind::Other) return false;
    return io.remove(resolved);
}

bool removeTree(const QString& folder, Io& io) { return io.removeTree(io.resolve(folder)); }

void raiseFileError(int errnoValue, int fallback, const QString& path) {
    const int number = fileErrorNumber(errnoValue, fallback);
    // Without a cause from the system the runtime's own text says what failed.
    const QString cause = errnoValue ? osCauseText(errnoValue) : standardText(number);
    raise(number, path.isEmpty() ? cause : displayPath(path) + QStringLiteral("：") + cause);
}

namespace {

void writeAtomicTo(const QString& target, const QByteArray& bytes, Io& io) {
    const QString temp = tempNameBeside(target);
    errno = 0;
    auto file = io.open(temp, "wb");
    if (!file) raiseFileError(errno, err::PathFileAccess);
    bool ok = file->write(bytes.constData(), bytes.size()) == bytes.size();
    int error = ok ? 0 : errno;
    if (!file->flush() && ok) ok = false, error = errno;
    if (!file->close() && ok) ok = false, error = errno;
    file.reset();
    if (!ok) {
        io.remove(temp);
        raise(err::DiskFull, osCauseText(error ? error : ENOSPC));
    }
    errno = 0;
    if (!io.rename(temp, target)) {
        error = errno;
        io.remove(temp);
        raise(err::PathFileAccess, error ? osCauseText(error) : standardText(err::PathFileAccess));
    }
}

}  // namespace

void writeFileAtomic(const QString& path, const QByteArray& bytes, Io& io) {
    writeAtomicTo(saveTarget(path, io), bytes, io);
}

void writeOwnFileAtomic(const QString& path, const QByteArray& bytes, Io& io) {
    writeAtomicTo(io.resolve(path), bytes, io);
}

}  // namespace vb
