#include "themes/ginfile.h"

#include <optional>

#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/itemfile.h"
#include "platform/vb/paths.h"

namespace themes {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsItem(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Whether the bytes read as items the way they were written: every quote closed and followed by
// nothing but blanks up to the item's end, no quote inside an unquoted item, no NUL. Shift-JIS
// trail bytes never take the values of the quote, comma, blank or line-end bytes, so the bytes
// can be scanned as they are.
bool wellFormed(const QByteArray& b) {
    if (b.contains('\0')) return false;
    const qsizetype n = b.size();
    qsizetype pos = 0;
    while (pos < n) {
        while (pos < n && isBlank(b[pos])) ++pos;
        if (pos < n && b[pos] == '"') {
            const qsizetype close = b.indexOf('"', pos + 1);
            if (close < 0) return false;
            pos = close + 1;
            while (pos < n && isBlank(b[pos])) ++pos;
            if (pos < n && !endsItem(b[pos])) return false;
        } else {
            while (pos < n && !endsItem(b[pos]))
                if (b[pos++] == '"') return false;
        }
        if (pos < n && b[pos] == '\r' && pos + 1 < n && b[pos + 1] == '\n') ++pos;
        ++pos;  // the comma or line end
    }
    return true;
}

}  // namespace

int ginUnwritableRow(const QStringList& breaks) {
    for (qsizetype i = 0; i < breaks.size(); ++i) {
        const QString& text = breaks[i];
        if (text.contains(u'"') || text.contains(QChar(0)) || vb::fromCp932(vb::toCp932(text)) != text)
            return static_cast<int>(i + 1);
    }
    return 0;
}

QString ginUnwritableMessage(int row) {
    return QStringLiteral("%1行目の値にはグラデーション設定ファイルに保存できない文字が含まれています").arg(row);
}

int Gin_Write(vb::Io& io, const QString& path, const QStringList& breaks) {
    if (const int row = ginUnwritableRow(breaks)) return row;
    vb::ItemWriter writer(path, io);
    for (const QString& text : breaks) writer.write({QVariant(text)});
    writer.commit();
    return 0;
}

QString ginFormatMessage() { return QStringLiteral("グラデーション設定ファイルの形式が正しくありません"); }

GinContents Gin_Read(vb::Io& io, const QString& path) {
    if (!vb::fileExists(path, io)) vb::raise(vb::err::FileNotFound);
    // A break file holds a hundred short lines; anything near this size is some other file.
    constexpr qint64 kLargest = 16 << 20;
    if (vb::fileLength(path, io) > kLargest) vb::raise(vb::err::InputPastEnd, ginFormatMessage());
    std::optional<QByteArray> read = vb::readFile(path, kLargest, io);
    if (!read) vb::raise(vb::err::PathFileAccess);
    QByteArray bytes = std::move(*read);
    if (!wellFormed(bytes)) vb::raise(vb::err::InputPastEnd, ginFormatMessage());
    // Blanks after the last line end begin no item.
    qsizetype end = bytes.size();
    while (end > 0 && isBlank(bytes[end - 1])) --end;
    if (end == 0 || endsItem(bytes[end - 1])) bytes.truncate(end);

    GinContents out;
    vb::ItemReader reader = vb::ItemReader::fromBytes(bytes);
    while (!reader.atEnd()) {
        QString item = reader.readString();
        if (out.count < GinRows) out.items << std::move(item);
        ++out.count;
    }
    return out;
}

}  // namespace themes
