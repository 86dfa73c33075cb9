#pragma once
// Reads a file through a window that moves on as the reads go (records are normally asked for in
// file order), so a large file never sits in memory whole and the window stays in the cache.
#include <QByteArray>
#include <cstdint>

#include "platform/vb/io.h"

namespace vb {

class ReadWindow {
public:
    // f may be null: nothing then reads. window: the bytes a read onward from the window takes.
    ReadWindow(IoFile* f, int64_t window);
    // The file's length, 0 when it cannot be told.
    int64_t size() const { return size_; }
    // The bytes [off, off + len), or nullptr when they cannot be read. They stay valid until the
    // next call.
    const char* at(int64_t off, int64_t len);

private:
    static constexpr int64_t kJump = 1024;  // holds the whole of most records read on a jump
    IoFile* f_;
    int64_t window_;
    int64_t size_ = 0;
    int64_t start_ = -1;
    QByteArray buf_;
};

}  // namespace vb
