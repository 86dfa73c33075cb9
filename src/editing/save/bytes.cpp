#include "editing/save/bytes.h"

#include <QCryptographicHash>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing::save {

namespace {

// Reads up to `size` bytes, as many as there are; -1 on a read error.
int64_t readFull(vb::IoFile& in, char* buffer, int64_t size) {
    int64_t got = 0;
    while (got < size) {
        const int64_t n = in.read(buffer + got, size - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

}  // namespace

std::optional<Bytes> bytesOf(vb::Io& io, const QString& path, int64_t limit, bool whole) {
    errno = 0;
    auto in = io.open(path, "rb");
    if (!in) return std::nullopt;
    const auto chunkDigest = [](const char* data, int64_t n) {
        return QCryptographicHash::hash(QByteArrayView(data, n), QCryptographicHash::Blake2b_256);
    };
    const size_t batch = whole ? 1 : std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<char[]>> buffers;  // made when first needed: a small file takes one
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    Bytes out{0, {}, {}};
    for (int64_t left = limit < 0 ? INT64_MAX : limit; left > 0;) {
        std::vector<int64_t> lengths;
        while (lengths.size() < batch && left > 0) {
            if (lengths.size() == buffers.size()) buffers.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
            const int64_t n = readFull(*in, buffers[lengths.size()].get(), std::min(kChunk, left));
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            lengths.push_back(n);
            left -= n;
            if (n < kChunk) left = 0;  // the end of the file, or of the limit
        }
        if (lengths.empty()) break;
        if (whole) {
            hash.addData(QByteArrayView(buffers[0].get(), lengths[0]));
            out.size += lengths[0];
            continue;
        }
        std::vector<std::future<QByteArray>> others;
        for (size_t i = 1; i < lengths.size(); ++i) {
            try {
                others.push_back(std::async(std::launch::async, chunkDigest, buffers[i].get(), lengths[i]));
            } catch (const std::system_error&) {
                // No thread to be had now: the chunk is hashed here, in turn.
                others.push_back(std::async(std::launch::deferred, chunkDigest, buffers[i].get(), lengths[i]));
            }
        }
        std::vector<QByteArray> digests{chunkDigest(buffers[0].get(), lengths[0])};
        for (std::future<QByteArray>& d : others) digests.push_back(d.get());
        for (size_t i = 0; i < lengths.size(); ++i) {
            hash.addData(digests[i]);
            out.size += lengths[i];
            // Of a whole chunk, its first 128 bits are kept.
            if (lengths[i] == kChunk) out.chunks << digests[i].toHex().left(32);
        }
    }
    if (!whole) hash.addData(QByteArray::number(out.size));
    out.digest = hash.result().toHex();
    return out;
}

std::optional<bool> firstPartOf(vb::Io& io, const QString& path, const QString& whole, QString& cause) {
    const vb::Io::Stat st = io.stat(path), w = io.stat(whole);
    if (st.kind != vb::Io::Kind::File || w.kind != vb::Io::Kind::File || st.size > w.size) return false;
    const std::optional<Bytes> part = bytesOf(io, path);
    const std::optional<Bytes> head = part ? bytesOf(io, whole, st.size) : std::nullopt;
    if (!part || !head) {
        cause = vb::osCauseText(errno ? errno : EIO);
        return std::nullopt;
    }
    return *part == *head;
}

void raiseWrite(int error) { vb::raiseFileError(error, vb::err::PathFileAccess); }

void raiseMissing() { vb::raise(vb::err::FileNotFound, vb::osCauseText(ENOENT)); }

void copyThrough(vb::Io& io, const QString& source, const QString& target) {
    errno = 0;
    auto in = io.open(source, "rb");
    if (!in) raiseMissing();
    // A file this copy makes is its own, known by what it was made as (its device and inode), not by
    // its bytes: cut off (a full disk, a read error), it goes, whatever part of the bytes it took. A
    // file that lay there already (a file written in place) is never taken away.
    const vb::Io::Stat before = io.stat(target);
    const bool makes = before.kind == vb::Io::Kind::None && !before.link;
    auto out = io.open(target, "wb");
    if (!out) raiseWrite(errno);
    const vb::Io::Stat::Version made = makes ? io.stat(target).version : vb::Io::Stat::Version{};
    const auto dropMade = [&] {
        out.reset();
        if (made.known() && io.stat(target).version.sameFile(made)) io.remove(target);
    };
    std::vector<char> buffer(kChunk);
    for (;;) {
        const int64_t n = in->read(buffer.data(), kChunk);
        if (n < 0) {
            dropMade();
            vb::raise(vb::err::PathFileAccess, vb::osCauseText(EIO));
        }
        if (n == 0) break;
        errno = 0;
        if (out->write(buffer.data(), n) != n) {
            const int error = errno ? errno : ENOSPC;
            dropMade();
            raiseWrite(error);
        }
    }
    errno = 0;
    if (!out->flush() || !out->close()) {
        const int error = errno;
        dropMade();
        raiseWrite(error);
    }
}

}  // namespace editing::save
