#pragma once
// Shift-JIS as Windows writes it (code page 932, with the NEC and IBM extensions). The system's text
// files, dBASE text fields and byte lengths are all in this code page.
#include <QByteArray>
#include <QString>

namespace vb {

// Unmappable characters become "?" (as the Windows converter writes them).
QByteArray toCp932(const QString& text);
// Invalid byte sequences become U+FFFD; decoding never fails.
QString fromCp932(const QByteArray& bytes);
QString fromCp932(const char* data, qsizetype size);
// Length in bytes of the text in CP932 (LenB of the converted text).
qsizetype cp932Length(const QString& text);

}  // namespace vb
