#include "platform/vb/io.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/vb/folderlock.h"
#include "platform/vb/paths.h"

namespace vb {
namespace {

// The mount a path leads into (links followed), as the kernel numbers it: the number no other mount
// gets while the system runs where the kernel gives it (Linux 6.8), else the mount's present number,
// which a mount made after this one was unmounted may take again. 0 where the kernel tells neither.
#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif
uint64_t mountOf(const QByteArray& name) {
    struct statx sx;
    if (::statx(AT_FDCWD, name.constData(), AT_NO_AUTOMOUNT, STATX_MNT_ID | STATX_MNT_ID_UNIQUE, &sx) != 0) return 0;
    return (sx.stx_mask & (STATX_MNT_ID | STATX_MNT_ID_UNIQUE)) != 0 ? sx.stx_mnt_id : 0;
}

class DiskFile : public IoFile {
public:
    explicit DiskFile(FILE* f) : f_(f) {}
    ~DiskFile() override { close(); }
    int64_t read(void* buffer, int64_t size) override {
        size_t n = std::fread(buffer, 1, static_cast<size_t>(size), f_);
        return (n == 0 && std::ferror(f_)) ? -1 : static_cast<int64_t>(n);
    }
    int64_t write(const void* buffer, int64_t size) override {
        return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(size), f_));
    }
    bool seek(int64_t offset, int whence) override { return fseeko(f_, offset, whence) == 0; }
    int64_t tell() const override { return ftello(f_); }
    // Down to the disk: a rename that follows must not publish a file whose bytes are still in flight.
    bool flush() override { return std::fflush(f_) == 0 && ::fsync(fileno(f_)) == 0; }
    bool close() override {
        if (!f_) return true;
        bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        return ok;
    }

private:
    FILE* f_;
};

// A file created or replaced by name ("w" and "a" modes) is that name's own file: a symbolic link
// standing under the name is replaced by the new file, never followed, as a rename over it does. A
// link left under a scratch name (in SPTEMP, in temp) must not lead a write to a file elsewhere.
FILE* openForWriting(const QByteArray& name, const char* mode) {
    const bool update = std::strchr(mode, '+') != nullptr;
    const int flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | O_NOFOLLOW |
                      (mode[0] == 'w' ? O_TRUNC : O_APPEND);
    int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0 && errno == ELOOP) {
        struct stat st;
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(name.constData()) == 0)
            fd = ::open(name.constData(), flags | O_EXCL, 0666);
        else
            errno = ELOOP;
    }
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

// The disk's hold: an open lock file, locked. Let go, the file goes while it is a plain file, empty
// and still the file under its name, then the lock with the descriptor.
class DiskHold : public Io::Hold {
public:
    DiskHold(int fd, QByteArray name) : fd_(fd), name_(std::move(name)) {}
    ~DiskHold() override {
        struct stat opened, named;
        if (fd_ >= 0 && ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size == 0 &&
            ::lstat(name_.constData(), &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlink(name_.constData());
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_;
    QByteArray name_;
};

class DiskIo : public Io {
public:
    std::unique_ptr<IoFile> open(const QString& path, const char* mode) override {
        const QByteArray name = nativeName(path);
        FILE* f = mode && (mode[0] == 'w' || mode[0] == 'a') ? openForWriting(name, mode) : std::fopen(name.constData(), mode);
        if (!f) return nullptr;
        return std::make_unique<DiskFile>(f);
    }
    bool remove(const QString& path) override { return std::remove(nativeName(path).constData()) == 0; }
    bool rename(const QString& from, const QString& to) override {
        return std::rename(nativeName(from).constData(), nativeName(to).constData()) == 0;
    }
    bool link(const QString& existing, const QString& newName) override {
        return ::link(nativeName(existing).constData(), nativeName(newName).constData()) == 0;
    }
    bool renameNoReplace(const QString& from, const QString& to) override {
        const QByteArray f = nativeName(from), t = nativeName(to);
        if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        // A file system that cannot rename so: a second name, which is never made over another file,
        // then the first name goes.
        if (::link(f.constData(), t.constData()) == 0) return ::unlink(f.constData()) == 0;
        if (errno == EEXIST) return false;
        return Io::renameNoReplace(from, to);
    }
    QString resolve(const QString& path) override { return resolvePath(path); }
    QString canonical(const QString& path) override {
        const QString resolved = resolvePath(path);
        const QString absolute = resolved.startsWith(u'/') ? resolved : joinPath(QDir::currentPath(), resolved);
        // The longest leading part that exists, with its links followed and each ".." taken from
        // where the link before it led, as the system takes it; the names below it as given.
        QStringList missing;
        for (QString head = absolute;;) {
            if (char* real = ::realpath(nativeName(head).constData(), nullptr)) {
                QString out = fromNativeName(real);
                std::free(real);
                for (auto name = missing.crbegin(); name != missing.crend(); ++name) out = joinPath(out, *name);
                return QDir::cleanPath(out);
            }
            const qsizetype slash = head.lastIndexOf(u'/');
            if (slash <= 0) return QDir::cleanPath(absolute);
            missing << head.mid(slash + 1);
            head = head.left(slash);
        }
    }
    bool flushesConcurrently() const override { return true; }

    Stat stat(const QString& path) override {
        Stat out;
        const QByteArray name = nativeName(path);
        struct stat st;
        // A name that is not there (no entry, or a file on the way where a folder should be) is
        // missing; any other failure leaves it out of reach.
        const auto failed = [&] {
            if (errno != ENOENT && errno != ENOTDIR) out.error = errno;
            return out;
        };
        if (::lstat(name.constData(), &st) != 0) return failed();
        out.link = S_ISLNK(st.st_mode);
        if (out.link && ::stat(name.constData(), &st) != 0) {
            if (errno == ENOENT || errno == ELOOP) return out;  // a dangling link leads nowhere
            return failed();
        }
        if (S_ISREG(st.st_mode)) {
            out.kind = Kind::File;
            out.size = static_cast<int64_t>(st.st_size);
            out.version = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), out.size,
                           int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, mountOf(name)};
            out.names = static_cast<int64_t>(st.st_nlink);
        } else {
            out.kind = S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
            // What the folder is: the same folder by whatever path it is reached, and the mount it
            // was reached through.
            if (out.kind == Kind::Folder)
                out.version = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0, 0, mountOf(name)};
        }
        return out;
    }

    QStringList list(const QString& folder) override {
        QStringList out;
        DIR* dir = ::opendir(nativeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
        if (!dir) return out;
        while (dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            out << fromNativeName(entry->d_name);
        }
        ::closedir(dir);
        out.sort();
        return out;
    }

    std::unique_ptr<Hold> hold(const QString& path) override {
        const QByteArray name = nativeName(path);
        // A file system that locks nothing tells nobody apart there: the hold is had without a lock.
        const LockedFile file = lockFileAt(AT_FDCWD, name);
        if (file.fd < 0) {
            errno = file.error;
            return nullptr;
        }
        return std::make_unique<DiskHold>(file.fd, name);
    }
    bool syncFolder(const QString& folder) override {
        const int fd = ::open(nativeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int result = ::fsync(fd);
        // A file system that syncs no folder (some network and FUSE ones) keeps its entries as it does.
        if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EROFS || errno == EOPNOTSUPP)) result = 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        return result == 0;
    }

    bool removeTree(const QString& folder) override {
        const QByteArray name = nativeName(folder);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0) return errno == ENOENT;
        if (!S_ISDIR(st.st_mode)) return ::unlink(name.constData()) == 0;  // a link is removed, not followed
        // Depth first, on the entries themselves: FTW_PHYS reports a symbolic link as a link, and
        // remove() on it deletes the link only.
        auto removeEntry = [](const char* p, const struct stat*, int, struct FTW*) -> int {
            return std::remove(p) == 0 || errno == ENOENT ? 0 : -1;
        };
        if (::nftw(name.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0) return false;
        return ::lstat(name.constData(), &st) != 0;
    }
};

}  // namespace

QString Io::canonical(const QString& path) { return QDir::cleanPath(resolve(path)); }

std::unique_ptr<Io::Hold> Io::hold(const QString&) { return std::make_unique<Hold>(); }

bool Io::renameNoReplace(const QString& from, const QString& to) {
    const Stat st = stat(to);
    if (st.kind != Kind::None || st.link) {
        errno = EEXIST;
        return false;
    }
    return rename(from, to);
}

bool Io::link(const QString&, const QString&) {
    errno = ENOTSUP;
    return false;
}

Io& Io::disk() {
    static DiskIo io;
    return io;
}

struct MemoryIo::State {
    std::map<QString, QByteArray> files;
    std::set<QString> folders;
    int64_t writeLimit = -1;  // bytes that may still be written; -1 for no limit
    bool failOpens = false;
    // Each file's version (Io::Stat::Version): an inode given when the file is made and kept through a
    // rename, and the tick of a clock at its last write.
    struct Stamp {
        uint64_t inode = 0;
        int64_t written = 0;
    };
    std::map<QString, Stamp> stamps;
    uint64_t lastInode = 0;
    std::set<QString> holds;  // lower case
    int64_t clock = 0;
    void touch(const QString& path) {
        Stamp& s = stamps[path];
        if (s.inode == 0) s.inode = ++lastInode;
        s.written = ++clock;
    }
};

namespace {

class MemoryFile : public IoFile {
public:
    MemoryFile(std::shared_ptr<MemoryIo::State> state, QString path, bool canRead, bool canWrite, bool append)
        : state_(std::move(state)), path_(std::move(path)), canRead_(canRead), canWrite_(canWrite),
          append_(append) {}

    int64_t read(void* buffer, int64_t size) override {
        if (!canRead_ || size < 0) return -1;
        const QByteArray* bytes = data();
        if (!bytes) return -1;
        const int64_t n = std::clamp<int64_t>(bytes->size() - pos_, 0, size);
        if (n > 0) std::memcpy(buffer, bytes->constData() + pos_, static_cast<size_t>(n));
        pos_ += n;
        return n;
    }
    int64_t write(const void* buffer, int64_t size) override {
        QByteArray* bytes = data();
        if (!canWrite_ || !bytes || size < 0) return 0;
        int64_t n = size;
        if (state_->writeLimit >= 0) {
            n = std::min(n, state_->writeLimit);
            state_->writeLimit -= n;
            if (n < size) errno = ENOSPC;
        }
        if (append_) pos_ = bytes->size();
        if (pos_ > bytes->size()) bytes->resize(static_cast<qsizetype>(pos_), '\0');
        const int64_t end = pos_ + n;
        if (end > bytes->size()) bytes->resize(static_cast<qsizetype>(end));
        if (n > 0) std::memcpy(bytes->data() + pos_, buffer, static_cast<size_t>(n));
        pos_ = end;
        state_->touch(path_);
        return n;
    }
    bool seek(int64_t offset, int whence) override {
        const QByteArray* bytes = data();
        if (!bytes) return false;
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos_ : bytes->size();
        if (base + offset < 0) return false;
        pos_ = base + offset;
        return true;
    }
    int64_t tell() const override { return pos_; }
    bool flush() override { return data() != nullptr; }
    bool close() override { return true; }

private:
    // The file may have been removed or renamed away while open; it then reads and writes nothing.
    QByteArray* data() {
        auto it = state_->files.find(path_);
        return it == state_->files.end() ? nullptr : &it->second;
    }

    std::shared_ptr<MemoryIo::State> state_;
    QString path_;
    bool canRead_, canWrite_, append_;
    int64_t pos_ = 0;
};

}  // namespace

MemoryIo::MemoryIo() : state_(std::make_shared<State>()) {}
MemoryIo::~MemoryIo() = default;

void MemoryIo::put(const QString& path, const QByteArray& bytes) {
    state_->files[path] = bytes;
    state_->touch(path);
}

namespace {
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}
}  // namespace

void MemoryIo::addFolder(const QString& path) { state_->folders.insert(withoutTrailingSlash(path)); }

QByteArray MemoryIo::get(const QString& path) const {
    auto it = state_->files.find(path);
    return it == state_->files.end() ? QByteArray() : it->second;
}

bool MemoryIo::has(const QString& path) const { return state_->files.count(path) != 0; }

QStringList MemoryIo::paths() const {
    QStringList out;
    for (const auto& [path, bytes] : state_->files) out << path;
    return out;
}

void MemoryIo::failWritesAfter(int64_t bytes) { state_->writeLimit = bytes; }
void MemoryIo::failOpens(bool fail) { state_->failOpens = fail; }

std::unique_ptr<IoFile> MemoryIo::open(const QString& path, const char* mode) {
    if (state_->failOpens || !mode || !*mode) {
        errno = EIO;
        return nullptr;
    }
    const bool plus = std::strchr(mode, '+') != nullptr;
    auto it = state_->files.find(path);
    switch (mode[0]) {
    case 'r':
        if (it == state_->files.end()) {
            errno = ENOENT;
            return nullptr;
        }
        return std::make_unique<MemoryFile>(state_, path, true, plus, false);
    case 'w':
        state_->files[path].clear();
        state_->touch(path);
        return std::make_unique<MemoryFile>(state_, path, plus, true, false);
    case 'a':
        if (it == state_->files.end()) {
            state_->files[path];
            state_->touch(path);
        }
        return std::make_unique<MemoryFile>(state_, path, plus, true, true);
    default:
        return nullptr;
    }
}

bool MemoryIo::remove(const QString& path) {
    state_->stamps.erase(path);
    if (state_->files.erase(path) != 0) return true;
    errno = ENOENT;
    return false;
}

bool MemoryIo::rename(const QString& from, const QString& to) {
    auto it = state_->files.find(from);
    if (it == state_->files.end()) {
        errno = ENOENT;
        return false;
    }
    if (from == to) return true;
    QByteArray bytes = std::move(it->second);
    state_->files.erase(it);
    state_->files[to] = std::move(bytes);
    state_->stamps[to] = state_->stamps[from];
    state_->stamps.erase(from);
    return true;
}

bool MemoryIo::link(const QString& existing, const QString& newName) {
    auto it = state_->files.find(existing);
    if (it == state_->files.end()) {
        errno = ENOENT;
        return false;
    }
    if (state_->files.count(newName) != 0) {
        errno = EEXIST;
        return false;
    }
    const QByteArray bytes = it->second;
    state_->files[newName] = bytes;
    state_->touch(newName);
    return true;
}

QString MemoryIo::resolve(const QString& path) {
    if (has(path)) return path;
    // A stored file, or a folder named by a stored path, that matches without regard to case.
    const QString want = withoutTrailingSlash(path);
    auto match = [&](const QString& stored) {
        return stored.size() >= want.size() && (stored.size() == want.size() || stored[want.size()] == u'/') &&
               QStringView(stored).left(want.size()).compare(want, Qt::CaseInsensitive) == 0;
    };
    for (const auto& [stored, bytes] : state_->files) {
        if (match(stored)) return stored.left(want.size());
    }
    for (const QString& stored : state_->folders) {
        if (match(stored)) return stored.left(want.size());
    }
    return path;
}

Io::Stat MemoryIo::stat(const QString& path) {
    Stat out;
    auto it = state_->files.find(path);
    if (it != state_->files.end()) {
        out.kind = Kind::File;
        out.size = it->second.size();
        const State::Stamp& stamp = state_->stamps[path];
        out.version = {1, stamp.inode, out.size, stamp.written, 1};  // one device, mounted once
        out.names = 1;  // a link here copies the bytes
        return out;
    }
    const QString folder = withoutTrailingSlash(path);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    auto below = state_->files.lower_bound(prefix);
    if (state_->folders.count(folder) || (below != state_->files.end() && below->first.startsWith(prefix)))
        out.kind = Kind::Folder;
    return out;
}

QStringList MemoryIo::list(const QString& folder) {
    const QString base = withoutTrailingSlash(folder);
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    std::set<QString> names;
    auto add = [&](const QString& stored) {
        if (!stored.startsWith(prefix) || stored.size() == prefix.size()) return;
        names.insert(stored.mid(prefix.size()).section(u'/', 0, 0));
    };
    for (auto it = state_->files.lower_bound(prefix); it != state_->files.end() && it->first.startsWith(prefix); ++it)
        add(it->first);
    for (const QString& stored : state_->folders) add(stored);
    return QStringList(names.begin(), names.end());
}

bool MemoryIo::removeTree(const QString& folder) {
    const QString base = withoutTrailingSlash(folder);
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    state_->files.erase(base);
    state_->stamps.erase(base);
    for (auto it = state_->files.lower_bound(prefix); it != state_->files.end() && it->first.startsWith(prefix);) {
        state_->stamps.erase(it->first);
        it = state_->files.erase(it);
    }
    for (auto it = state_->folders.begin(); it != state_->folders.end();)
        it = (*it == base || it->startsWith(prefix)) ? state_->folders.erase(it) : std::next(it);
    return true;
}

}  // namespace vb

namespace vb {

namespace {

class MemoryHold : public Io::Hold {
public:
    MemoryHold(std::shared_ptr<MemoryIo::State> state, QString name) : state_(std::move(state)), name_(std::move(name)) {}
    ~MemoryHold() override;

private:
    std::shared_ptr<MemoryIo::State> state_;
    QString name_;
};

}  // namespace

std::unique_ptr<Io::Hold> MemoryIo::hold(const QString& path) {
    const QString name = path.toLower();
    if (!state_->holds.insert(name).second) {
        errno = EWOULDBLOCK;
        return nullptr;
    }
    return std::make_unique<MemoryHold>(state_, name);
}

MemoryHold::~MemoryHold() { state_->holds.erase(name_); }

}  // namespace vb
