#pragma once
// A file written forward through the Io in large pieces: the generate text printer and the shapefile
// writer hand it small fields, and the Io sees one write per chunk. Nothing is ever patched.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "platform/vb/io.h"
#include "platform/vb/paths.h"

namespace shpwrite {

class ForwardFile {
public:
    static constexpr size_t kChunk = size_t(1) << 20;

    // Creates the file (an existing one is replaced). Raises PathNotFound (76), PermissionDenied (70)
    // or PathFileAccess (75) when it cannot be created.
    ForwardFile(vb::Io& io, const QString& path);
    ~ForwardFile();
    ForwardFile(const ForwardFile&) = delete;
    ForwardFile& operator=(const ForwardFile&) = delete;

    // Room for n bytes (n <= kChunk) at the end; the caller fills them and hands back the end of
    // what it wrote to commit().
    char* reserve(size_t n) {
        if (buffer_.size() - used_ < n) drain();
        return buffer_.data() + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }
    void put(const void* bytes, size_t n);

    int64_t written() const { return drained_ + static_cast<int64_t>(used_); }
    const QString& path() const { return path_; }

    // Writes what is left, flushes to the device (unless sync is false: a scratch file that replaces
    // nothing) and closes. Raises DiskFull (61) when a byte did not reach the file.
    void finish(bool sync = true);
    // Writes what is left and starts the flush to the device on another thread where the Io allows
    // it, so that the caller goes on with other work (other files) meanwhile; finish() waits for it.
    void startFinish();

private:
    void drain();
    [[noreturn]] void failed(int error = 0);

    vb::Io& io_;
    QString path_;
    std::unique_ptr<vb::IoFile> file_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    int64_t drained_ = 0;
    std::future<int> flushing_;  // the flush under way: errno of its failure, else 0
};

// Raises the runtime error for errno after a failed open or write of path (76, 70, 61, else
// fallback), naming the file and the cause in Japanese.
using vb::raiseFileError;

}  // namespace shpwrite
