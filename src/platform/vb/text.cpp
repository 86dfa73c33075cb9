#include "platform/vb/text.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace vb {
namespace {

// A number as the runtime sees it before it prints it: its decimal digits rounded to 15 significant
// digits (correctly, from the binary value), with the value 0.d1d2d3... x 10^exp. Every text form
// and every Format pattern starts from these digits, which is why 2.675 formats as "2.68": the
// runtime rounds the decimal form 2.675, not the binary value just below it.
struct Decimal {
    bool negative = false;
    std::string digits;  // no trailing zeros; empty for zero
    int exp = 0;
};

// The 15 significant digits of |value| (no trailing zeros, none for zero) and its exponent, so that
// |value| is 0.d1d2d3... x 10^exp. std::to_chars rounds correctly from the binary value and ignores
// the locale.
//
// A normal value whose shortest round-trip digits number 15 or fewer (a coordinate to the
// millimetre, any short decimal) has those as its 15 digits: the value lies within half a unit of
// its last binary place of them, well inside half a unit of the 15th decimal place, so rounding to
// 15 digits gives them back. They come much cheaper than the rounding, and reading their text gives
// the value itself back (*roundTrip). A subnormal value has fewer binary places and always takes the
// rounding.
//
// Most such values (|value| from 1E-07 up to 1E+15) are found cheaper still through integers:
// scaled by the power of ten k that puts 15 digits before the point and rounded to the whole number
// m, the value is the decimal m / 10^k exactly when dividing m by 10^k (both exact as doubles, the
// quotient correctly rounded) gives the value back; m's digits are then its 15 digits.
int integerDigits(double magnitude, char (&digits)[32], int& exp) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    constexpr uint64_t kMaxDigits = 1000000000000000;  // 10^15
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binary = static_cast<int>(bits >> 52) - 1023;  // 2^binary <= magnitude < 2^(binary + 1)
    // Digits before the point: at least this (floor of binary x log10 2, plus one), at most one more.
    const int before = ((binary * 78913) >> 18) + 1;
    // The nearest whole number (of the scaled value, below 10^16 here); the check below holds it to
    // the value, however it was rounded.
    auto whole = [magnitude](int power) { return static_cast<uint64_t>(magnitude * kPow10[power] + 0.5); };
    int k = 15 - before;
    uint64_t u = whole(k);
    if (u >= kMaxDigits) {  // one digit more before the point
        if (k == 0) return 0;
        u = whole(--k);
        if (u >= kMaxDigits) return 0;  // just under a power of ten: left to the rounding below
    }
    if (static_cast<double>(u) / kPow10[k] != magnitude) return 0;
    // u has 15 digits (10^14 <= u < 10^15): the first seven and the last eight, two at a time.
    auto pair = [](char* at, uint32_t twoDigits) { std::memcpy(at, kPairs + 2 * twoDigits, 2); };
    uint32_t high = static_cast<uint32_t>(u / 100000000), low = static_cast<uint32_t>(u % 100000000);
    int n = 7;
    if (low != 0) {
        n = 15;
        if (low % 10000 == 0) low /= 10000, n -= 4;
        if (low % 100 == 0) low /= 100, n -= 2;
        if (low % 10 == 0) low /= 10, --n;
        for (int i = n - 2; i >= 7; i -= 2, low /= 100) pair(digits + i, low % 100);
        if ((n - 7) % 2) digits[7] = static_cast<char>('0' + low);
    }
    pair(digits + 5, high % 100);
    high /= 100;
    pair(digits + 3, high % 100);
    high /= 100;
    pair(digits + 1, high % 100);
    digits[0] = static_cast<char>('0' + high / 100);
    if (n == 7)
        while (digits[n - 1] == '0') --n;
    exp = 15 - k;
    return n;
}

int significantDigits(double value, char (&digits)[32], int& exp, bool* roundTrip = nullptr) {
    exp = 0;
    if (roundTrip) *roundTrip = value == 0.0;
    if (value == 0.0) return 0;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-7 && magnitude < 1e15) {
        if (const int n = integerDigits(magnitude, digits, exp)) {
            if (roundTrip) *roundTrip = true;
            return n;
        }
    }
    char buf[32];
    std::to_chars_result r{buf, std::errc()};
    bool shortest = false;
    if (magnitude >= std::numeric_limits<double>::min()) {
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
        const char* e = std::find(buf, r.ptr, 'e');
        shortest = e - buf <= 16;  // d.dddddddddddddd: 15 digits and the point
    }
    if (!shortest) r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    if (roundTrip) *roundTrip = shortest;
    // d.dddddddddddddde+XX
    const char* e = std::find(buf, r.ptr, 'e');
    int n = 0;
    digits[n++] = buf[0];
    for (const char* p = buf + 2; p < e; ++p) digits[n++] = *p;
    while (n > 0 && digits[n - 1] == '0') --n;
    int x = 0;
    for (const char* p = e + 2; p < r.ptr; ++p) x = x * 10 + (*p - '0');
    exp = (e[1] == '-' ? -x : x) + 1;
    return n;
}

Decimal toDecimal(double value) {
    Decimal d;
    char digits[32];
    const int n = significantDigits(value, digits, d.exp);
    d.digits.assign(digits, static_cast<size_t>(n));
    d.negative = n > 0 && std::signbit(value);
    return d;
}

void checkFinite(double value) {
    if (!std::isfinite(value)) raise(err::Overflow);
}

// Rounds the decimal to `decimals` places after the point, halves away from zero.
void roundTo(Decimal& d, int decimals) {
    const long keep = static_cast<long>(d.exp) + decimals;  // digits that stay
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        long i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Digit k of the number, where k = 0 is the units, 1 the tens, -1 the tenths.
char digitAt(const Decimal& d, int k) {
    const long index = static_cast<long>(d.exp) - 1 - k;
    if (index < 0 || index >= static_cast<long>(d.digits.size())) return '0';
    return d.digits[static_cast<size_t>(index)];
}

}  // namespace

double Val(const QString& text) {
    // Blanks, tabs and line feeds are skipped wherever they stand.
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x01');
    }
    size_t i = 0;
    if (s.size() >= 2 && s[0] == '&') {
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        int base = 0;
        const size_t start = 2;
        if (kind == 'H') base = 16;
        else if (kind == 'O') base = 8;
        if (base == 0) return 0;
        uint64_t v = 0;
        size_t n = 0;
        for (i = start; i < s.size(); ++i) {
            const int c = std::tolower(static_cast<unsigned char>(s[i]));
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (digit < 0 || digit >= base) break;
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            if (v > 0xFFFFFFFFull) raise(err::Overflow);
            ++n;
        }
        if (n == 0) return 0;
        // Up to 16 bits the literal is an Integer, beyond it a Long; both are signed.
        if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }
    std::string num;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) num.push_back(s[i++]);
    bool any = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num.push_back(s[i++]), any = true;
    if (i < s.size() && s[i] == '.') {
        num.push_back(s[i++]);
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num.push_back(s[i++]), any = true;
    }
    if (!any) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ex.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ex.push_back(s[j++]), expDigits = true;
        if (expDigits) num += ex;
    }
    errno = 0;
    const double v = std::strtod(num.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) raise(err::Overflow);
    return v;
}

int numToChars(double value, char* out) {
    bool readsBack = false;
    return numToChars(value, out, readsBack);
}

int numToChars(double value, char* out, bool& readsBack) {
    checkFinite(value);
    // The digits are copied 16 bytes at a time, whatever their number (fewer calls than copies of
    // the exact length); what follows them in out is overwritten or left past the end.
    constexpr size_t kDigitsCopy = 16;
    char digits[32] = {};
    int exp = 0;
    const int n = significantDigits(value, digits, exp, &readsBack);
    char* p = out;
    if (n == 0) {
        *p++ = '0';
        return static_cast<int>(p - out);
    }
    if (std::signbit(value)) *p++ = '-';
    const int sci = exp - 1;  // exponent of the scientific form
    if (sci < -4 || sci >= 15) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            p = std::copy(digits + 1, digits + n, p);
        }
        *p++ = 'E';
        *p++ = sci < 0 ? '-' : '+';
        const int a = std::abs(sci);
        if (a < 10) *p++ = '0';
        p = std::to_chars(p, p + 4, a).ptr;
    } else if (exp <= 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -exp, '0');
        std::memcpy(p, digits, kDigitsCopy);
        p += n;
    } else if (exp >= n) {
        std::memcpy(p, digits, kDigitsCopy);
        p = std::fill_n(p + n, exp - n, '0');
    } else {
        // Whole pieces of the digits, each followed by the next piece or the end: the text stays
        // within kNumTextMax (a sign, 14 digits, the point, 16 bytes).
        std::memcpy(p, digits, kDigitsCopy);
        p += exp;
        *p++ = '.';
        std::memcpy(p, digits + exp, kDigitsCopy);
        p += n - exp;
    }
    return static_cast<int>(p - out);
}

QString numToText(double value) {
    char buf[kNumTextMax];
    return QString::fromLatin1(buf, numToChars(value, buf));
}

QString Str(double value) {
    QString s = numToText(value);
    return s.startsWith(u'-') ? s : QStringLiteral(" ") + s;
}

int16_t CInt(double value) {
    if (std::isnan(value)) raise(err::Overflow);
    const double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
    if (r < -32768.0 || r > 32767.0) raise(err::Overflow);
    return static_cast<int16_t>(r);
}

int32_t CLng(double value) {
    if (std::isnan(value)) raise(err::Overflow);
    const double r = std::nearbyint(value);
    if (r < -2147483648.0 || r > 2147483647.0) raise(err::Overflow);
    return static_cast<int32_t>(r);
}

double CDbl(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) raise(err::TypeMismatch);
    if (t.startsWith(u'&')) {
        const QChar kind = t.size() > 1 ? t[1].toUpper() : QChar();
        if (kind != u'H' && kind != u'O') raise(err::TypeMismatch);
        const int base = kind == u'H' ? 16 : 8;
        bool ok = false;
        t.mid(2).toULongLong(&ok, base);  // every character must be a digit of the base
        if (!ok) raise(err::TypeMismatch);
        return Val(t);
    }
    std::string s;
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < t.size() ? t[k].unicode() : char16_t(0); };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (at(i) == u'-' || at(i) == u'+') s.push_back(static_cast<char>(at(i++)));
    bool digits = false;
    while (isDigit(at(i)) || (digits && at(i) == u',')) {
        if (at(i) != u',') s.push_back(static_cast<char>(at(i)));
        digits = true;
        ++i;
    }
    if (at(i) == u'.') {
        s.push_back('.');
        ++i;
        while (isDigit(at(i))) s.push_back(static_cast<char>(at(i++))), digits = true;
    }
    if (!digits) raise(err::TypeMismatch);
    const char16_t e = at(i);
    if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
        s.push_back('e');
        ++i;
        if (at(i) == u'-' || at(i) == u'+') s.push_back(static_cast<char>(at(i++)));
        if (!isDigit(at(i))) raise(err::TypeMismatch);
        while (isDigit(at(i))) s.push_back(static_cast<char>(at(i++)));
    }
    if (i != t.size()) raise(err::TypeMismatch);
    errno = 0;
    const double v = std::strtod(s.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) raise(err::Overflow);
    return v;
}

int16_t CInt(const QString& text) { return CInt(CDbl(text)); }
int32_t CLng(const QString& text) { return CLng(CDbl(text)); }

double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

QString Format(double value, const QString& pattern) {
    checkFinite(value);
    // The pattern: literal text around one number field of "#", "0", "," and ".".
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'#' || c == u'0' || c == u'.' || c == u',') {
            if (first < 0) first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return pattern;  // no digit placeholder: the pattern is literal text
    const QString field = pattern.mid(first, last - first + 1);
    const qsizetype point = field.indexOf(u'.');
    const QString intPart = point < 0 ? field : field.left(point);
    const QString fracPart = point < 0 ? QString() : field.mid(point + 1);

    int minInt = 0;  // placeholders from the first "0" to the point
    bool zeroSeen = false;
    bool grouping = false;
    for (QChar c : intPart) {
        if (c == u'0') zeroSeen = true;
        if (zeroSeen && (c == u'0' || c == u'#')) ++minInt;
        if (c == u',') grouping = true;
    }
    int fracZeros = 0, fracAll = 0;  // "0" places are always shown, "#" places only when not zero
    for (QChar c : fracPart) {
        if (c == u'0' || c == u'#') {
            ++fracAll;
            if (c == u'0') fracZeros = fracAll;
        }
    }

    Decimal d = toDecimal(value);
    roundTo(d, fracAll);

    QString number;
    if (d.negative && !d.digits.empty()) number += u'-';  // what rounds to zero prints without a sign
    const int intDigits = std::max(d.exp, 0);
    const int shownInt = std::max(intDigits, minInt);
    for (int k = shownInt - 1; k >= 0; --k) {
        number += QChar::fromLatin1(digitAt(d, k));
        if (grouping && k > 0 && k % 3 == 0) number += u',';
    }
    if (point >= 0) {
        int shownFrac = fracAll;
        while (shownFrac > fracZeros && digitAt(d, -shownFrac) == '0') --shownFrac;
        number += u'.';
        for (int k = 1; k <= shownFrac; ++k) number += QChar::fromLatin1(digitAt(d, -k));
    }
    return pattern.left(first) + number + pattern.mid(last + 1);
}

qsizetype LenB(const QString& text) { return cp932Length(text); }

}  // namespace vb
