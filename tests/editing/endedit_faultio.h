#pragma once
// An Io that forwards to another and counts every call that changes a file (an open for writing,
// each write, flush and close of such a file, rename, link, remove), so that a test can make exactly the
// k-th of them fail, or kill the process right before it (SIGKILL: nothing of the program runs
// after it, as when the machine's owner ends it or it crashes).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>

#include "platform/vb/io.h"

namespace edittest {

class FaultIo : public vb::ForwardingIo {
public:
    enum class Mode { Count, Fail, Kill };
    FaultIo(vb::Io& io, Mode mode = Mode::Count, int at = 0) : ForwardingIo(io), mode_(mode), at_(at) {}

    bool links = true;    // false: every link is refused, as a file system without them does
    int64_t names = 0;    // when set, every file tells this many names (hard links), as one of two names does
    int failErrno = EIO;  // what the failing call leaves in errno
    int calls = 0;        // changing calls seen so far
    QStringList trace;    // what each one was ("rename a -> b", "write x", ...)
    QStringList order;    // the changing calls and the folders synced ("sync f"), in the order made
    // Called right before each changing call and each folder's sync, with what it is: a save held
    // there while something else runs (another run of the program).
    std::function<void(const QString& what)> before;

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        const bool writing = QByteArray(mode).contains('w') || QByteArray(mode).contains('a') ||
                             QByteArray(mode).contains('+');
        if (writing && !step("open " + path)) return nullptr;
        auto f = inner_.open(path, mode);
        if (!f || !writing) return f;
        return std::make_unique<File>(std::move(f), *this, path);
    }
    bool remove(const QString& path) override { return step("remove " + path) && inner_.remove(path); }
    bool rename(const QString& from, const QString& to) override {
        return step("rename " + from + " -> " + to) && inner_.rename(from, to);
    }
    bool link(const QString& existing, const QString& newName) override {
        if (!step("link " + existing + " -> " + newName)) return false;
        if (links) return inner_.link(existing, newName);
        errno = EPERM;  // as on a file system without hard links (FAT)
        return false;
    }
    bool removeTree(const QString& folder) override { return step("removeTree " + folder) && inner_.removeTree(folder); }
    bool syncFolder(const QString& folder) override {
        if (before) before("sync " + folder);
        order << "sync " + folder;
        return inner_.syncFolder(folder);
    }
    Stat stat(const QString& path) override {
        Stat st = inner_.stat(path);
        if (names && st.kind == Kind::File) st.names = names;
        return st;
    }

    // False when this call is the one to fail; never returns when it is the one to die at.
    bool step(const QString& what) {
        if (before) before(what);
        ++calls;
        trace << what;
        order << what;
        if (calls != at_) return true;
        if (mode_ == Mode::Kill) std::raise(SIGKILL);
        if (mode_ == Mode::Fail) {
            errno = failErrno;
            return false;
        }
        return true;
    }

private:
    class File : public vb::ForwardingFile {
    public:
        File(std::unique_ptr<vb::IoFile> f, FaultIo& io, QString path)
            : ForwardingFile(std::move(f)), io_(io), path_(std::move(path)) {}
        int64_t write(const void* b, int64_t n) override { return io_.step("write " + path_) ? f_->write(b, n) : 0; }
        bool flush() override { return io_.step("flush " + path_) && f_->flush(); }
        bool close() override {
            const bool ok = io_.step("close " + path_);
            return f_->close() && ok;
        }

    private:
        FaultIo& io_;
        QString path_;
    };

    Mode mode_;
    int at_;
};

// Runs `save` in a process of its own through a FaultIo over `io` that kills it right before its k-th
// changing call; succeeds when the process ended so.
inline ::testing::AssertionResult killedAt(vb::Io& io, int k, const std::function<void(vb::Io&)>& save) {
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "no fork";
    if (child == 0) {
        FaultIo dying(io, FaultIo::Mode::Kill, k);
        try {
            save(dying);
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "no wait";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return ::testing::AssertionFailure() << "ended with " << status;
    return ::testing::AssertionSuccess();
}

}  // namespace edittest
