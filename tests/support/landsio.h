#pragma once
// The disk, where another program's write lands once at the moment a test stages it: at the first
// call, after `lands` is set, that `at` picks, before the call goes on. The calls it is asked of: a
// file opened for reading, one opened for writing, and a file opened for reading let go (its reader
// done with it). The write itself goes past this Io, as another program's does.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "platform/vb/io.h"

namespace vtest {

class LandsIo : public vb::ForwardingIo {
public:
    enum class Call { OpenForReading, OpenForWriting, ReadDone };

    LandsIo() : ForwardingIo(vb::Io::disk()) {}
    // Which call the write waits for, by its kind and the file's path.
    std::function<bool(Call, const QString& path)> at;
    // The write; empty again once it has landed.
    std::function<void()> lands;

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        const bool reads = QByteArray(mode).contains('r') && !QByteArray(mode).contains('+');
        land(reads ? Call::OpenForReading : Call::OpenForWriting, path);
        std::unique_ptr<vb::IoFile> f = inner_.open(path, mode);
        if (!f || !reads) return f;
        return std::make_unique<Read>(std::move(f), *this, path);
    }

private:
    void land(Call call, const QString& path) {
        if (lands && at && at(call, path)) std::exchange(lands, nullptr)();
    }

    // A file opened for reading, whose end lets the write land once it is closed.
    class Read : public vb::ForwardingFile {
    public:
        Read(std::unique_ptr<vb::IoFile> f, LandsIo& io, QString path)
            : ForwardingFile(std::move(f)), io_(io), path_(std::move(path)) {}
        ~Read() override {
            f_.reset();
            io_.land(Call::ReadDone, path_);
        }

    private:
        LandsIo& io_;
        QString path_;
    };
};

}  // namespace vtest
