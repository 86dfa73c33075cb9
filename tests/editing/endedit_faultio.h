#pragma once
// An Io that forwards to another and counts every call that changes a file (an open for writing,
// each write, flush and close of such a file, rename, link, remove), so that a test can make exactly the
// k-th of them fail, or kill the process right before it (SIGKILL: nothing of the program runs
// after it, as when the machine's owner ends it or it crashes).
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/vb/io.h"

namespace edittest {

class FaultIo : public vb::Io {
public:
    enum class Mode { Count, Fail, Kill };
    FaultIo(vb::Io& io, Mode mode = Mode::Count, int at = 0) : io_(io), mode_(mode), at_(at) {}

    bool links = true;    // false: every link is refused, as a file system without them does
    int failErrno = EIO;  // what the failing call leaves in errno
    int calls = 0;        // changing calls seen so far
    QStringList trace;    // what each one was ("rename a -> b", "write x", ...)

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        const bool writing = QByteArray(mode).contains('w') || QByteArray(mode).contains('a') ||
                             QByteArray(mode).contains('+');
        if (writing && !step("open " + path)) return nullptr;
        auto f = io_.open(path, mode);
        if (!f || !writing) return f;
        return std::make_unique<File>(std::move(f), *this, path);
    }
    bool remove(const QString& path) override { return step("remove " + path) && io_.remove(path); }
    bool rename(const QString& from, const QString& to) override {
        return step("rename " + from + " -> " + to) && io_.rename(from, to);
    }
    bool link(const QString& existing, const QString& newName) override {
        if (!step("link " + existing + " -> " + newName)) return false;
        if (links) return io_.link(existing, newName);
        errno = EPERM;  // as on a file system without hard links (FAT)
        return false;
    }
    QString resolve(const QString& path) override { return io_.resolve(path); }
    Stat stat(const QString& path) override { return io_.stat(path); }
    QStringList list(const QString& folder) override { return io_.list(folder); }
    bool removeTree(const QString& folder) override { return step("removeTree " + folder) && io_.removeTree(folder); }

    // False when this call is the one to fail; never returns when it is the one to die at.
    bool step(const QString& what) {
        ++calls;
        trace << what;
        if (calls != at_) return true;
        if (mode_ == Mode::Kill) std::raise(SIGKILL);
        if (mode_ == Mode::Fail) {
            errno = failErrno;
            return false;
        }
        return true;
    }

private:
    class File : public vb::IoFile {
    public:
        File(std::unique_ptr<vb::IoFile> f, FaultIo& io, QString path) : f_(std::move(f)), io_(io), path_(std::move(path)) {}
        int64_t read(void* b, int64_t n) override { return f_->read(b, n); }
        int64_t write(const void* b, int64_t n) override { return io_.step("write " + path_) ? f_->write(b, n) : 0; }
        bool seek(int64_t o, int w) override { return f_->seek(o, w); }
        int64_t tell() const override { return f_->tell(); }
        bool flush() override { return io_.step("flush " + path_) && f_->flush(); }
        bool close() override {
            const bool ok = io_.step("close " + path_);
            return f_->close() && ok;
        }

    private:
        std::unique_ptr<vb::IoFile> f_;
        FaultIo& io_;
        QString path_;
    };

    vb::Io& io_;
    Mode mode_;
    int at_;
};

}  // namespace edittest
