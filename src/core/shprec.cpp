/*
 * Reads and writes shapefile data at the byte level. File_Chk and Shp_Type inspect a file through
 * vb::Io; Rec_Head and Get_Long read fixed-size fields; the Pnt_dou pair read a record's points
 * into RecX/RecY. Byte_Set rounds a number and packs it big-endian into ByteBuf. The point readers
 * catch read errors themselves and set ReadErr to 1.
 */
#include "core/shprec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/appcontext.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"

namespace core {
namespace {

int32_t le32(const unsigned char* b) {
    // The result is signed: bytes 01 00 00 80 give 0x80000001, a negative number.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

double le64double(const unsigned char* b) {
    uint64_t u = 0;
    // b[7] is shifted in first, so b[0] ends up as the low byte; the file's little-endian double
    // is read the same way on any host byte order.
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// Reads exactly n bytes or raises "input past end of file".
void readExactly(vb::IoFile& f, void* buffer, int64_t n) {
    int64_t got = f.read(buffer, n);
    if (got != n) vb::raise(vb::err::InputPastEnd);
}

// The points of a record into RecX/RecY. The file is read only as far as the arrays reach, so a
// hostile point count cannot make us read (or allocate) more than the caller prepared; a count
// beyond the arrays fails after the entries that fit are stored.
void readPoints(VELMM1& m1, vb::IoFile& f5, int32_t p, int32_t q) {
    // q - p is the points' byte length at 16 bytes a point: p = 100, q = 164 gives 4 points; a
    // span that is not a positive multiple of 16 raises.
    int64_t span = static_cast<int64_t>(q) - p;
    if (span <= 0 || span % 16 != 0) vb::raise(vb::err::InvalidProcedureCall);
    int64_t n = span / 16;
    int64_t room = 0;
    // Room counts only when both arrays exist and start at index 0 or below; UBounds 9 and 4 give
    // room for 5 points.
    if (m1.RecX.allocated() && m1.RecY.allocated() && m1.RecX.LBound() <= 0 && m1.RecY.LBound() <= 0)
        room = std::min(m1.RecX.UBound(), m1.RecY.UBound()) + 1;
    int64_t fit = std::clamp<int64_t>(room, 0, n);
    std::vector<unsigned char> bytes(static_cast<size_t>(fit * 16));
    if (fit > 0) readExactly(f5, bytes.data(), fit * 16);
    for (int64_t j = 0; j < fit; ++j) {
        m1.RecX(j) = le64double(&bytes[static_cast<size_t>(16 * j)]);
        m1.RecY(j) = le64double(&bytes[static_cast<size_t>(16 * j + 8)]);
    }
    // This raises only after the points that fit have been stored.
    if (fit < n) vb::raise(vb::err::SubscriptOutOfRange);
}

// CLng: halves to even, overflow outside the 32-bit range.
int64_t roundHalfEven32(double value) {
    if (!std::isfinite(value)) vb::raise(vb::err::Overflow);
    // Ties go to even, so 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
    if (r > 2147483647.0 || r < -2147483648.0) vb::raise(vb::err::Overflow);
    return static_cast<int64_t>(r);
}

void packBigEndian(VELMM1& m1, double value, int64_t lastIndex) {
    // The two's-complement bits are written high byte first, ending at lastIndex: 258 with
    // lastIndex 3 gives ByteBuf(0..3) = 00 00 01 02.
    auto u = static_cast<uint32_t>(static_cast<int32_t>(roundHalfEven32(value)));
    for (int k = 0; k < 4; ++k) m1.ByteBuf(lastIndex - k) = static_cast<uint8_t>((u >> (8 * k)) & 0xFF);
}

}  // namespace

int16_t File_Chk(const QString& path, vb::Io& io) {
    if (path.isEmpty()) return 0;
    const QString resolved = io.resolve(path);
    const vb::Io::Stat st = io.stat(resolved);
    // Directories, missing files and empty files all give 0.
    if (st.kind != vb::Io::Kind::File || st.size < 1) return 0;
    return io.open(resolved, "rb") ? 1 : 0;  // it must also open
}

int16_t Shp_Type(const QString& path, vb::Io& io) {
    if (path.isEmpty()) return 0;
    const QString resolved = io.resolve(path);
    if (io.stat(resolved).kind != vb::Io::Kind::File) return 0;
    auto f = io.open(resolved, "rb");
    if (!f) return 0;
    unsigned char b[2];
    // The shape type is the little-endian value at byte 32. Only its low two bytes are read, and a
    // file too short for them gives 0.
    if (!f->seek(32, SEEK_SET) || f->read(b, 2) != 2) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t Rec_Head(vb::IoFile& f5) {
    unsigned char head[48];
    // The 48 bytes are consumed, so the file is left positioned just after them.
    readExactly(f5, head, sizeof head);
    return le32(head + 44);
}

int32_t Get_Long(vb::IoFile& f5) {
    unsigned char b[4];
    readExactly(f5, b, sizeof b);
    return le32(b);
}

void Pnt_dou2(VELMM1& m1, vb::IoFile& f5, const QString& path, int32_t p, int32_t q) {
    Q_UNUSED(path);
    try {
        if (p < 1) vb::raise(vb::err::InvalidProcedureCall);
        // The p leading bytes are skipped in chunks of at most 4096. readPoints then takes the
        // points from the bytes straight after them, with the same p and q.
        std::vector<unsigned char> skip(static_cast<size_t>(std::min<int32_t>(p, 4096)));
        for (int64_t left = p; left > 0;) {
            int64_t chunk = std::min<int64_t>(left, static_cast<int64_t>(skip.size()));
            readExactly(f5, skip.data(), chunk);
            left -= chunk;
        }
        readPoints(m1, f5, p, q);
        m1.ReadErr = 0;
    } catch (const vb::Error&) {
        m1.ReadErr = 1;
    }
}

void Pnt_dou(AppContext& cx, vb::IoFile& f5, const QString& path, int32_t p, int32_t q) {
    Q_UNUSED(path);
    try {
        readPoints(cx.m1, f5, p, q);
    } catch (const vb::Error&) {
        cx.dialogs->MsgBox(QStringLiteral("処理失敗:Pnt_dou"), ui::vbOKOnly);
        cx.m1.ReadErr = 1;
    }
}

int16_t Hex_Val(const QString& text) {
    // Text is compared as a string, so only text sorting between "0" and "9" is read as decimal.
    // "42" gives 42, but "95" sorts above "9" and gives 0. A single "A".."F" gives 10..15;
    // anything else, lowercase included, gives 0.
    if (text > QStringLiteral("9") || text < QStringLiteral("0")) {
        if (text.size() == 1 && text[0] >= u'A' && text[0] <= u'F') return static_cast<int16_t>(text[0].unicode() - u'A' + 10);
        return 0;
    }
    // The number the text starts with ("0".."9" give 0..9).
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 32767) vb::raise(vb::err::Overflow);
    }
    return static_cast<int16_t>(value);
}

void Dbl_Byte4(VELMM1& m1, double value) { packBigEndian(m1, value, 3); }

void Dbl_Byte8(VELMM1& m1, double value) {
    packBigEndian(m1, value, 7);
    // The 32-bit value sits in bytes 4..7, and bytes 0..3 are zeroed.
    for (int k = 0; k < 4; ++k) m1.ByteBuf(k) = 0;
}

void Byte_Set(VELMM1& m1, int16_t mode, int16_t little, double value, int16_t position) {
    Q_UNUSED(position);
    if (mode == 0) {
        // A mode other than 0 or 1 leaves ByteBuf as it was.
        m1.ByteBuf.ReDim(0, 3);
        Dbl_Byte4(m1, value);
    } else if (mode == 1) {
        m1.ByteBuf.ReDim(0, 7);
        Dbl_Byte8(m1, value);
    }
    if (little == 1) {
        // With little == 1, bytes 0..3 are overwritten with the value as one low byte, rounded
        // ties to even; values outside 0..255 raise Overflow. In mode 1, bytes 4..7 keep the
        // big-endian value.
        double r = std::nearbyint(value);
        if (!(r >= 0 && r <= 255)) vb::raise(vb::err::Overflow);
        m1.ByteBuf(0) = static_cast<uint8_t>(r);
        m1.ByteBuf(1) = 0;
        m1.ByteBuf(2) = 0;
        m1.ByteBuf(3) = 0;
    }
}

}  // namespace core
