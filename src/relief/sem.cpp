#include "relief/sem.h"

#include <QStringList>
#include <cerrno>
#include <cmath>

#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace relief {
namespace {

[[noreturn]] void bad(const QString& what) {
    throw vb::Error(vb::err::TypeMismatch, QStringLiteral("SEMファイルが正しくありません：%1").arg(what));
}

// A field of five characters, read as the number it begins with: blanks anywhere are passed over,
// the reading stops at the first character that cannot go on a number, and a field that holds none
// is 0.
double fieldValue(const QByteArray& text) {
    const double v = vb::Val(QString::fromLatin1(text));
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

QByteArray readWholeFile(vb::Io& io, const QString& path) {
    errno = 0;
    auto f = io.open(io.resolve(path), "rb");
    if (!f) throw vb::Error(vb::err::FileNotFound, QStringLiteral("%1：%2").arg(path, vb::osCauseText(errno ? errno : ENOENT)));
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const int64_t got = f->read(chunk, sizeof chunk);
        if (got < 0)
            throw vb::Error(vb::err::PathFileAccess,
                            QStringLiteral("ファイル %1 を読めません：%2").arg(path, vb::osCauseText(errno ? errno : EIO)));
        if (got == 0) break;
        bytes.append(chunk, static_cast<qsizetype>(got));
    }
    return bytes;
}

SemMesh parseSem(const QByteArray& bytes) {
    // The items: each ends at a comma or a line end; blank lines at the very end are no items.
    QByteArray text = bytes;
    text.replace("\r\n", "\n").replace('\r', '\n');
    while (text.endsWith('\n')) text.chop(1);
    std::vector<QByteArray> items;
    if (!text.isEmpty()) {
        for (const QByteArray& line : text.split('\n'))
            for (const QByteArray& item : line.split(',')) items.push_back(item);
    }
    if (items.empty()) bad(QStringLiteral("ファイルが空です"));
    const int rows = static_cast<int>(std::min<size_t>(items.size() - 1, static_cast<size_t>(kSemSize) + 1));
    if (rows > kSemSize) bad(QStringLiteral("行が %1 行より多くあります").arg(kSemSize));
    SemMesh mesh;
    for (int r = 1; r <= rows; ++r) {
        QByteArray row = items[static_cast<size_t>(r)];
        qsizetype lead = 0;
        while (lead < row.size() && (row[lead] == ' ' || row[lead] == '\t')) ++lead;
        row = row.mid(lead);
        for (int k = 1; k <= kSemSize; ++k) {
            const int column = 10 + 5 * (k - 1);  // from 1
            if (column > row.size()) break;
            mesh.at(k, r) = fieldValue(row.mid(column - 1, 5));
        }
    }
    return mesh;
}

SemMesh readSem(vb::Io& io, const QString& path) { return parseSem(readWholeFile(io, path)); }

}  // namespace relief
