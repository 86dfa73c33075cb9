#include "platform/vb/folderlock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/vb/paths.h"

namespace vb {
namespace {

// 0 when the descriptor is locked, else the system's error.
int lockExclusive(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

// A file system that cannot lock that kind of file (a folder on some, any file on others);
// EOPNOTSUPP is ENOTSUP here.
bool cannotLock(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Times the lock file is opened anew when its name was replaced between the open and the lock.
constexpr int LockFileTries = 16;

// The cause told of a lock file's name that holds no plain file: a symbolic link, a folder, or
// anything else (a FIFO, a socket, a device).
int notAFile(mode_t mode) { return S_ISLNK(mode) ? ELOOP : S_ISDIR(mode) ? EISDIR : ENXIO; }

}  // namespace

LockedFile lockFileAt(int dirFd, const QByteArray& name) {
    // Never through a link, and never waiting: an open of a FIFO that took the name after the look
    // below would wait for a writer (as it can be read) or a reader. A plain file's lock ignores
    // O_NONBLOCK, and nothing is read from or written to it.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    for (int tries = 0; tries < LockFileTries; ++tries) {
        // Anything but a plain file under the name is the user's: it is not even opened (a device's
        // open may act), never locked, and never removed.
        struct stat named;
        if (::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(named.st_mode))
            return {-1, notAFile(named.st_mode)};
        int fd = ::openat(dirFd, name.constData(), O_RDWR | O_CREAT | flags, 0666);
        // A lock file this process may not write (one another account left in a folder the two use
        // in turn, or one on a read-only disk) is locked as it can be read: a lock needs no write
        // permission. Where it cannot be read either, or is missing, the cause is the first open's.
        const int writeError = fd < 0 ? errno : 0;
        if (writeError == EACCES || writeError == EPERM || writeError == EROFS)
            fd = ::openat(dirFd, name.constData(), O_RDONLY | flags);
        if (fd < 0) return {-1, writeError};
        // What took the name between the look and the open is let go unlocked as well.
        struct stat opened;
        int error = ::fstat(fd, &opened) != 0 ? errno : S_ISREG(opened.st_mode) ? 0 : notAFile(opened.st_mode);
        if (error != 0) {
            ::close(fd);
            return {-1, error};
        }
        error = lockExclusive(fd);
        if (error == EWOULDBLOCK) {
            ::close(fd);
            return {-1, EWOULDBLOCK};
        }
        // A network file system that locks only a file open for writing (EBADF) fails for the first
        // open's cause.
        if (error == EBADF && writeError != 0) error = writeError;
        if (error != 0) {
            if (cannotLock(error)) return {fd, error};
            ::close(fd);
            return {-1, error};
        }
        // A process that opened the name before it was removed or replaced holds a file no longer
        // in the folder: the lock counts only on the file under the name.
        if (::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return {fd, 0};
        ::close(fd);
    }
    return {-1, EAGAIN};
}

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept
    : folderFd_(std::exchange(other.folderFd_, -1)), fileFd_(std::exchange(other.fileFd_, -1)),
      cause_(other.cause_), failedPath_(std::move(other.failedPath_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        folderFd_ = std::exchange(other.folderFd_, -1);
        fileFd_ = std::exchange(other.fileFd_, -1);
        cause_ = other.cause_;
        failedPath_ = std::move(other.failedPath_);
    }
    return *this;
}

void FolderLock::release() {
    closeFd(fileFd_);
    closeFd(folderFd_);
}

FolderLock::Outcome FolderLock::fail(int cause, const QString& path) {
    release();
    cause_ = cause;
    failedPath_ = path;
    return Outcome::Failed;
}

FolderLock::Outcome FolderLock::take(const QString& folder, const QString& lockFileName) {
    release();
    cause_ = 0;
    failedPath_.clear();
    folderFd_ = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return fail(errno, folder);
    const int folderError = lockExclusive(folderFd_);
    if (folderError == EWOULDBLOCK) {
        release();
        return Outcome::Taken;
    }
    if (folderError != 0 && !cannotLock(folderError)) return fail(folderError, folder);

    // The lock file is opened in the folder just opened, whatever its path leads to by now: the lock
    // is the folder's own file.
    const QString lockPath = joinPath(folder, lockFileName);
    const LockedFile file = lockFileAt(folderFd_, nativeName(lockFileName));
    if (file.fd < 0) {
        if (file.error != EWOULDBLOCK) return fail(file.error, lockPath);
        release();
        return Outcome::Taken;
    }
    fileFd_ = file.fd;
    if (file.error != 0) {
        if (folderError != 0) return fail(file.error, lockPath);
        closeFd(fileFd_);  // the folder's lock holds alone
        return Outcome::Held;
    }
    if (folderError != 0) closeFd(folderFd_);  // the lock file's lock holds alone
    return Outcome::Held;
}

}  // namespace vb
