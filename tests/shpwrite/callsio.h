#pragma once
// A MemoryIo seen through a counter of write calls, so that a test can make exactly one of them
// fail (MemoryIo::failWritesAfter counts bytes), and the file set of a MemoryIo as a value.
#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "platform/vb/io.h"

namespace shpwtest {

// The program's list of the files it made (core/madefiles.h) and the new list written beside it:
// what the list records of a write that fails or goes through is not the writer's, holds no bytes of
// a user's, and a list that cannot be written stops no writer.
inline bool madeList(const QString& path) {
    return path.endsWith(QLatin1String("/SPTEMP/MADE.LST")) || path.endsWith(QLatin1String("/SPTEMP/.MADE.LST"));
}

// The files but the program's list.
inline std::map<QString, QByteArray> snapshot(const vb::MemoryIo& io) {
    std::map<QString, QByteArray> out;
    for (const QString& p : io.paths())
        if (!madeList(p)) out[p] = io.get(p);
    return out;
}

// Forwards to a MemoryIo and notes where each write call starts, counted in bytes written, so
// that a run can make exactly that call fail (failWritesAfter counts bytes). The list's writes count
// their bytes, but are no calls to fail.
class CallsIo : public vb::ForwardingIo {
public:
    explicit CallsIo(vb::MemoryIo& io) : ForwardingIo(io) {}
    std::vector<int64_t> starts;  // bytes written before each write call
    int64_t total = 0;

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        auto f = inner_.open(path, mode);
        return f ? std::make_unique<File>(std::move(f), *this, !madeList(path)) : nullptr;
    }

private:
    class File : public vb::ForwardingFile {
    public:
        File(std::unique_ptr<vb::IoFile> f, CallsIo& io, bool counted)
            : ForwardingFile(std::move(f)), io_(io), counted_(counted) {}
        int64_t write(const void* b, int64_t n) override {
            if (counted_) io_.starts.push_back(io_.total);
            const int64_t k = f_->write(b, n);
            io_.total += k;
            return k;
        }

    private:
        CallsIo& io_;
        bool counted_;
    };
};

// The byte counts at which a run that went through `calls` fails at each write call: at the call's
// first byte, and past it for a call of more than one byte.
inline std::vector<int64_t> failurePoints(const CallsIo& calls) {
    std::vector<int64_t> limits;
    for (size_t i = 0; i < calls.starts.size(); ++i) {
        limits.push_back(calls.starts[i]);
        const int64_t next = i + 1 < calls.starts.size() ? calls.starts[i + 1] : calls.total;
        if (next - calls.starts[i] > 1) limits.push_back(calls.starts[i] + 1);
    }
    return limits;
}

}  // namespace shpwtest
