#include "platform/vb/itemfile.h"

#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"

namespace vb {
namespace {

// The text Write # puts down for one item.
QByteArray itemText(const QVariant& item) {
    switch (item.typeId()) {
    case QMetaType::UnknownType: return {};  // Empty: nothing between the commas
    case QMetaType::Bool: return item.toBool() ? QByteArrayLiteral("#TRUE#") : QByteArrayLiteral("#FALSE#");
    case QMetaType::Double:
    case QMetaType::Float: return numToText(item.toDouble()).toLatin1();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return item.toString().toLatin1();
    default: return '"' + toCp932(item.toString()) + '"';
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Steps over one line end (CR LF, LF or CR) at pos, if there is one.
void skipLineEnd(const QByteArray& bytes, qsizetype& pos) {
    if (pos < bytes.size() && bytes[pos] == '\r') {
        ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    } else if (pos < bytes.size() && bytes[pos] == '\n') {
        ++pos;
    }
}

}  // namespace

ItemWriter::ItemWriter(QString path, Io& io) : path_(std::move(path)), io_(io) {}
ItemWriter::~ItemWriter() = default;

void ItemWriter::write(const Items& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) data_ += ',';
        data_ += itemText(items[i]);
    }
    data_ += "\r\n";
}

void ItemWriter::printLine(const QString& line) {
    data_ += toCp932(line);
    data_ += "\r\n";
}

void ItemWriter::commit() { writeFileAtomic(path_, data_, io_); }

ItemReader::ItemReader(const QString& path, Io& io) {
    auto file = io.open(io.resolve(path), "rb");
    if (!file) raise(err::FileNotFound);
    char buffer[1 << 14];
    for (;;) {
        const int64_t n = file->read(buffer, sizeof buffer);
        if (n < 0) raise(err::PathFileAccess);
        if (n == 0) break;
        bytes_.append(buffer, static_cast<qsizetype>(n));
    }
}

ItemReader ItemReader::fromBytes(const QByteArray& bytes) {
    ItemReader reader;
    reader.bytes_ = bytes;
    return reader;
}

bool ItemReader::atEnd() const { return pos_ >= bytes_.size(); }

// One item of Input #: leading blanks skipped; a quoted item runs to the closing quote and may hold
// commas; an unquoted one runs to the next comma or line end, trailing blanks dropped. The comma or
// the line end (CR LF, LF or CR) after the item is consumed. Shift-JIS trail bytes never take the
// values of the quote, comma, blank or line-end bytes, so the bytes can be scanned as they are.
QString ItemReader::nextItem(bool* quoted) {
    const qsizetype n = bytes_.size();
    while (pos_ < n && isBlank(bytes_[pos_])) ++pos_;
    if (pos_ >= n) raise(err::InputPastEnd);
    QByteArray item;
    *quoted = bytes_[pos_] == '"';
    if (*quoted) {
        const qsizetype start = ++pos_;
        while (pos_ < n && bytes_[pos_] != '"') ++pos_;
        item = bytes_.mid(start, pos_ - start);
        if (pos_ < n) ++pos_;  // the closing quote
        while (pos_ < n && bytes_[pos_] != ',' && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    } else {
        const qsizetype start = pos_;
        while (pos_ < n && bytes_[pos_] != ',' && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
        qsizetype end = pos_;
        while (end > start && isBlank(bytes_[end - 1])) --end;
        item = bytes_.mid(start, end - start);
    }
    if (pos_ < n && bytes_[pos_] == ',') ++pos_;
    else skipLineEnd(bytes_, pos_);
    return fromCp932(item);
}

QString ItemReader::readString() {
    bool quoted = false;
    return nextItem(&quoted);
}

double ItemReader::readNumber() {
    bool quoted = false;
    const QString item = nextItem(&quoted);
    if (!quoted) {
        if (item.compare(QStringLiteral("#TRUE#"), Qt::CaseInsensitive) == 0) return -1;
        if (item.compare(QStringLiteral("#FALSE#"), Qt::CaseInsensitive) == 0) return 0;
    }
    return Val(item);
}

QString ItemReader::lineInput() {
    const qsizetype n = bytes_.size();
    if (pos_ >= n) raise(err::InputPastEnd);
    const qsizetype start = pos_;
    while (pos_ < n && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    const QByteArray line = bytes_.mid(start, pos_ - start);
    skipLineEnd(bytes_, pos_);
    return fromCp932(line);
}

}  // namespace vb
