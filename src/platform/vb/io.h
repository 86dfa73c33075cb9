#pragma once
// One small I/O interface under every file reader and writer (shapefile, dBASE, generate text,
// project, settings), so tests can feed truncated or hostile bytes and make a write fail half-way.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>

namespace vb {

class IoFile {
public:
    virtual ~IoFile() = default;
    // Reads size bytes; fewer only when the end of the file or an error comes first (so a short
    // count means the end, never "try again"). Returns the bytes read, 0 at the end, -1 on error.
    virtual int64_t read(void* buffer, int64_t size) = 0;
    virtual int64_t write(const void* buffer, int64_t size) = 0;   // bytes written, less on failure
    virtual bool seek(int64_t offset, int whence) = 0;             // whence: SEEK_SET, SEEK_CUR, SEEK_END
    virtual int64_t tell() const = 0;
    virtual bool flush() = 0;                                      // on disk: written through to the device
    virtual bool close() = 0;                                      // false when the data did not reach the file
};

class Io {
public:
    virtual ~Io() = default;
    // mode as fopen's ("rb", "rb+", "wb", "wb+", "ab"); nullptr when the file cannot be opened. The
    // path is taken as given; callers pass an existing file's name through resolve() first.
    virtual std::unique_ptr<IoFile> open(const QString& path, const char* mode) = 0;
    virtual bool remove(const QString& path) = 0;
    // Replaces an existing target.
    virtual bool rename(const QString& from, const QString& to) = 0;
    // Renames onto a name nothing lies under, never over what lies there (errno EEXIST): on the disk
    // in one step where the file system can (else through a second name, or, with neither, after a
    // look at the name); here after a look at the name.
    virtual bool renameNoReplace(const QString& from, const QString& to);
    // Gives an existing file a second name (a hard link): both names lead to the same file until one
    // of them is renamed over or removed. Fails when the new name is taken, and where the file system
    // has no such links (errno EPERM, ENOTSUP, ...), as an Io without them does.
    virtual bool link(const QString& existing, const QString& newName);
    // The path with existing names spelled as stored, matched without regard to case (paths.h
    // resolvePath for the disk). Readers and writers resolve through it before they open.
    virtual QString resolve(const QString& path) { return path; }
    // What the path names, spelled the one way every other path to it is: absolute, "." and ".."
    // taken, existing names resolved (resolve) and every symbolic link on the way followed, the
    // last name included; names that do not exist (yet) kept as given after the part that does.
    // Two paths to one existing file may still differ here only by a hard link (paths.h sameFile).
    virtual QString canonical(const QString& path);

    // What a path names, taken as given like open(): the kind and size of what it leads to (links
    // followed), and whether the name itself is a symbolic link (deletes never follow one).
    enum class Kind { None, File, Folder, Other };
    struct Stat {
        Kind kind = Kind::None;
        int64_t size = -1;  // bytes of a file, -1 otherwise
        bool link = false;
        // What tells a file's content from any later one: its device, inode and size and the time
        // of its last write. A write, or a replace or a rename of another file onto the name, gives
        // another version; a file renamed, or reached by another link, keeps its version (the time
        // of its last change of status, which a rename or a new link moves, is no part of it). All 0
        // where the Io cannot tell; an unknown version equals none.
        struct Version {
            uint64_t device = 0, inode = 0;
            int64_t bytes = 0, modifiedNs = 0;
            // The number of the mount the file was reached through: two numbers that differ are two
            // mounts (a medium mounted again), while one number may, on an older kernel, be a mount
            // made after another was unmounted. 0 where the Io cannot tell.
            uint64_t mount = 0;
            bool known() const { return inode != 0 || modifiedNs != 0; }
            bool same(const Version& o) const {
                return known() && device == o.device && inode == o.inode && bytes == o.bytes &&
                       modifiedNs == o.modifiedNs;
            }
            // The same bytes, as far as versions tell: same(), or, on another mount, the same size
            // and time of the last write. A medium mounted again (a stick plugged back in, a share
            // connected again) comes under another device number, or, through FUSE, under the same
            // device number in another mount, and FUSE numbers its files anew, while each file keeps
            // its bytes and times; a write there moves the time as it does anywhere. A file replaced
            // on the same mount is another version. Not for judging that a file is the very one seen
            // before (before removing it, or reading on through a file held open): same() is for that.
            bool sameBytes(const Version& o) const {
                const bool anotherMount = device != o.device || (mount != 0 && o.mount != 0 && mount != o.mount);
                return same(o) || (known() && o.known() && anotherMount && bytes == o.bytes &&
                                   modifiedNs == o.modifiedNs);
            }
            // One file (or one folder), whatever its content: the same device and inode, both known.
            bool sameFile(const Version& o) const {
                return known() && o.known() && device == o.device && inode == o.inode;
            }
            // One folder reached through one mount: a place to write where the user chose it. A
            // mount point left empty once its medium is taken out is another folder, and one bound
            // elsewhere (a bind mount) another mount, though either may keep the device number.
            bool samePlace(const Version& o) const {
                return sameFile(o) && (mount == 0 || o.mount == 0 || mount == o.mount);
            }
        };
        Version version;  // of a file; of a folder, its device, inode and mount alone
        // Both name one file (a hard link, a symbolic link, another spelling), whatever its content.
        bool sameFileAs(const Stat& o) const {
            return kind == Kind::File && o.kind == Kind::File && version.sameFile(o.version);
        }
        // The names a file has (hard links, st_nlink): more than one where another folder or name
        // leads to the same file. 0 where the Io cannot tell.
        int64_t names = 0;
        // Why nothing could be told of the path when that was not its absence (errno: EACCES, EIO,
        // ESTALE, ...): the path is out of reach, not missing. 0 for a path that exists or that is
        // not there.
        int error = 0;
    };
    virtual Stat stat(const QString& path) = 0;
    // The names (not paths) of the entries of a folder, sorted; empty when it cannot be read.
    virtual QStringList list(const QString& folder) = 0;
    // Makes the folder's entries as they are now (names made, renamed and removed in it) last through
    // a power cut, as a flush makes a file's bytes last. True where the Io keeps nothing to sync, and
    // where the file system syncs no folder of its own accord.
    virtual bool syncFolder(const QString& folder) {
        (void)folder;
        return true;
    }
    // Deletes a folder tree without following symbolic links and without entering other mounted file
    // systems; a link or a file given here is removed itself. True when nothing of it remains.
    virtual bool removeTree(const QString& folder) = 0;

    // A hold a process keeps on what a lock file stands for (a set of files it is saving) while it
    // works on it: the system keeps it for the process, and a kill, a crash or a power cut lets it
    // go. Let go when the object goes.
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    // Takes the hold of the lock file at `path`: nullptr where another process, or another hold in
    // this one, has it (errno EWOULDBLOCK), or where it cannot be taken (errno the system's cause).
    // On the disk, the lock file is made where it is missing, locked with flock, and checked to be
    // the file under the name once locked; one that cannot be written is locked as it can be read;
    // where the file system locks nothing, the hold is had without a lock. Only a plain file is a
    // lock file: a symbolic link, a folder, or a FIFO, a socket or a device under the name is never
    // followed, waited on, locked or removed, and the hold fails (errno ELOOP, EISDIR, ENXIO:
    // vb::lockFileAt). Let go, the lock file goes while it is still a plain file, empty and under
    // its name: a lock file that a killed process left is removed by the next hold of it. An Io
    // without holds gives every hold asked for.
    virtual std::unique_ptr<Hold> hold(const QString& path);

    // Whether a file opened through this Io may be flushed on another thread while this thread goes
    // on with other files (the disk's may; the test implementations keep to one thread).
    virtual bool flushesConcurrently() const { return false; }

    // Failures set errno (ENOENT, EACCES, ENOSPC, ...) for the caller to report, on the disk and in
    // the test implementation alike.

    // The real file system; the default for every reader and writer.
    static Io& disk();
};

// An Io that passes every call to another; a wrapper (a test's faults, a writer's unsynced files)
// overrides only what it changes. Flushes stay on the caller's thread unless the wrapper says otherwise.
class ForwardingIo : public Io {
public:
    explicit ForwardingIo(Io& inner) : inner_(inner) {}
    std::unique_ptr<IoFile> open(const QString& path, const char* mode) override { return inner_.open(path, mode); }
    bool remove(const QString& path) override { return inner_.remove(path); }
    bool rename(const QString& from, const QString& to) override { return inner_.rename(from, to); }
    bool renameNoReplace(const QString& from, const QString& to) override { return inner_.renameNoReplace(from, to); }
    bool link(const QString& existing, const QString& newName) override { return inner_.link(existing, newName); }
    QString resolve(const QString& path) override { return inner_.resolve(path); }
    QString canonical(const QString& path) override { return inner_.canonical(path); }
    Stat stat(const QString& path) override { return inner_.stat(path); }
    QStringList list(const QString& folder) override { return inner_.list(folder); }
    bool syncFolder(const QString& folder) override { return inner_.syncFolder(folder); }
    bool removeTree(const QString& folder) override { return inner_.removeTree(folder); }
    std::unique_ptr<Hold> hold(const QString& path) override { return inner_.hold(path); }

protected:
    Io& inner_;
};

// An IoFile that passes every call to the file it holds.
class ForwardingFile : public IoFile {
public:
    explicit ForwardingFile(std::unique_ptr<IoFile> f) : f_(std::move(f)) {}
    int64_t read(void* b, int64_t n) override { return f_->read(b, n); }
    int64_t write(const void* b, int64_t n) override { return f_->write(b, n); }
    bool seek(int64_t o, int w) override { return f_->seek(o, w); }
    int64_t tell() const override { return f_->tell(); }
    bool flush() override { return f_->flush(); }
    bool close() override { return f_->close(); }

protected:
    std::unique_ptr<IoFile> f_;
};

// An Io that passes every call to another and counts the calls: what reaches the file system, for a
// test or a benchmark that looks at what a step of the program costs. The reads of a folder are
// counted on their own as well: a listing, and a resolve (which reads the folder on the disk to find
// a name spelled otherwise).
class CountingIo : public ForwardingIo {
public:
    explicit CountingIo(Io& inner) : ForwardingIo(inner) {}
    int64_t calls = 0;
    int64_t lists = 0, resolves = 0;

    std::unique_ptr<IoFile> open(const QString& path, const char* mode) override {
        ++calls;
        return inner_.open(path, mode);
    }
    bool remove(const QString& path) override {
        ++calls;
        return inner_.remove(path);
    }
    bool rename(const QString& from, const QString& to) override {
        ++calls;
        return inner_.rename(from, to);
    }
    bool link(const QString& existing, const QString& newName) override {
        ++calls;
        return inner_.link(existing, newName);
    }
    QString resolve(const QString& path) override {
        ++calls;
        ++resolves;
        return inner_.resolve(path);
    }
    QString canonical(const QString& path) override {
        ++calls;
        return inner_.canonical(path);
    }
    Stat stat(const QString& path) override {
        ++calls;
        return inner_.stat(path);
    }
    QStringList list(const QString& folder) override {
        ++calls;
        ++lists;
        return inner_.list(folder);
    }
    bool syncFolder(const QString& folder) override {
        ++calls;
        return inner_.syncFolder(folder);
    }
    bool removeTree(const QString& folder) override {
        ++calls;
        return inner_.removeTree(folder);
    }
};

// An in-memory file system for tests: files are byte arrays under their full path; a folder exists
// when it was added or holds a file; a limit on writes makes every write fail once the given number of bytes has been written in total
// (a write that crosses the limit writes the bytes up to it). Names resolve without regard to case,
// like the disk's. Open files share the stored bytes, so a reader sees what a writer wrote. A file's
// version (Stat::Version) is an inode given when it is made, kept through a rename, and the tick of
// a clock at its last write.
class MemoryIo : public Io {
public:
    MemoryIo();
    ~MemoryIo() override;
    void put(const QString& path, const QByteArray& bytes);
    void addFolder(const QString& path);
    QByteArray get(const QString& path) const;  // empty when absent
    bool has(const QString& path) const;
    QStringList paths() const;                  // every stored path, sorted
    void failWritesAfter(int64_t bytes);        // counted from the moment of the call; -1 lifts the limit
    void failOpens(bool fail);                  // every open fails while set

    std::unique_ptr<IoFile> open(const QString& path, const char* mode) override;
    bool remove(const QString& path) override;
    bool rename(const QString& from, const QString& to) override;
    // The bytes under the new name (nothing here writes through a second name).
    bool link(const QString& existing, const QString& newName) override;
    QString resolve(const QString& path) override;
    Stat stat(const QString& path) override;
    QStringList list(const QString& folder) override;
    bool removeTree(const QString& folder) override;
    // One hold a name (matched without regard to case) at a time, as the disk's; no lock file is made.
    std::unique_ptr<Hold> hold(const QString& path) override;

    struct State;  // shared with the open files

private:
    std::shared_ptr<State> state_;
};

}  // namespace vb
