#pragma once
// A save's journal as the program writes it beside itself (editing/endedit.h), for the tests that lay
// out what a killed save leaves: the mark, the stage ("begin", "ready", "commit"), and a line for each
// file: how it is replaced (0 new, 1 by a rename, 2 in place), the size and digest of its old bytes and
// of its new bytes (-1 and "-" for none), the first 128 bits of the digest of each whole MiB of the new
// bytes ("-" for none), and its path, percent-encoded. A digest of bytes is BLAKE2b-256 of the
// BLAKE2b-256 digests of each MiB of them in turn, followed by their size in decimal.
#include <QByteArray>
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

inline QByteArray journalText(const char* stage, const std::vector<JournalFile>& files) {
    const auto bytes = [](const std::optional<QByteArray>& b) {
        if (!b) return QByteArray("-1 -");
        QCryptographicHash whole(QCryptographicHash::Blake2b_256);
        for (qsizetype at = 0; at < b->size(); at += 1 << 20)
            whole.addData(QCryptographicHash::hash(b->mid(at, 1 << 20), QCryptographicHash::Blake2b_256));
        whole.addData(QByteArray::number(b->size()));
        return QByteArray::number(b->size()) + ' ' + whole.result().toHex();
    };
    const auto chunks = [](const std::optional<QByteArray>& b) {
        QByteArrayList out;
        for (qsizetype at = 0; b && at + (1 << 20) <= b->size(); at += 1 << 20)
            out << QCryptographicHash::hash(b->mid(at, 1 << 20), QCryptographicHash::Blake2b_256).toHex().left(32);
        return out.isEmpty() ? QByteArray("-") : out.join(',');
    };
    QByteArray text = QByteArray("VelmsLt:ENDEDIT.JNL\n") + stage + '\n';
    for (const JournalFile& f : files)
        text += QByteArray("B ") + f.mode + ' ' + bytes(f.old) + ' ' + bytes(f.fresh) + ' ' + chunks(f.fresh) + ' ' +
                vb::nativeName(f.target).toPercentEncoding() + '\n';
    return text + "end\n";
}

}  // namespace vtest
