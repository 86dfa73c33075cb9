#pragma once
// A save's journal as the program writes it beside itself (editing/endedit.h), for the tests that lay
// out what a killed save leaves: the mark, the stage ("begin", "ready", "commit"), and a line for each
// file: how it is replaced (0 new, 1 by a rename, 2 in place), the size and digest of its old bytes and
// of its new bytes (-1 and "-" for none), and its path, percent-encoded.
// Without a save id, as the earlier version of the program wrote it: a digest is BLAKE2b-256 of the
// content. With one ("I <id>"), as this version writes it: a digest is BLAKE2b-256 of the BLAKE2b-256
// digests of each MiB in turn, followed by the size in decimal, and each line also holds the first 128
// bits of the digest of each whole MiB of the new bytes ("-" for none) before the path.
#include <QByteArray>
#include <QByteArrayList>
#include <QCryptographicHash>
#include <QString>
#include <optional>
#include <vector>

#include "platform/vb/paths.h"

namespace vtest {

struct JournalFile {
    QString target;
    std::optional<QByteArray> old, fresh;
    char mode = '1';
};

inline QByteArray journalText(const char* stage, const std::vector<JournalFile>& files, const QByteArray& id = {}) {
    constexpr qsizetype mib = 1 << 20;
    const auto hash = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Blake2b_256); };
    const auto bytes = [&](const std::optional<QByteArray>& b) {
        if (!b) return QByteArray("-1 -");
        QByteArray digest = hash(*b);
        if (!id.isEmpty()) {
            QByteArray ofChunks;
            for (qsizetype at = 0; at < b->size(); at += mib) ofChunks += hash(b->mid(at, mib));
            digest = hash(ofChunks + QByteArray::number(b->size()));
        }
        return QByteArray::number(b->size()) + ' ' + digest.toHex();
    };
    const auto chunks = [&](const std::optional<QByteArray>& b) {
        QByteArrayList out;
        for (qsizetype at = 0; b && at + mib <= b->size(); at += mib) out << hash(b->mid(at, mib)).toHex().left(32);
        return out.isEmpty() ? QByteArray("-") : out.join(',');
    };
    QByteArray text = QByteArray("VelmsLt:ENDEDIT.JNL\n") + stage + '\n';
    if (!id.isEmpty()) text += "I " + id + '\n';
    for (const JournalFile& f : files)
        text += QByteArray("B ") + f.mode + ' ' + bytes(f.old) + ' ' + bytes(f.fresh) + ' ' +
                (id.isEmpty() ? QByteArray() : chunks(f.fresh) + ' ') + vb::nativeName(f.target).toPercentEncoding() + '\n';
    return text + "end\n";
}

}  // namespace vtest
