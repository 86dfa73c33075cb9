#pragma once
// The elevation mesh file (.SEM): a header line and 320 rows of 320 heights in tenths, each height in
// a fixed field of five characters from column 10 (height k at columns 10 + 5(k - 1) .. 14 + 5(k - 1),
// columns counted from the first character after the leading blanks). A comma ends a row as a line
// end does.
//
// A file with fewer rows, or rows shorter than their 320 fields, is read all the same: the heights it
// does not reach are 0, so a file of the header alone is a flat mesh. A field is read as the number
// it begins with (blanks anywhere passed over); a blank field or one that is no number is 0. Only a
// file without even its header line, or with more than 320 rows, raises vb::Error.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/vb/io.h"

namespace relief {

inline constexpr int kSemSize = 320;

struct SemMesh {
    // Heights in tenths at (k, r), k the column and r the row, both 1..320; index 0 is not used.
    std::vector<double> tenths = std::vector<double>(static_cast<size_t>((kSemSize + 1) * (kSemSize + 1)), 0.0);
    double at(int k, int r) const { return tenths[static_cast<size_t>(r * (kSemSize + 1) + k)]; }
    double& at(int k, int r) { return tenths[static_cast<size_t>(r * (kSemSize + 1) + k)]; }
};

SemMesh parseSem(const QByteArray& bytes);
// FileNotFound (53) when the file cannot be opened.
SemMesh readSem(vb::Io& io, const QString& path);

// The whole content of a file through io; FileNotFound (53) when it cannot be opened, PathFileAccess
// (75) when it cannot be read.
QByteArray readWholeFile(vb::Io& io, const QString& path);

}  // namespace relief
