#pragma once
// An Io that fails at the k-th write operation: every write(), flush() and close() of a file
// opened for writing and every rename() and link() counts as one, in call order. The failing
// operation does what a full disk does (a write stores nothing, a flush or close reports the data
// lost, a rename or link leaves the names as they were, errno ENOSPC); later operations go through
// again, so a writer that ignores a failure carries on and leaves what it leaves. Everything else
// passes to the Io underneath.
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/vb/io.h"

namespace robust {

class FaultIo : public vb::ForwardingIo {
public:
    explicit FaultIo(vb::Io& io, int failAt = 0) : ForwardingIo(io), failAt_(failAt) {}
    // Fails the k-th operation from now on (0: none) and counts afresh.
    void failAt(int k) {
        failAt_ = k;
        ops_ = 0;
        failed_ = false;
    }
    int operations() const { return ops_; }  // write operations so far
    bool failed() const { return failed_; }  // the k-th came and failed

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        auto f = inner_.open(path, mode);
        if (!f) return nullptr;
        const bool writing = std::strpbrk(mode, "wa+") != nullptr;
        return std::make_unique<File>(std::move(f), *this, writing);
    }
    bool rename(const QString& from, const QString& to) override { return fault() ? false : inner_.rename(from, to); }
    bool link(const QString& existing, const QString& newName) override {
        return fault() ? false : inner_.link(existing, newName);
    }

private:
    // True for the operation that fails.
    bool fault() {
        if (++ops_ != failAt_) return false;
        failed_ = true;
        errno = ENOSPC;
        return true;
    }

    class File : public vb::ForwardingFile {
    public:
        File(std::unique_ptr<vb::IoFile> f, FaultIo& io, bool writing)
            : ForwardingFile(std::move(f)), io_(io), writing_(writing) {}
        int64_t write(const void* b, int64_t n) override {
            if (writing_ && io_.fault()) return n > 0 ? 0 : -1;
            return f_->write(b, n);
        }
        bool flush() override {
            const bool ok = f_->flush();
            return writing_ && io_.fault() ? false : ok;
        }
        bool close() override {
            const bool ok = f_->close();
            return writing_ && io_.fault() ? false : ok;
        }

    private:
        FaultIo& io_;
        bool writing_;
    };

    int failAt_;
    int ops_ = 0;
    bool failed_ = false;
};

}  // namespace robust
