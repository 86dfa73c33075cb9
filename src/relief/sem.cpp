#include "relief/sem.h"

#include <QStringList>
#include <cerrno>
#include <cmath>

#include "platform/vb/error.h"

namespace relief {
namespace {

[[noreturn]] void bad(const QString& what) {
    throw vb::Error(vb::err::TypeMismatch, QStringLiteral("SEMファイルが正しくありません：%1").arg(what));
}

// A field of five characters: blanks anywhere are passed over; what is left is empty (0) or one
// decimal number.
double fieldValue(QByteArray text, int row, int column) {
    text.replace(' ', QByteArray()).replace('\t', QByteArray());
    if (text.isEmpty()) return 0;
    bool ok = false;
    const double v = text.toDouble(&ok);
    const bool plain = text.front() != 'n' && text.front() != 'N' && text.front() != 'i' && text.front() != 'I';
    if (!ok || !plain || !std::isfinite(v))
        bad(QStringLiteral("%1 行目 %2～%3 桁の「%4」は標高の値ではありません")
                .arg(row)
                .arg(column)
                .arg(column + 4)
                .arg(QString::fromLatin1(text)));
    return v;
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
    if (rows < kSemSize) bad(QStringLiteral("%2 行のうち %1 行でファイルが終わっています").arg(rows).arg(kSemSize));
    SemMesh mesh;
    for (int r = 1; r <= kSemSize; ++r) {
        QByteArray row = items[static_cast<size_t>(r)];
        qsizetype lead = 0;
        while (lead < row.size() && (row[lead] == ' ' || row[lead] == '\t')) ++lead;
        row = row.mid(lead);
        for (int k = 1; k <= kSemSize; ++k) {
            const int column = 10 + 5 * (k - 1);  // from 1
            if (column > row.size()) break;
            mesh.at(k, r) = fieldValue(row.mid(column - 1, 5), r, column);
        }
    }
    return mesh;
}

SemMesh readSem(vb::Io& io, const QString& path) { return parseSem(readWholeFile(io, path)); }

}  // namespace relief
