#pragma once
// A process's hold on a folder: an advisory lock that the operating system keeps for the open
// descriptors and drops when they close, whenever and however the process ends (a kill, a crash,
// a power cut that ends the machine's locks with it). Whether the folder is held is asked of the
// system; no file's content (a process number, a host) is judged, and a file removed by hand does
// not let a second process in beside the first.
//
// Two locks, each taken with flock(LOCK_EX | LOCK_NB):
// - on the folder itself, opened as a folder: it holds however the files in the folder are renamed
//   or removed, but a network file system (NFS) keeps it on the machine that took it;
// - on a lock file of a fixed name in the folder, created when missing: a network file system sends
//   this one to the server (NFS turns it into a lock on the whole file there), so processes on two
//   machines that share the folder see each other. The file carries nothing, and is never removed:
//   removing it while it is locked would let the next process create a fresh one and lock that.
//   One the process may not write (another account's, or one on a read-only disk) is locked as it
//   can be read. Anything but a plain file under its name (a FIFO, a socket, a device, a folder, a
//   symbolic link) fails the hold, naming it.
// Where the file system cannot lock one of the two (ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL) the other
// holds alone; where it can lock neither, the hold fails with that cause. Every descriptor is opened
// close-on-exec, so that a program started by the process does not keep the hold after it ends.
#include <QByteArray>
#include <QString>

namespace vb {

// A lock file opened and locked with flock(LOCK_EX | LOCK_NB): `name` in the folder open at dirFd (an
// absolute name with AT_FDCWD), made where it is missing, opened as it can be read where this process
// may not write it, and locked only while it is the file under the name (opened anew where the name
// was replaced between the open and the lock). Only a plain file is a lock file: the name is opened
// without following a symbolic link and without waiting (O_NONBLOCK: a FIFO's open waits for its
// other end), and anything else under it is neither opened (where it is seen first) nor locked.
//   - fd >= 0, error 0: locked;
//   - fd >= 0, error set: open, but the file system locks nothing there (ENOLCK, EOPNOTSUPP, ENOSYS,
//     EINVAL): the caller decides what that hold is worth;
//   - fd < 0: error EWOULDBLOCK where another process (or another descriptor of this one) holds it;
//     ELOOP, EISDIR or ENXIO where a symbolic link, a folder, or anything else that is no plain file
//     (a FIFO, a socket, a device) stands under the name; else the system's cause.
// The descriptor is opened close-on-exec; the caller closes it.
struct LockedFile {
    int fd = -1;
    int error = 0;
};
LockedFile lockFileAt(int dirFd, const QByteArray& name);

class FolderLock {
public:
    enum class Outcome {
        Held,      // this process holds the folder
        Taken,     // another process (or another hold in this one) holds it
        Failed,    // the folder cannot be held: cause() and failedPath() say why and where
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the folder (a symbolic link to a folder leads to that folder), with the lock file
    // lockFileName in it. A hold this object had before is let go first; on anything but Held
    // nothing is held.
    Outcome take(const QString& folder, const QString& lockFileName);
    // Lets the folder go; nothing in it is removed.
    void release();
    bool held() const { return folderFd_ >= 0 || fileFd_ >= 0; }

    // After Failed: the system's error (errno) and the path it concerns (the folder, or the lock file).
    int cause() const { return cause_; }
    const QString& failedPath() const { return failedPath_; }

private:
    Outcome fail(int cause, const QString& path);

    int folderFd_ = -1, fileFd_ = -1;
    int cause_ = 0;
    QString failedPath_;
};

}  // namespace vb
