#pragma once
// A save's journal as the program writes it beside itself (editing/endedit.h), for the tests that lay
// out what a killed save leaves: the mark, the stage ("begin", "ready", "commit"), and a line for each
// file: how it is replaced (0 new, 1 by a rename, 2 in place), what its old file, its new file and the
// target as the swap left it are (device, inode, size, last write; the last the new file's unless
// given) and its path, percent-encoded.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/vb/io.h"
#include "platform/vb/paths.h"

namespace vtest {

struct JournalFile {
    QString target;
    vb::Io::Stat::Version old, fresh, placed = {};
    char mode = '1';
};

inline QByteArray journalText(const char* stage, const std::vector<JournalFile>& files) {
    const auto version = [](const vb::Io::Stat::Version& v) {
        return QByteArray::number(v.device) + ' ' + QByteArray::number(v.inode) + ' ' + QByteArray::number(v.bytes) +
               ' ' + QByteArray::number(v.modifiedNs);
    };
    QByteArray text = QByteArray("VelmsLt:ENDEDIT.JNL\n") + stage + '\n';
    for (const JournalFile& f : files)
        text += QByteArray("F ") + f.mode + ' ' + version(f.old) + ' ' + version(f.fresh) + ' ' +
                version(f.placed.known() ? f.placed : f.fresh) + ' ' + vb::nativeName(f.target).toPercentEncoding() + '\n';
    return text + "end\n";
}

}  // namespace vtest
