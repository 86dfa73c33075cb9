#include "platform/dbf/table.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>

#include <shapefil.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/dbf/dao.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"

namespace dbf {

void raiseEngine(int number, const QString& text) { throw vb::Error(number, text); }

namespace {

uint16_t u16(const uchar* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uchar* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void putU32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Fields are padded with blanks and NULs, which are the bytes b with b & 0xDF == 0: eight are
// looked at together (little-endian: byte i of a word is its bits 8i to 8i + 7).
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kNotPadding = 0xDFDFDFDFDFDFDFDFull;
bool isPadding(char c) { return (static_cast<uchar>(c) & 0xDF) == 0; }
uint64_t notPadding(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w & kNotPadding;
}

// The length of p[0, n) without its trailing padding.
int trimmedLength(const char* p, int n) {
    for (; n >= 8; n -= 8)
        if (const uint64_t t = notPadding(p + n - 8)) return n - 8 + (63 - std::countl_zero(t)) / 8 + 1;
    while (n > 0 && isPadding(p[n - 1])) --n;
    return n;
}

// The number of padding bytes that p[0, n) starts with.
int leadingPadding(const char* p, int n) {
    int a = 0;
    for (; n - a >= 8; a += 8)
        if (const uint64_t t = notPadding(p + a)) return a + std::countr_zero(t) / 8;
    while (a < n && isPadding(p[a])) ++a;
    return a;
}

bool isBlank(const char* p, int n) { return trimmedLength(p, n) == 0; }

const QDate kZeroDate(1899, 12, 30);  // day 0 of the engine's date serials

// The Julian day of a date of the Gregorian calendar, years 1 to 9999, as QDate counts it; -1 for
// no such date (year 0, month 13, 29 February of a common year...).
qint64 julianDay(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return -1;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return -1;
    // March-based years, so that the leap day ends the year
    const int a = (14 - month) / 12;
    const qint64 y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

TextCodec codecOf(uchar ldid, const QByteArray& cpg) {
    QByteArray c = cpg.trimmed().toUpper();
    if (!c.isEmpty()) {
        if (c == "UTF-8" || c == "UTF8" || c == "65001") return TextCodec::Utf8;
        if (c == "1252" || c == "CP1252" || c == "WINDOWS-1252" || c == "ISO-8859-1" || c == "ISO88591" ||
            c == "8859_1" || c == "88591" || c == "LATIN1" || c == "ANSI 1252")
            return TextCodec::Latin1;
        return TextCodec::Cp932;
    }
    switch (ldid) {
    case 0x01: case 0x02: case 0x03: case 0x58: case 0x59: return TextCodec::Latin1;
    // 0x13 and 0x7B (Japanese), 0x57 (the system's ANSI code page, which on the Japanese systems
    // that write our tables is CP932) and tables that name no code page
    default: return TextCodec::Cp932;
    }
}

// ---- shapelib file hooks over vb::Io ----
thread_local vb::Io* t_io = nullptr;
thread_local QByteArray t_error;
thread_local int t_cause = 0;  // errno of the hook call that failed, for the message
thread_local QString t_target;  // the table being opened: shapelib respells its extension
thread_local bool t_syncOnClose = false;  // a new file about to be renamed into place

struct ScopedIo {
    explicit ScopedIo(vb::Io& io) : saved(t_io) {
        t_io = &io;
        t_error.clear();
        t_cause = 0;
    }
    ~ScopedIo() { t_io = saved; }
    vb::Io* saved;
};

// A file as shapelib sees it. The position is kept here, so that a seek to where the file already
// stands (every append of a record) costs no flush and no system call; the seek that the C library
// wants between a write and a read is made before the read (and the other way round).
struct HookFile {
    std::unique_ptr<vb::IoFile> file;
    int64_t pos = 0;
    enum { None, Reading, Writing } last = None;

    bool realign() { return file->seek(pos, SEEK_SET); }
};

HookFile* fileOf(SAFile f) { return reinterpret_cast<HookFile*>(f); }

SAFile hookOpen(const char* name, const char* access) {
    if (!t_io) return nullptr;
    QString path = vb::fromNativeName(name);
    if (!t_target.isEmpty() && path.compare(t_target, Qt::CaseInsensitive) == 0) path = t_target;
    auto f = t_io->open(path, access);
    if (!f && access[0] == 'r') {
        QString found = findInFolder(*t_io, folderOf(path), fileNameOf(path));
        if (!found.isEmpty() && found != path) f = t_io->open(found, access);
    }
    if (!f) {
        t_cause = errno;
        return nullptr;
    }
    auto* h = new HookFile;
    h->file = std::move(f);
    h->pos = h->file->tell();
    return reinterpret_cast<SAFile>(h);
}
SAOffset hookRead(void* p, SAOffset size, SAOffset n, SAFile f) {
    HookFile* h = fileOf(f);
    if (size == 0 || (h->last == HookFile::Writing && !h->realign())) return 0;
    h->last = HookFile::Reading;
    int64_t r = h->file->read(p, static_cast<int64_t>(size * n));
    if (r > 0) h->pos += r;
    return r <= 0 ? 0 : static_cast<SAOffset>(r) / size;
}
SAOffset hookWrite(void* p, SAOffset size, SAOffset n, SAFile f) {
    HookFile* h = fileOf(f);
    if (size == 0 || (h->last == HookFile::Reading && !h->realign())) return 0;
    h->last = HookFile::Writing;
    int64_t r = h->file->write(p, static_cast<int64_t>(size * n));
    if (r > 0) h->pos += r;
    if (r != static_cast<int64_t>(size * n)) {
        t_error = "write";  // shapelib does not always look
        t_cause = errno ? errno : ENOSPC;
    }
    return r <= 0 ? 0 : static_cast<SAOffset>(r) / size;
}
SAOffset hookSeek(SAFile f, SAOffset offset, int whence) {
    HookFile* h = fileOf(f);
    if (whence == SEEK_SET && static_cast<int64_t>(offset) == h->pos) return 0;
    const int64_t off = static_cast<int64_t>(offset);
    if (!h->file->seek(off, whence)) return static_cast<SAOffset>(-1);
    h->pos = whence == SEEK_SET ? off : h->file->tell();
    h->last = HookFile::None;
    return 0;
}
SAOffset hookTell(SAFile f) { return static_cast<SAOffset>(fileOf(f)->pos); }
int hookFlush(SAFile f) {
    if (fileOf(f)->file->flush()) return 0;
    t_error = "flush";
    t_cause = errno;
    return -1;
}
int hookClose(SAFile f) {
    HookFile* h = fileOf(f);
    bool ok = !t_syncOnClose || h->file->flush();
    ok = h->file->close() && ok;
    delete h;
    if (!ok) {
        t_error = "close";
        t_cause = errno;
    }
    return ok ? 0 : -1;
}
int hookRemove(const char* name) { return t_io && t_io->remove(vb::fromNativeName(name)) ? 0 : -1; }
void hookError(const char* message) { t_error = message; }
double hookAtof(const char* s) { return std::strtod(s, nullptr); }

SAHooks hooks() {
    SAHooks h;
    h.FOpen = hookOpen;
    h.FRead = hookRead;
    h.FWrite = hookWrite;
    h.FSeek = hookSeek;
    h.FTell = hookTell;
    h.FFlush = hookFlush;
    h.FClose = hookClose;
    h.Remove = hookRemove;
    h.Error = hookError;
    h.Atof = hookAtof;
    return h;
}

void setToday(DBFHandle h) {
    QDate d = QDate::currentDate();
    DBFSetLastModifiedDate(h, d.year() - 1900, d.month(), d.day());
}

// The cause is the system's (errno) where the failing call left one, else what the file hooks noted.
[[noreturn]] void writeFailed(const QString& path, int cause = 0) {
    raiseEngine(vb::err::DbDiskFull, QStringLiteral("テーブル「%1」に書き込めません：%2")
                                         .arg(fileNameOf(path), vb::osCauseText(cause ? cause : t_cause)));
}

// ---- the engine's temporary files: ".~<table file name>.<8 hex digits>.dbf" beside the table

// Those being written now (a pack or a creation), which the clean-up of stale ones leaves alone.
std::mutex g_tempMutex;
std::set<std::pair<vb::Io*, QString>> g_tempsInUse;

bool isTempOf(const QString& entry, const QString& fileName) {
    const qsizetype n = fileName.size();
    if (entry.size() != 2 + n + 1 + 8 + 4 || !entry.startsWith(QLatin1String(".~")) ||
        QStringView(entry).mid(2, n).compare(fileName, Qt::CaseInsensitive) != 0 || entry[2 + n] != u'.' ||
        !entry.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 3 + n; i < 3 + n + 8; ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    }
    return true;
}

// A temporary file for the table at path, registered as in use until released.
class TempFile {
public:
    TempFile(vb::Io& io, const QString& path) : io_(io) {
        const QString folder = folderOf(path), name = fileNameOf(path);
        std::lock_guard<std::mutex> lock(g_tempMutex);
        do {
            path_ = vb::joinPath(folder, QStringLiteral(".~%1.%2.dbf")
                                             .arg(name)
                                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        } while (g_tempsInUse.count({&io, path_}) || io.stat(path_).kind != vb::Io::Kind::None);
        g_tempsInUse.insert({&io, path_});
    }
    ~TempFile() {
        if (!renamed_) io_.remove(path_);
        std::lock_guard<std::mutex> lock(g_tempMutex);
        g_tempsInUse.erase({&io_, path_});
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const QString& path() const { return path_; }
    bool renameTo(const QString& target) { return renamed_ = io_.rename(path_, target); }

private:
    vb::Io& io_;
    QString path_;
    bool renamed_ = false;
};

// Removes what a killed pack or creation of the table left in its folder.
void removeStaleTemps(vb::Io& io, const QString& path) {
    const QString folder = folderOf(path), name = fileNameOf(path);
    std::lock_guard<std::mutex> lock(g_tempMutex);
    for (const QString& entry : io.list(folder)) {
        if (!isTempOf(entry, name)) continue;
        const QString stale = vb::joinPath(folder, entry);
        if (!g_tempsInUse.count({&io, stale}) && io.stat(stale).kind == vb::Io::Kind::File) io.remove(stale);
    }
}

// Writes bytes to a temporary file in the target's folder, down to the device, and renames it
// over the target.
void writeAtomic(vb::Io& io, const QString& path, const QByteArray& bytes) {
    TempFile tmp(io, path);
    errno = 0;
    auto f = io.open(tmp.path(), "wb");
    if (!f) writeFailed(path, errno);
    bool ok = f->write(bytes.constData(), bytes.size()) == bytes.size();
    int cause = ok ? 0 : (errno ? errno : ENOSPC);
    if (!f->flush() && ok) ok = false, cause = errno;
    if (!f->close() && ok) ok = false, cause = errno;
    f.reset();
    if (ok) {
        errno = 0;
        if (!tmp.renameTo(path)) ok = false, cause = errno;
    }
    if (!ok) writeFailed(path, cause);
}

// Fixed-point text of x with the given decimals; false when it is not a finite number.
bool fixedText(double x, int decimals, std::string& out) {
    if (!std::isfinite(x)) return false;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return false;
    out.assign(buf, r.ptr);
    if (!out.empty() && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return true;
}

// Plain decimal text, as nearly every writer leaves a number ("-1234.56780000"), read without the
// general parser: when its digits (19 at most) make an integer m of at most 2^53, m and
// 10^decimals are exact doubles and their quotient, rounded once, is the value that from_chars
// gives. False (out untouched) for any other text, which takes the general way.
bool plainNumber(const char* p, const char* end, double& out) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    if (end - p > 20) return false;  // 19 digits and the point at most (more digits are refused below)
    auto digit = [](char c) { return static_cast<unsigned>(static_cast<uchar>(c)) - '0'; };
    // Digits onto m: eight at a time while eight follow (the decimals of most fields), then one by one.
    auto digits = [&](uint64_t m) {
        for (uint64_t w; end - p >= 8; p += 8) {
            std::memcpy(&w, p, 8);
            // every byte 0x30..0x39: high nibble 3, and adding 6 leaves it 3
            if ((w & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull ||
                ((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull)
                break;
            w -= 0x3030303030303030ull;  // the first digit in the lowest byte
            w = w * 10 + (w >> 8);       // pairs, in bytes 0, 2, 4, 6
            w = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                 (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
            m = m * 100000000 + w;
        }
        for (; p < end && digit(*p) < 10; ++p) m = m * 10 + digit(*p);
        return m;
    };
    const char* start = p;
    uint64_t m = digits(0);
    const bool point = p < end && *p == '.';
    int decimals = 0;
    if (point) {
        const char* fraction = ++p;
        m = digits(m);
        decimals = static_cast<int>(p - fraction);
    }
    const int count = static_cast<int>(p - start) - (point ? 1 : 0);
    if (p != end || count == 0 || count > 19 || m > (uint64_t(1) << 53)) return false;
    const double x = decimals > 0 ? static_cast<double>(m) / kTens[decimals] : static_cast<double>(m);
    out = negative ? -x : x;
    return true;
}

bool parseNumber(const char* p, int n, double& out) {
    const int b = trimmedLength(p, n);
    if (b == 0) return false;
    int a = leadingPadding(p, b);
    if (p[a] == '+') ++a;
    if (plainNumber(p + a, p + b, out)) return true;
    auto r = std::from_chars(p + a, p + b, out);
    if (r.ec == std::errc::result_out_of_range) return false;
    if (r.ec != std::errc()) {
        // odd forms that from_chars does not read ("1,5")
        QByteArray t(p + a, b - a);
        bool ok = false;
        out = t.replace(',', '.').toDouble(&ok);
        return ok && std::isfinite(out);
    }
    return std::isfinite(out);  // "nan" and "inf" are no numbers of a table
}

QString textOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return vb::numToText(v.toDouble());
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime: return v.toDateTime().date().toString(QStringLiteral("yyyy/MM/dd"));
    default: return v.toString();
    }
}

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

[[noreturn]] void conversionError() {
    raiseEngine(vb::err::DbConversionError, QStringLiteral("データ型を変換できません。"));
}

// Number of a value for a numeric field; false for Null.
bool numberOf(const QVariant& v, double& x) {
    switch (v.typeId()) {
    case QMetaType::Bool: x = v.toBool() ? -1.0 : 0.0; return true;
    case QMetaType::QDate: x = static_cast<double>(kZeroDate.daysTo(v.toDate())); return true;
    case QMetaType::QDateTime: x = static_cast<double>(kZeroDate.daysTo(v.toDateTime().date())); return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return false;
        bool ok = false;
        x = s.toDouble(&ok);
        if (!ok) conversionError();
        return true;
    }
    default: {
        bool ok = false;
        x = v.toDouble(&ok);
        if (!ok) conversionError();
        return true;
    }
    }
}

}  // namespace

QString valueText(const QVariant& value) { return isNullValue(value) ? QString() : textOf(value); }

// ---------------------------------------------------------------------------------------------

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

namespace {
// The name without its last extension ("T.dbf" -> "T").
QString baseNameOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}
}  // namespace

QString findInFolder(vb::Io& io, const QString& folder, const QString& fileName) {
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    const QString exact = vb::joinPath(dir, fileName);
    if (io.stat(exact).kind == vb::Io::Kind::File) return exact;
    for (const QString& entry : io.list(dir)) {
        if (entry.compare(fileName, Qt::CaseInsensitive) != 0) continue;
        const QString path = vb::joinPath(dir, entry);
        if (io.stat(path).kind == vb::Io::Kind::File) return path;
    }
    return {};
}

template <typename ByteAt>
std::shared_ptr<TableData> TableData::parseHeader(const QByteArray& head, qint64 size, const QString& name,
                                                  const QByteArray& cpg, ByteAt byteAt) {
    auto bad = [&](const QString& why) {
        raiseEngine(vb::err::DbUnrecognizedFormat, QStringLiteral("テーブル「%1」の形式を認識できません：%2").arg(name, why));
    };
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (size < 32 || head.size() < 32) bad(QStringLiteral("ヘッダーが途中で切れています"));
    const uchar version = b[0];
    const int low = version & 0x07;
    // The version's number is in the low three bits. 4 is dBASE 7's (0x04, 0x8C with memo fields),
    // whose header and field descriptors are laid out otherwise (a 68-byte header, 48-byte
    // descriptors): read as the layout below, its fields would be made of the wrong bytes.
    const QString versionByte = QString::number(version, 16).rightJustified(2, u'0');
    if (version == 0x04 || version == 0x8C)
        bad(QStringLiteral("dBASE 7 のテーブルは読めません（版数のバイトが 0x%1）").arg(versionByte));
    if (!(low == 3 || low == 5 || version == 0x30 || version == 0x31 || version == 0x32))
        bad(QStringLiteral("dBASE のテーブルではありません（版数のバイトが 0x%1）").arg(versionByte));
    const qint64 count = u32(b + 4);
    const int headerLength = u16(b + 8);
    const int recordLength = u16(b + 10);
    if (headerLength < 64) bad(QStringLiteral("ヘッダーの長さ %1 にはフィールドの入る余地がありません").arg(headerLength));
    if (headerLength > size || headerLength > head.size()) bad(QStringLiteral("ヘッダーが途中で切れています"));

    auto t = std::shared_ptr<TableData>(new TableData);
    t->name_ = name;
    t->codec_ = codecOf(b[29], cpg);
    int offset = 1;
    for (int pos = 32; pos + 32 <= headerLength && b[pos] != 0x0D; pos += 32) {
        const uchar* d = b + pos;
        FieldInfo f;
        int nameLen = 0;
        while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
        f.name = t->decodeText(reinterpret_cast<const char*>(d), nameLen).trimmed();
        f.type = static_cast<char>(d[11]);
        switch (f.type) {
        case 'N': case 'F': f.width = d[16]; f.decimals = d[17]; f.engineType = dbDouble; break;
        case 'C': f.width = d[16] + 256 * d[17]; f.engineType = dbText; break;
        case 'D': f.width = d[16]; f.engineType = dbDate; break;
        case 'L': f.width = d[16]; f.engineType = dbBoolean; break;
        case 'M': f.width = d[16]; f.engineType = dbMemo; break;
        default:
            bad(QStringLiteral("フィールド %1（%2）の型が不明です（コード %3）")
                    .arg(t->fields_.size() + 1)
                    .arg(f.name)
                    .arg(static_cast<int>(d[11])));
        }
        if (f.width <= 0) bad(QStringLiteral("フィールド %1（%2）の幅がありません").arg(t->fields_.size() + 1).arg(f.name));
        if (f.type == 'M' && f.width != 10 && f.width != 4)
            bad(QStringLiteral("メモフィールド %1 の幅が %2 です").arg(f.name).arg(f.width));
        f.offset = offset;
        offset += f.width;
        t->fields_.push_back(f);
    }
    if (t->fields_.empty()) bad(QStringLiteral("フィールドがありません"));
    if (offset != recordLength)
        bad(QStringLiteral("レコード長 %1 がフィールドの合計（%2 バイト）と合いません").arg(recordLength).arg(offset));
    // A file cut short keeps the records that are whole, as other readers read it; the caller
    // learns of the loss through damage().
    qint64 rows = count;
    const qint64 whole = (size - headerLength) / recordLength;
    if (whole < count) {
        rows = whole;
        t->damage_ = QStringLiteral("テーブル「%1」が壊れています：ヘッダーのレコード数は %2 ですが、ファイルは "
                                    "%3 レコードで終わっています。それより後のレコードはありません。")
                         .arg(name)
                         .arg(count)
                         .arg(whole);
    }
    if (rows > INT_MAX / 2) bad(QStringLiteral("レコード数 %1 が多すぎます").arg(rows));
    t->headerLength_ = headerLength;
    t->recordLength_ = recordLength;
    t->rowCount_ = static_cast<int>(rows);
    const qint64 end = headerLength + rows * recordLength;
    t->deadBytes_ = size > end + 1 || (size == end + 1 && byteAt(end) != 0x1A);
    return t;
}

std::shared_ptr<TableData> TableData::parse(QByteArray bytes, const QString& name, const QByteArray& cpg) {
    auto t = parseHeader(bytes, bytes.size(), name, cpg, [&](qint64 at) { return static_cast<uchar>(bytes.at(at)); });
    bytes.truncate(t->headerLength_ + qint64(t->rowCount_) * t->recordLength_);  // the end mark and anything after it
    t->image_ = std::move(bytes);
    return t;
}

std::shared_ptr<TableData> TableData::parse(std::unique_ptr<vb::IoFile> file, const QString& name,
                                            const QByteArray& cpg) {
    auto cannotRead = [&] {
        raiseEngine(vb::err::DbCannotOpenFile,
                    QStringLiteral("ファイル「%1」を読めません。").arg(name));
    };
    if (!file->seek(0, SEEK_END)) cannotRead();
    const qint64 size = file->tell();
    // The header's length is a 16-bit number: its first 64 KiB hold it whole.
    QByteArray head(static_cast<qsizetype>(std::clamp<qint64>(size, 0, 65536)), Qt::Uninitialized);
    if (size < 0 || !file->seek(0, SEEK_SET) || file->read(head.data(), head.size()) != head.size()) cannotRead();
    auto t = parseHeader(head, size, name, cpg, [&](qint64 at) -> int {
        if (at < head.size()) return static_cast<uchar>(head.at(at));
        char c = 0;
        if (!file->seek(at, SEEK_SET) || file->read(&c, 1) != 1) cannotRead();
        return static_cast<uchar>(c);
    });
    head.truncate(t->headerLength_);
    t->image_ = std::move(head);
    t->blockRows_ = std::max(1, kBlockBytes / t->recordLength_);
    if (t->rowCount_ > 0) t->source_ = std::move(file);
    return t;
}

void requireReadable(vb::Io& io, const QString& dbfPath) { readTable(io, dbfPath); }

std::shared_ptr<TableData> readTable(vb::Io& io, const QString& dbfPath) {
    const QString path = io.resolve(dbfPath);
    std::unique_ptr<vb::IoFile> file = io.open(path, "rb");
    return file ? TableData::parse(std::move(file), fileNameOf(path)) : nullptr;
}

void TableData::rowsMissing(int row) const {
    raiseEngine(vb::err::DbCannotOpenFile,
                QStringLiteral("テーブル「%1」を読めません：開いた後にファイルが短くなったか置き換えられたため、"
                               "%3 レコードのうちレコード %2 がありません。テーブルを閉じて開き直してください。")
                    .arg(name_)
                    .arg(row + 1)
                    .arg(rowCount_));
}

const char* TableData::lazyRecord(int row) const {
    if (row < 0 || row >= rowCount_) rowsMissing(row);
    const int index = row / blockRows_;
    const int first = index * blockRows_;
    Block* slot = nullptr;
    for (Block& b : blocks_)
        if (b.index == index && row - first < b.rows) slot = &b;
    hotRows_ = 0;
    if (!slot) {
        const int blockCount = (rowCount_ + blockRows_ - 1) / blockRows_;
        if (index != lastLoaded_ + 1 && index != 0 && ++jumps_ > blockCount + 16) {
            int missing = 0;
            if (loadAllRows(&missing)) return record(row);
            jumps_ = INT_MIN / 2;  // the file was cut short: go on by blocks, which give the rows before the cut
        }
        slot = &blocks_[0];
        for (Block& b : blocks_)
            if (b.used < slot->used) slot = &b;
        const qint64 bytes = qint64(std::min(blockRows_, rowCount_ - first)) * recordLength_;
        slot->index = -1;
        if (!slot->bytes) slot->bytes = std::make_unique_for_overwrite<char[]>(size_t(blockRows_) * size_t(recordLength_));
        const int64_t got = source_->seek(headerLength_ + qint64(first) * recordLength_, SEEK_SET)
                                ? source_->read(slot->bytes.get(), bytes)
                                : -1;
        // A file cut short after the open still gives the rows before the cut.
        slot->rows = static_cast<int>(std::max<int64_t>(got, 0) / recordLength_);
        if (row - first >= slot->rows) rowsMissing(row);
        slot->index = index;
        lastLoaded_ = index;
    }
    slot->used = ++clock_;
    hotBytes_ = slot->bytes.get();
    hotFirst_ = first;
    hotRows_ = slot->rows;
    return hotBytes_ + qint64(row - first) * recordLength_;
}

bool TableData::loadAllRows(int* firstMissing) const {
    if (!source_) return true;
    const qint64 length = headerLength_ + qint64(rowCount_) * recordLength_;
    QByteArray all(static_cast<qsizetype>(length), Qt::Uninitialized);
    std::memcpy(all.data(), image_.constData(), static_cast<size_t>(headerLength_));
    const int64_t got = source_->seek(headerLength_, SEEK_SET)
                            ? source_->read(all.data() + headerLength_, length - headerLength_)
                            : -1;
    if (got != length - headerLength_) {
        *firstMissing = static_cast<int>(std::max<int64_t>(got, 0) / recordLength_);
        return false;
    }
    image_ = std::move(all);
    source_.reset();  // the blocks stay: a caller may still hold a record in one of them
    return true;
}

void TableData::readAllRows() const {
    int missing = 0;
    if (!loadAllRows(&missing)) rowsMissing(missing);
}

TableData::~TableData() {
    if (handle_) {
        DBFClose(static_cast<DBFHandle>(handle_));
        handle_ = nullptr;
    }
}

int TableData::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

namespace {
// CP932 to UTF-16 through a table built once from the runtime's converter, so that a table of
// Japanese text decodes without a converter call per value. Invalid sequences give U+FFFD and
// skip one byte, as the converter does.
struct Cp932Table {
    char16_t single[256];
    bool lead[256];
    std::vector<char16_t> pair;  // lead << 8 | trail; 0 where the pair is invalid

    Cp932Table() : pair(65536, 0) {
        for (int b = 0; b < 256; ++b) {
            lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            const char c = static_cast<char>(b);
            QString one = vb::fromCp932(&c, 1);
            single[b] = one.size() == 1 ? static_cast<char16_t>(one[0].unicode()) : u'\uFFFD';
            if (!lead[b]) continue;
            for (int t = 0x40; t <= 0xFC; ++t) {
                const char two[2] = {c, static_cast<char>(t)};
                QString u = vb::fromCp932(two, 2);
                if (u.size() == 1 && u[0] != QChar(0xFFFD)) pair[static_cast<size_t>(b << 8 | t)] = u[0].unicode();
            }
        }
    }
};

// Decodes p[from, n) into o[from...] (the bytes before from were ASCII and are there already);
// returns the number of UTF-16 units written in all.
int decodeCp932(const char* p, int n, int from, char16_t* o) {
    static const Cp932Table table;
    int k = from;
    for (int i = from; i < n; ++i) {
        const auto b = static_cast<uchar>(p[i]);
        if (b < 0x80) {
            o[k++] = b;
        } else if (table.lead[b] && i + 1 < n && table.pair[static_cast<size_t>(b << 8 | static_cast<uchar>(p[i + 1]))]) {
            o[k++] = table.pair[static_cast<size_t>(b << 8 | static_cast<uchar>(p[i + 1]))];
            ++i;
        } else {
            o[k++] = table.lead[b] ? u'\uFFFD' : table.single[b];
        }
    }
    return k;
}
}  // namespace

QString TableData::decodeText(const char* p, int n) const {
    if (n <= 0) return QString::fromLatin1(p, 0);  // empty, not null
    // Text that is ASCII (most of it) is the same in every code page: widened as it is checked.
    QString out(n, Qt::Uninitialized);
    auto* o = reinterpret_cast<char16_t*>(out.data());
    int i = 0;
    for (; i < n && static_cast<uchar>(p[i]) < 0x80; ++i) o[i] = static_cast<uchar>(p[i]);
    if (i == n) return out;
    switch (codec_) {
    case TextCodec::Utf8: return QString::fromUtf8(p, n);
    case TextCodec::Latin1: return QString::fromLatin1(p, n);
    case TextCodec::Cp932: break;
    }
    out.truncate(decodeCp932(p, n, i, o));  // never more units than bytes
    return out;
}

QByteArray TableData::encodeText(const QString& s, const FieldInfo& f) const {
    // Raises 3421 on the first character (a surrogate pair is one) that fits() refuses.
    auto check = [&](const char* codePage, auto fits) {
        for (qsizetype i = 0; i < s.size();) {
            const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
            const QStringView c = QStringView(s).mid(i, pair ? 2 : 1);
            if (!fits(c))
                raiseEngine(vb::err::DbConversionError,
                            QStringLiteral("データ型を変換できません：フィールド「%1」の文字列に、テーブルの"
                                           "文字コード（%3）で表せない文字（U+%2）があります。")
                                .arg(f.name)
                                .arg(static_cast<uint>(c.toUcs4().value(0)), 4, 16, QLatin1Char('0'))
                                .arg(QLatin1String(codePage)));
            i += c.size();
        }
    };
    switch (codec_) {
    case TextCodec::Utf8:
        check("UTF-8", [](QStringView c) { return !(c.size() == 1 && c[0].isSurrogate()); });
        return s.toUtf8();
    case TextCodec::Latin1:
        check("Latin-1", [](QStringView c) { return c[0].unicode() <= 0xFF; });
        return s.toLatin1();
    case TextCodec::Cp932: break;
    }
    // The converter writes "?" for what it cannot map; "?" is never part of a two-byte character,
    // so a count that differs means a character was replaced.
    QByteArray bytes = vb::toCp932(s);
    if (bytes.count('?') != s.count(u'?'))
        check("CP932", [](QStringView c) { return c == u"?" || !vb::toCp932(c.toString()).contains('?'); });
    return bytes;
}

QString TableData::text(const char* record, int field) const {
    const FieldInfo& f = fields_[static_cast<size_t>(field)];
    const char* p = record + f.offset;
    return decodeText(p, trimmedLength(p, f.width));
}

bool TableData::number(const char* record, int field, double& out) const {
    const FieldInfo& f = fields_[static_cast<size_t>(field)];
    return parseNumber(record + f.offset, f.width, out);
}

QVariant TableData::memoValue(const char* p, int width) const {
    if (!hasMemoFile_ || isBlank(p, width)) return {};
    qint64 block = 0;
    if (width == 4) {
        block = u32(reinterpret_cast<const uchar*>(p));
    } else {
        double x = 0;
        if (!parseNumber(p, width, x) || x < 1 || x > 1e12) return {};
        block = static_cast<qint64>(x);
    }
    const qint64 start = block * memoBlock_;
    if (block <= 0 || start >= memo_.size()) return {};
    const char* m = memo_.constData() + start;
    qint64 avail = memo_.size() - start;
    qint64 len = 0;
    if (avail >= 8 && static_cast<uchar>(m[0]) == 0xFF && static_cast<uchar>(m[1]) == 0xFF && m[2] == 0x08 &&
        m[3] == 0x00) {
        len = std::min<qint64>(static_cast<qint64>(u32(reinterpret_cast<const uchar*>(m + 4))) - 8, avail - 8);
        m += 8;
        if (len < 0) len = 0;
    } else {
        while (len < avail && m[len] != 0x1A) ++len;
    }
    if (len > INT_MAX / 2) return {};
    len = trimmedLength(m, static_cast<int>(len));
    if (len == 0) return {};
    return decodeText(m, static_cast<int>(len));
}

QVariant TableData::decode(const char* record, int field) const {
    const FieldInfo& f = fields_[static_cast<size_t>(field)];
    const char* p = record + f.offset;
    switch (f.type) {
    case 'C': {
        const int n = trimmedLength(p, f.width);
        if (n == 0) return {};
        return decodeText(p, n);
    }
    case 'N':
    case 'F': {
        double x = 0;
        if (!parseNumber(p, f.width, x)) return {};
        return x;
    }
    case 'D': {
        if (f.width < 8 || isBlank(p, f.width)) return {};
        int digits[8];
        for (int k = 0; k < 8; ++k) {
            digits[k] = p[k] - '0';
            if (digits[k] < 0 || digits[k] > 9) return {};
        }
        const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
        const int month = digits[4] * 10 + digits[5], day = digits[6] * 10 + digits[7];
        const qint64 jd = julianDay(year, month, day);
        if (jd < 0) return {};
        return QDate::fromJulianDay(jd);
    }
    case 'L':
        switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        default: return {};
        }
    case 'M': return memoValue(p, f.width);
    default: return {};
    }
}

void TableData::encode(char* record, int field, const QVariant& v) {
    const FieldInfo& f = fields_[static_cast<size_t>(field)];
    char* p = record + f.offset;
    const int n = f.width;
    if (isNullValue(v)) {
        std::memset(p, ' ', static_cast<size_t>(n));
        return;
    }
    switch (f.type) {
    case 'C': {
        QByteArray bytes = encodeText(textOf(v), f);
        if (bytes.size() > n)
            raiseEngine(vb::err::DbFieldTooSmall,
                        QStringLiteral("フィールド「%1」に入りきりません（%2 バイトの値、フィールドは %3 バイト）。")
                            .arg(f.name)
                            .arg(bytes.size())
                            .arg(n));
        std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
        std::memset(p + bytes.size(), ' ', static_cast<size_t>(n - bytes.size()));
        return;
    }
    case 'N':
    case 'F': {
        double x = 0;
        if (!numberOf(v, x)) {
            std::memset(p, ' ', static_cast<size_t>(n));
            return;
        }
        std::string s;
        if (!fixedText(x, f.decimals, s) || static_cast<int>(s.size()) > n)
            raiseEngine(vb::err::DbNumericOverflow,
                        QStringLiteral("数値がフィールドからあふれます：%1 はフィールド「%2」（N %3.%4）に入りません。")
                            .arg(QString::number(x, 'g', 17), f.name)
                            .arg(n)
                            .arg(f.decimals));
        std::memset(p, ' ', static_cast<size_t>(n - static_cast<int>(s.size())));
        std::memcpy(p + (n - static_cast<int>(s.size())), s.data(), s.size());
        return;
    }
    case 'D': {
        QDate date;
        switch (v.typeId()) {
        case QMetaType::QDate: date = v.toDate(); break;
        case QMetaType::QDateTime: date = v.toDateTime().date(); break;
        case QMetaType::QString: {
            QString s = v.toString().trimmed();
            if (s.isEmpty()) {
                std::memset(p, ' ', static_cast<size_t>(n));
                return;
            }
            for (const char* fmt : {"yyyy/M/d", "yyyy-M-d", "yyyyMMdd"}) {
                date = QDate::fromString(s, QString::fromLatin1(fmt));
                if (date.isValid()) break;
            }
            break;
        }
        default: {
            double x = 0;
            numberOf(v, x);
            if (std::isfinite(x) && std::fabs(x) < 3e6) date = kZeroDate.addDays(static_cast<qint64>(std::floor(x)));
        }
        }
        if (!date.isValid() || date.year() < 1 || date.year() > 9999) conversionError();
        if (n < 8) raiseEngine(vb::err::DbNumericOverflow, QStringLiteral("フィールド「%1」からあふれます。").arg(f.name));
        QByteArray s = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        std::memcpy(p, s.constData(), 8);
        std::memset(p + 8, ' ', static_cast<size_t>(n - 8));
        return;
    }
    case 'L': {
        bool b = false;
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed().toUpper();
            if (s.isEmpty()) {
                std::memset(p, ' ', static_cast<size_t>(n));
                return;
            }
            if (s == u"TRUE" || s == u"T" || s == u"Y" || s == u"YES") b = true;
            else if (s == u"FALSE" || s == u"F" || s == u"N" || s == u"NO") b = false;
            else {
                double x = 0;
                numberOf(v, x);
                b = x != 0;
            }
        } else {
            double x = 0;
            numberOf(v, x);
            b = x != 0;
        }
        p[0] = b ? 'T' : 'F';
        std::memset(p + 1, ' ', static_cast<size_t>(n - 1));
        return;
    }
    case 'M': {
        const QString text = textOf(v);
        if (text.trimmed().isEmpty()) {
            std::memset(p, ' ', static_cast<size_t>(n));
            return;
        }
        writeMemo(p, f, text);
        return;
    }
    default: conversionError();
    }
}

namespace {
// The version bytes of dBASE III and dBASE IV tables with memo fields.
constexpr uchar kDbase3Memo = 0x83;
constexpr uchar kDbase4Memo = 0x8B;
constexpr int kMemoHeader = 8;  // FF FF 08 00 and the length, before a dBASE IV text
}  // namespace

void TableData::writeMemo(char* p, const FieldInfo& f, const QString& text) {
    if (!handle_) raiseEngine(vb::err::DbReadOnly, QStringLiteral("更新できません。データベースまたはオブジェクトは読み取り専用です。"));
    if (!hasMemoFile_)
        raiseEngine(vb::err::DbCannotOpenFile,
                    QStringLiteral("メモファイル「%1」がないため、メモフィールド「%2」に書き込めません。")
                        .arg(baseNameOf(name_) + QStringLiteral(".dbt"), f.name));
    const QByteArray bytes = encodeText(text, f);
    QByteArray run;
    if (static_cast<uchar>(image_.at(0)) == kDbase3Memo) {
        run = bytes + "\x1A\x1A";
    } else {
        run = QByteArray("\xFF\xFF\x08\x00", 4) + QByteArray(4, '\0') + bytes;
        putU32(run.data() + 4, static_cast<uint32_t>(kMemoHeader + bytes.size()));
    }
    run.append(QByteArray((memoBlock_ - run.size() % memoBlock_) % memoBlock_, '\0'));
    const int64_t block = memoNext_, next = block + run.size() / memoBlock_;
    if (next > int64_t(UINT32_MAX))
        raiseEngine(vb::err::DbDiskFull, QStringLiteral("メモファイル「%1」がいっぱいです。").arg(fileNameOf(memoPath_)));
    // The text first, then the header that counts its blocks.
    char head[4];
    putU32(head, static_cast<uint32_t>(next));
    errno = 0;
    if (!memoOut_) memoOut_ = io->open(memoPath_, "rb+");
    if (!memoOut_ || !memoOut_->seek(block * memoBlock_, SEEK_SET) || memoOut_->write(run.constData(), run.size()) != run.size() ||
        !memoOut_->seek(0, SEEK_SET) || memoOut_->write(head, 4) != 4) {
        const int cause = errno ? errno : ENOSPC;
        memoOut_.reset();  // the next text is written again where this one would have gone
        writeFailed(memoPath_, cause);
    }
    memo_.resize(std::max<qint64>(memo_.size(), block * memoBlock_ + run.size()), '\0');
    std::memcpy(memo_.data() + block * memoBlock_, run.constData(), static_cast<size_t>(run.size()));
    std::memcpy(memo_.data(), head, 4);
    memoNext_ = next;
    if (f.width == 4) {
        putU32(p, static_cast<uint32_t>(block));
    } else {
        const QByteArray number = QByteArray::number(block);
        std::memset(p, ' ', static_cast<size_t>(f.width - number.size()));
        std::memcpy(p + f.width - number.size(), number.constData(), static_cast<size_t>(number.size()));
    }
}

bool TableData::syncMemo() {
    return !memoOut_ || memoOut_->flush();
}

QByteArray TableData::blankRecord() const { return QByteArray(recordLength_, ' '); }

void TableData::markDeleted(int row) {
    if (deleted_.empty()) deleted_.assign(static_cast<size_t>(rowCount_), 0);
    if (!deleted_[static_cast<size_t>(row)]) {
        deleted_[static_cast<size_t>(row)] = 1;
        ++deletedCount_;
        ++deleteGeneration_;
    }
}

QByteArray TableData::packedImage() const {
    QByteArray out;
    out.reserve(headerLength_ + qint64(rowCount_ - deletedCount_) * recordLength_ + 1);
    out.append(image_.constData(), headerLength_);
    for (int r = 0; r < rowCount_; ++r)
        if (!isDeleted(r)) out.append(record(r), recordLength_);
    out.append('\x1A');
    putU32(out.data() + 4, static_cast<uint32_t>(rowCount_ - deletedCount_));
    QDate d = QDate::currentDate();
    out[1] = static_cast<char>(d.year() - 1900);
    out[2] = static_cast<char>(d.month());
    out[3] = static_cast<char>(d.day());
    return out;
}

bool TableData::openForWrite() {
    if (handle_) return true;
    if (!damage_.isEmpty()) return false;  // writing after the cut would make a table with a hole
    ScopedIo scope(*io);
    t_target = path;
    SAHooks h = hooks();
    DBFHandle dbf = DBFOpenLL(vb::nativeName(path).constData(), "rb+", &h);
    t_target.clear();
    if (!dbf) return false;
    if (DBFGetRecordCount(dbf) != rowCount_ || DBFGetFieldCount(dbf) != fieldCount()) {
        DBFClose(dbf);
        return false;
    }
    setToday(dbf);
    // The end mark would make every appended record seek back over it; it is written once, when
    // the table is closed.
    DBFSetWriteEndOfFileChar(dbf, 0);
    handle_ = dbf;
    appended_ = false;
    unsynced_ = 0;
    return true;
}

// Before each write: the table must be writable and sound, and the first write cuts off dead bytes.
void TableData::beginWrite() {
    if (!handle_) raiseEngine(vb::err::DbReadOnly, QStringLiteral("更新できません。データベースまたはオブジェクトは読み取り専用です。"));
    if (writeFailed_) writeFailed(path);  // after a failed write nothing more goes to the file
    // The rows held here are those of the file as opened; writes through the handle must not
    // reach rows not read yet.
    readAllRows();
    if (deadBytes_) trimDeadBytes();
}

// Rewrites the file as the counted records and an end mark (nothing has been written through the
// handle yet), then opens it again.
void TableData::trimDeadBytes() {
    {
        ScopedIo scope(*io);
        DBFClose(static_cast<DBFHandle>(handle_));
        handle_ = nullptr;
    }
    writeAtomic(*io, path, image_ + '\x1A');
    deadBytes_ = false;
    if (!openForWrite()) {
        writeFailed_ = true;
        writeFailed(path);
    }
}

// The memo texts and the appended rows, then the count that takes them in, down to the device.
void TableData::syncAppends() {
    if (!syncMemo()) writeFailed(memoPath_);
    ScopedIo scope(*io);
    DBFUpdateHeader(static_cast<DBFHandle>(handle_));
    if (!t_error.isEmpty()) {
        writeFailed_ = true;
        writeFailed(path);
    }
    unsynced_ = 0;
}

int TableData::appendRow(const QByteArray& rec) {
    beginWrite();
    {
        ScopedIo scope(*io);
        if (rowCount_ == INT_MAX / 2 || !DBFWriteTuple(static_cast<DBFHandle>(handle_), rowCount_,
                                                       const_cast<char*>(rec.constData())) ||
            !t_error.isEmpty()) {
            writeFailed_ = true;
            writeFailed(path);
        }
    }
    appended_ = true;
    unsynced_ += rec.size();
    if (unsynced_ >= kAppendSyncBytes) syncAppends();
    if (image_.capacity() < image_.size() + rec.size())
        image_.reserve(std::max<qsizetype>(image_.size() + rec.size(), image_.size() * 2));  // amortised growth
    image_.append(rec);
    if (!deleted_.empty()) deleted_.push_back(0);
    return rowCount_++;
}

void TableData::writeRow(int row, const QByteArray& rec) {
    beginWrite();
    ScopedIo scope(*io);
    if (!DBFWriteTuple(static_cast<DBFHandle>(handle_), row, const_cast<char*>(rec.constData())) ||
        !t_error.isEmpty()) {
        writeFailed_ = true;
        writeFailed(path);
    }
    std::memcpy(image_.data() + headerLength_ + qint64(row) * recordLength_, rec.constData(),
                static_cast<size_t>(recordLength_));
}

void TableData::finish() {
    // The memo texts reach the device before the rows that name them.
    bool failed = false;
    QString failedPath = path;
    if (memoOut_) {
        if (!syncMemo() || !memoOut_->close()) failed = true, failedPath = memoPath_;
        memoOut_.reset();
    }
    if (handle_) {
        ScopedIo scope(*io);
        auto* dbf = static_cast<DBFHandle>(handle_);
        // The end mark after the appended rows goes to the device with the count, in the sync of
        // the close.
        if (appended_ && !failed && !writeFailed_) {
            const char end = 0x1A;
            if (hookSeek(dbf->fp, static_cast<SAOffset>(headerLength_ + qint64(rowCount_) * recordLength_), SEEK_SET) != 0 ||
                hookWrite(const_cast<char*>(&end), 1, 1, dbf->fp) != 1)
                t_error = "write";
        }
        DBFClose(dbf);
        handle_ = nullptr;
        failed = failed || !t_error.isEmpty();
    }
    failed = failed || writeFailed_;
    if (deletedCount_ > 0) {
        writeAtomic(*io, path, packedImage());  // a whole new file from the rows held here
    } else if (failed) {
        repairCount();
    }
    appended_ = false;
    writeFailed_ = false;
    if (failed) writeFailed(failedPath);
}

// After a failed write the header may count a record that never reached the file: count only the
// whole records there are, so that every reader still opens the table.
void TableData::repairCount() {
    auto f = io->open(path, "rb+");
    unsigned char head[8];
    if (!f || !f->seek(0, SEEK_END)) return;
    const int64_t length = f->tell();
    if (!f->seek(0, SEEK_SET) || f->read(head, 8) != 8) return;
    const int64_t whole = std::max<int64_t>(0, (length - headerLength_) / recordLength_);
    if (u32(head + 4) <= whole) return;
    char count[4];
    putU32(count, static_cast<uint32_t>(whole));
    if (f->seek(4, SEEK_SET)) f->write(count, 4);
    f->close();
}

// ---- the engine's open tables ----
namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::pair<vb::Io*, QString>, std::weak_ptr<TableData>> tables;
    uint32_t serial = 0;
};
Registry& registry() {
    static Registry r;
    return r;
}

QByteArray readAll(vb::Io& io, const QString& path, bool* ok) {
    *ok = false;
    auto f = io.open(path, "rb");
    if (!f) return {};
    QByteArray out;
    // Read straight into the array: a table of a million rows is a hundred megabytes, and a copy
    // through a buffer doubles the time of every open.
    if (f->seek(0, SEEK_END)) {
        int64_t len = f->tell();
        if (len > 0 && len < (int64_t(1) << 40)) out.resize(static_cast<qsizetype>(len));
    }
    f->seek(0, SEEK_SET);
    qsizetype have = 0;
    while (have < out.size()) {
        const int64_t n = f->read(out.data() + have, out.size() - have);
        if (n < 0) return {};
        if (n == 0) break;
        have += static_cast<qsizetype>(n);
    }
    out.truncate(have);
    // What lies past the length the file gave (a file that grew meanwhile, or one without a length).
    char buf[1 << 16];
    for (;;) {
        int64_t n = f->read(buf, sizeof buf);
        if (n < 0) return {};
        if (n == 0) break;
        out.append(buf, static_cast<qsizetype>(n));
    }
    *ok = true;
    return out;
}
}  // namespace

void TableData::loadMemoFile(const QString& dbtPath) {
    bool ok = false;
    QByteArray m = readAll(*io, dbtPath, &ok);
    if (!ok) return;
    const auto* b = reinterpret_cast<const uchar*>(m.constData());
    if (static_cast<uchar>(image_.at(0)) == kDbase4Memo && m.size() >= 22 && u16(b + 20) >= 32) memoBlock_ = u16(b + 20);
    // New texts go after every block there is, whatever the header says.
    const int64_t inFile = (m.size() + memoBlock_ - 1) / memoBlock_;
    memoNext_ = std::max<int64_t>({1, inFile, m.size() >= 4 ? int64_t(u32(b)) : 0});
    memo_ = std::move(m);
    memoPath_ = dbtPath;
    hasMemoFile_ = true;
}

std::shared_ptr<TableData> acquireTable(vb::Io& io, const QString& path, bool wantWrite) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto key = std::make_pair(&io, path);
    std::shared_ptr<TableData> t = reg.tables[key].lock();
    if (!t) {
        auto cannotOpen = [&] {
            const int cause = errno;
            raiseEngine(vb::err::DbCannotOpenFile,
                        QStringLiteral("ファイル「%1」を開けません：%2").arg(path, vb::osCauseText(cause)));
        };
        bool ok = false;
        // A table on the disk is read as its rows are asked for, through a file held open while the
        // table is (a copy or a pack replaces the file under its name, and this one reads on from
        // the file it opened). Elsewhere (the in-memory files of tests) a file is known only by its
        // name, so the table is read whole at once.
        std::unique_ptr<vb::IoFile> file;
        QByteArray bytes;
        errno = 0;
        if (&io == &vb::Io::disk()) {
            file = io.open(path, "rb");
            if (!file) cannotOpen();
        } else {
            bytes = readAll(io, path, &ok);
            if (!ok) cannotOpen();
        }
        const QString folder = folderOf(path), name = fileNameOf(path);
        const QString base = baseNameOf(name);
        QByteArray cpg;
        QString cpgPath = findInFolder(io, folder, base + QStringLiteral(".cpg"));
        if (!cpgPath.isEmpty()) cpg = readAll(io, cpgPath, &ok).left(64);
        t = file ? TableData::parse(std::move(file), name, cpg) : TableData::parse(std::move(bytes), name, cpg);
        t->path = path;
        t->io = &io;
        for (int i = 0; i < t->fieldCount(); ++i)
            if (t->field(i).type == 'M') {
                const QString dbt = dbtBeside(io, path);
                if (!dbt.isEmpty()) t->loadMemoFile(dbt);
                break;
            }
        t->serial = ++reg.serial;
        reg.tables[key] = t;
        removeStaleTemps(io, path);
    }
    ++t->holders;
    if (wantWrite) t->openForWrite();
    return t;
}

void releaseTable(const std::shared_ptr<TableData>& table) {
    if (!table) return;
    {
        Registry& reg = registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        if (--table->holders > 0) return;
        auto it = reg.tables.find(std::make_pair(table->io, table->path));
        if (it != reg.tables.end() && it->second.lock() == table) reg.tables.erase(it);
    }
    table->finish();
}

QString cpgBeside(vb::Io& io, const QString& dbfPath) {
    return findInFolder(io, folderOf(dbfPath), baseNameOf(fileNameOf(dbfPath)) + QStringLiteral(".cpg"));
}

QString dbtBeside(vb::Io& io, const QString& dbfPath) {
    return findInFolder(io, folderOf(dbfPath), baseNameOf(fileNameOf(dbfPath)) + QStringLiteral(".dbt"));
}

QByteArray readCpg(vb::Io& io, const QString& cpgPath) {
    if (cpgPath.isEmpty()) return {};
    bool ok = false;
    const QByteArray text = readAll(io, cpgPath, &ok).left(64);
    return ok ? text : QByteArray();
}

void carryCpg(vb::Io& io, const QString& sourceDbf, const QString& targetDbf) {
    const QString source = cpgBeside(io, sourceDbf);
    const QString there = cpgBeside(io, targetDbf);
    if (source.isEmpty()) {
        if (!there.isEmpty()) vb::removeFileIfExists(there, io);
        return;
    }
    const QString named = vb::joinPath(folderOf(targetDbf), baseNameOf(fileNameOf(targetDbf)) + QStringLiteral(".cpg"));
    const QString target = there.isEmpty() ? named : there;
    if (!vb::sameFile(source, target, io)) vb::copyFile(source, target, io);
}

namespace {

bool hasHighByte(const char* p, qint64 n) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    qint64 i = 0;
    for (uint64_t w; n - i >= 8; i += 8) {
        std::memcpy(&w, p + i, 8);
        if (w & kHigh) return true;
    }
    for (; i < n; ++i)
        if (static_cast<uchar>(p[i]) >= 0x80) return true;
    return false;
}

// Whether the text p[0, n) is UTF-8. A text that fills its room may end in the first bytes of a
// character: writers that cut UTF-8 text to a field's width leave them.
bool isUtf8Text(const char* p, int n, bool fillsItsRoom) {
    if (QByteArrayView(p, n).isValidUtf8()) return true;
    if (!fillsItsRoom) return false;
    for (int k = 1; k <= 3 && k <= n; ++k) {
        const auto b = static_cast<uchar>(p[n - k]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: the lead lies further back
        if (b < 0xC2 || b > 0xF4) return false;
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return length > k && QByteArrayView(p, n - k).isValidUtf8();
    }
    return false;
}

// Whether the texts of the table in f read as UTF-8: some text (a field's name, or the value of a
// text field in a row not deleted) holds a byte past ASCII, and every such text is UTF-8. False for
// a header whose fields do not make up its records.
bool textsReadAsUtf8(vb::IoFile& f) {
    uchar head[32];
    if (!f.seek(0, SEEK_SET) || f.read(head, sizeof head) != int64_t(sizeof head)) return false;
    const int64_t count = u32(head + 4);
    const int headerLength = u16(head + 8), recordLength = u16(head + 10);
    if (headerLength <= 32 || recordLength < 1) return false;
    QByteArray fields(headerLength - 32, Qt::Uninitialized);
    if (f.read(fields.data(), fields.size()) != fields.size()) return false;
    struct Text {
        int offset, width;
    };
    std::vector<Text> texts;
    bool nonAscii = false;
    int offset = 1;
    for (qsizetype pos = 0; pos + 32 <= fields.size() && fields[pos] != '\x0D'; pos += 32) {
        const char* d = fields.constData() + pos;
        const auto* u = reinterpret_cast<const uchar*>(d);
        const int nameLength = static_cast<int>(std::find(d, d + 11, '\0') - d);
        if (hasHighByte(d, nameLength)) {
            nonAscii = true;
            if (!isUtf8Text(d, nameLength, nameLength >= 10)) return false;  // writers cut names to 10 bytes
        }
        const int width = d[11] == 'C' ? u[16] + 256 * u[17] : u[16];
        if (d[11] == 'C') texts.push_back({offset, width});
        offset += width;
    }
    if (offset != recordLength) return false;
    constexpr int64_t kBlock = int64_t(1) << 20;  // bytes of rows read at a time
    const int64_t blockRows = std::max<int64_t>(1, kBlock / recordLength);
    QByteArray block;
    for (int64_t first = 0; first < count; first += blockRows) {
        block.resize(static_cast<qsizetype>(std::min(blockRows, count - first) * recordLength));
        const int64_t got = f.read(block.data(), block.size());
        const int64_t rows = std::max<int64_t>(got, 0) / recordLength;
        if (hasHighByte(block.constData(), rows * recordLength)) {
            for (int64_t r = 0; r < rows; ++r) {
                const char* row = block.constData() + r * recordLength;
                if (row[0] == '*' || !hasHighByte(row, recordLength)) continue;
                for (const Text& t : texts) {
                    const int n = trimmedLength(row + t.offset, t.width);
                    if (!hasHighByte(row + t.offset, n)) continue;
                    nonAscii = true;
                    if (!isUtf8Text(row + t.offset, n, n == t.width)) return false;
                }
            }
        }
        if (got != block.size()) break;  // the file ends before the records its header counts
    }
    return nonAscii;
}

// A .cpg that names the Japanese code page, which the language byte 0x13 names too.
bool namesJapanese(const QByteArray& cpg) {
    const QByteArray c = cpg.trimmed().toUpper();
    for (const char* name : {"932", "CP932", "MS932", "WINDOWS-31J", "WINDOWS-932", "ANSI 932", "SJIS", "SHIFT_JIS",
                             "SHIFT-JIS", "SHIFTJIS"})
        if (c == name) return true;
    return false;
}

}  // namespace

bool markCodePage(vb::Io& io, const QString& dbfPath, const QByteArray& cpg) {
    constexpr int64_t kDriverAt = 29;
    constexpr char kJapanese = 0x13;
    const QString path = io.resolve(dbfPath);
    auto f = io.open(path, "r+b");
    if (!f) writeFailed(path);
    char head[32];
    if (f->read(head, sizeof head) != int64_t(sizeof head)) return false;
    if (head[kDriverAt] != 0) return false;  // the statement of the table's writer
    if (!cpg.trimmed().isEmpty() ? !namesJapanese(cpg) : textsReadAsUtf8(*f)) return false;
    if (!f->seek(kDriverAt, SEEK_SET) || f->write(&kJapanese, 1) != 1 || !f->flush() || !f->close())
        writeFailed(path);
    return true;
}

namespace {
// An empty memo file of dBASE IV for the table at path: its header block alone.
QByteArray emptyMemoFile(const QString& path) {
    constexpr int kBlock = 512;
    QByteArray m(kBlock, '\0');
    putU32(m.data(), 1);
    const QByteArray name = memoHeaderName(path);
    std::memcpy(m.data() + 8, name.constData(), 8);
    m[20] = static_cast<char>(kBlock & 0xFF);
    m[21] = static_cast<char>(kBlock >> 8);
    return m;
}
}  // namespace

void createTableFile(vb::Io& io, const QString& path, const std::vector<NewField>& fields) {
    removeStaleTemps(io, path);
    const bool memo = std::any_of(fields.begin(), fields.end(), [](const NewField& f) { return f.type == 'M'; });
    const QString base = baseNameOf(fileNameOf(path));
    {
        TempFile tmp(io, path);  // shapelib keeps its ".dbf" extension and adds no other file
        {
            ScopedIo scope(io);
            t_syncOnClose = true;
            SAHooks h = hooks();
            DBFHandle dbf = DBFCreateLL(vb::nativeName(tmp.path()).constData(), "LDID/19", &h);
            bool ok = dbf != nullptr;
            for (const NewField& f : fields)
                ok = ok && DBFAddNativeFieldType(dbf, f.name.constData(), f.type, f.width, f.decimals) >= 0;
            if (dbf) {
                setToday(dbf);
                if (memo) {
                    // A table with memo fields says so in its version byte, as dBASE IV writes it.
                    DBFUpdateHeader(dbf);
                    const char version = static_cast<char>(kDbase4Memo);
                    ok = ok && hookSeek(dbf->fp, 0, SEEK_SET) == 0 && hookWrite(const_cast<char*>(&version), 1, 1, dbf->fp) == 1;
                }
                DBFClose(dbf);
            }
            t_syncOnClose = false;
            if (!ok || !t_error.isEmpty()) writeFailed(path);
        }
        // The memo file first: a table in place always has its own (an old one of that name
        // belonged to a table that is gone).
        QString dbt;
        if (memo) {
            dbt = dbtBeside(io, path);
            if (dbt.isEmpty()) dbt = vb::joinPath(folderOf(path), base + QStringLiteral(".dbt"));
            removeStaleTemps(io, dbt);
            writeAtomic(io, dbt, emptyMemoFile(path));
        }
        if (!tmp.renameTo(path)) {
            const int cause = errno;
            if (memo) io.remove(dbt);
            writeFailed(path, cause);
        }
    }
    // The language driver names the code page now; a .cpg left from an earlier table of that name
    // would contradict it (shapelib removes it too when it creates a table in place).
    QString cpg = findInFolder(io, folderOf(path), baseNameOf(fileNameOf(path)) + QStringLiteral(".cpg"));
    if (!cpg.isEmpty()) io.remove(cpg);
}

}  // namespace dbf
