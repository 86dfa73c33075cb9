#pragma once
// What a file's bytes are, as a save's record holds them: the size, a digest of the content, and a
// digest of each whole MiB from its start, by which a file cut off while it was written is known as
// the first part of them. The same bytes read the same on any mount of the medium and on any machine;
// a file's inode number is no part of it. And the copy a save and a settle make of a file.
//
// A digest is BLAKE2b-256 of the BLAKE2b-256 digests of each MiB in turn followed by the size in
// decimal, each MiB hashed on a thread of its own, so a file is read once and hashed once. A record
// of the earlier version of the program (it names no save id) holds digests of the whole content in
// one run (`whole`), and is judged by them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/vb/io.h"

namespace editing::save {

inline constexpr int64_t kChunk = 1 << 20;

struct Bytes {
    int64_t size = -1;  // -1: no file
    QByteArray digest;  // hexadecimal
    QList<QByteArray> chunks;  // the first 128 bits of each whole chunk's digest, hexadecimal
    bool known() const { return size >= 0; }
    bool operator==(const Bytes& o) const { return size == o.size && digest == o.digest; }
};

// The bytes of a file as it is now, or of its first `limit` bytes; nothing when it cannot be read
// (errno tells why). The file is read on the calling thread alone.
std::optional<Bytes> bytesOf(vb::Io& io, const QString& path, int64_t limit = -1, bool whole = false);

// Whether the file at `path` holds the first part of the bytes of `whole` (all of them included):
// a file written in place, or a copy, cut off while it took them; nothing when one cannot be read
// (cause says why).
std::optional<bool> firstPartOf(vb::Io& io, const QString& path, const QString& whole, QString& cause);

// Copies source to target byte for byte, through to the device; raises the system's cause.
void copyThrough(vb::Io& io, const QString& source, const QString& target);

// A failed write raises with the system's cause as its text (read-only, no permission, disk full,
// ...), which the end of editing tells the user after its message.
[[noreturn]] void raiseWrite(int error);
// A file to copy that is not there (or is empty: nothing of it can be saved).
[[noreturn]] void raiseMissing();

}  // namespace editing::save
