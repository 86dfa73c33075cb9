#pragma once
// A save's journal as the program writes it beside itself (editing/endedit.h), for the tests that lay
// out what a killed save leaves: the mark, the stage ("begin", "ready", "commit"), and a line for each
// file: how it is replaced (0 new, 1 by a rename, 2 in place), the size and digest of its old bytes and
// of its new bytes (-1 and "-" for none), and its path, percent-encoded.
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
        return QByteArray::number(b->size()) + ' ' + QCryptographicHash::hash(*b, QCryptographicHash::Blake2b_256).toHex();
    };
    QByteArray text = QByteArray("VelmsLt:ENDEDIT.JNL\n") + stage + '\n';
    for (const JournalFile& f : files)
        text += QByteArray("B ") + f.mode + ' ' + bytes(f.old) + ' ' + bytes(f.fresh) + ' ' +
                vb::nativeName(f.target).toPercentEncoding() + '\n';
    return text + "end\n";
}

}  // namespace vtest
