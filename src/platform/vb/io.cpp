#include "platform/vb/io.h"

#include <QFile>

#include <cstdio>

namespace vb {
namespace {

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
    bool flush() override { return std::fflush(f_) == 0; }
    bool close() override {
        if (!f_) return true;
        bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        return ok;
    }

private:
    FILE* f_;
};

class DiskIo : public Io {
public:
    std::unique_ptr<IoFile> open(const QString& path, const char* mode) override {
        FILE* f = std::fopen(QFile::encodeName(path).constData(), mode);
        if (!f) return nullptr;
        return std::make_unique<DiskFile>(f);
    }
    bool remove(const QString& path) override { return std::remove(QFile::encodeName(path).constData()) == 0; }
    bool rename(const QString& from, const QString& to) override {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }
};

}  // namespace

Io& Io::disk() {
    static DiskIo io;
    return io;
}

}  // namespace vb
