/*
 * Collects small writes in a buffer of kChunk bytes and hands each full buffer to the Io as one
 * write. Errors while opening are raised with PathFileAccess as the fallback; errors while
 * writing, flushing or closing use DiskFull. startFinish drains the buffer and may run the flush
 * on another thread, and finish waits for that flush or flushes itself when sync is set, then
 * closes.
 */
#include "shpwrite/outfile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace shpwrite {

ForwardFile::ForwardFile(vb::Io& io, const QString& path) : io_(io), path_(path) {
    // Cleared so that raiseFileError sees only the errno set by this open.
    errno = 0;
    file_ = io_.open(path_, "wb");
    if (!file_) raiseFileError(errno, vb::err::PathFileAccess, path_);
    buffer_.resize(kChunk);
}

ForwardFile::~ForwardFile() {
    // The flushing thread holds the raw file pointer, so it must end before the close.
    if (flushing_.valid()) flushing_.wait();
    if (file_) file_->close();
}

void ForwardFile::put(const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        if (used_ == buffer_.size()) drain();
        const size_t k = std::min(n, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, p, k);
        used_ += k;
        p += k;
        n -= k;
    }
}

void ForwardFile::drain() {
    if (used_ == 0) return;
    errno = 0;
    if (file_->write(buffer_.data(), static_cast<int64_t>(used_)) != static_cast<int64_t>(used_)) failed();
    drained_ += static_cast<int64_t>(used_);
    used_ = 0;
}

void ForwardFile::startFinish() {
    drain();
    if (flushing_.valid() || !io_.flushesConcurrently()) return;
    try {
        flushing_ = std::async(std::launch::async, [file = file_.get()] {
            errno = 0;
            // errno belongs to each thread, so the code comes back as the future's value, EIO when
            // the flush set none.
            return file->flush() ? 0 : (errno ? errno : EIO);
        });
    } catch (const std::system_error&) {  // no thread to spare: finish() flushes here
    }
}

void ForwardFile::finish(bool sync) {
    drain();
    errno = 0;
    if (flushing_.valid()) {
        if (const int error = flushing_.get()) failed(error);
    } else if (sync && !file_->flush()) {
        failed();
    }
    const bool closed = file_->close();
    // Dropped before raising, so the destructor does not close the file a second time.
    file_.reset();
    if (!closed) failed();
}

void ForwardFile::failed(int error) {
    // A short write that sets no errno counts as a full disk.
    if (!error) error = errno ? errno : ENOSPC;
    raiseFileError(error, vb::err::DiskFull, path_);
}

}  // namespace shpwrite
