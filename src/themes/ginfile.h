#pragma once
// The gradation break file (.GIN): the break texts of the gradation grid, one a line, each in
// double quotes, CP932 with CR LF. No field name, colours or class count. Reading takes the file as
// comma-separated items (a quoted item may hold commas; an unquoted one is its text without the
// blanks around it); every item is one break.
#include <QString>
#include <QStringList>

namespace vb {
class Io;
}

namespace themes {

inline constexpr int GinRows = 100;  // the grid takes at most 100 breaks

// The row (1-based) of the first break text that a break file cannot hold as it is: one with a
// double quote (the format has no escape for it), a NUL, or a character that CP932 lacks. 0 when
// every text can be written.
int ginUnwritableRow(const QStringList& breaks);
QString ginUnwritableMessage(int row);

// Gin_Write: writes the break texts (grid rows 1..) to the file through a temporary file renamed
// over it, so a failure leaves an old file whole. A text that the file cannot hold refuses the save
// before anything is written: the result is its row (0 when written). A failed write raises the
// runtime error.
int Gin_Write(vb::Io& io, const QString& path, const QStringList& breaks);

// Gin_Read: the items of a break file: their number, and the texts of the first GinRows of them.
// Raises FileNotFound (53) when there is no such file, PathFileAccess (75) when it cannot be read,
// and InputPastEnd (62) with ginFormatMessage() for a file that is not a break file: an unclosed
// quote (a file cut short), text after a closing quote, a quote inside an unquoted item, a NUL
// byte, or a size beyond 16 MiB.
struct GinContents {
    qsizetype count = 0;
    QStringList items;
};
GinContents Gin_Read(vb::Io& io, const QString& path);
QString ginFormatMessage();

}  // namespace themes
