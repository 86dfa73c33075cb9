#include "platform/vb/readwindow.h"

#include <algorithm>

namespace vb {

ReadWindow::ReadWindow(IoFile* f, int64_t window) : f_(f), window_(window) {
    if (f_ && f_->seek(0, SEEK_END)) size_ = std::max<int64_t>(0, f_->tell());
}

const char* ReadWindow::at(int64_t off, int64_t len) {
    if (off < 0 || len < 0 || off > size_ || len > size_ - off) return nullptr;
    const int64_t have = int64_t(buf_.size());
    if (off >= start_ && off + len <= start_ + have) return buf_.constData() + (off - start_);
    // Reading on from the window (records in file order) takes a whole window. A jump (records out
    // of file order, a step back, or the rest of a record whose start was read on a jump) reads
    // little more than is asked, so an index that jumps about costs about the bytes of its records,
    // not a window each.
    const bool onward = start_ >= 0 && off > start_ && off <= start_ + have;
    const int64_t want = std::min(std::max(len, onward ? window_ : kJump), size_ - off);
    if (int64_t(buf_.size()) < want) buf_ = QByteArray(static_cast<qsizetype>(want), Qt::Uninitialized);
    if (!f_ || !f_->seek(off, SEEK_SET)) return nullptr;
    const int64_t done = std::max<int64_t>(f_->read(buf_.data(), want), 0);
    start_ = off;
    buf_.truncate(static_cast<qsizetype>(done));
    return done >= len ? buf_.constData() : nullptr;
}

}  // namespace vb
