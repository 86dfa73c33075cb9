/*
 * Checks the runtime-style number and text conversions: rounding and overflow in CInt and CLng,
 * Int against Fix, the lenient Val against the strict CDbl, number text and Str, Format patterns
 * and CP932 byte counts in LenB. Most tests run a table of cases and print the input of any row
 * that fails. The number-text tests compare numToChars with snprintf's "%.15G" over random values
 * and values next to powers of ten.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <limits>

#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "support/errors.h"

namespace {

using testsupport::errorOf;

// NaN equals nothing, so the loops test for it with std::isnan rather than ==.
constexpr double kRaises = std::numeric_limits<double>::quiet_NaN();  // marks a case that raises the error

// Only exact halves go to the even neighbour: 2.5 gives 2, but 2.5000001 gives 3. The range is
// checked after rounding, so 32767.5 becomes 32768 and overflows an Integer.
TEST(Text, CIntAndCLngRoundHalvesToEvenAndRaiseOverflow) {
    const struct {
        double in;
        double cint;
        double clng;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 2},
        {2.5, 2, 2},
        {3.5, 4, 4},
        {-0.5, 0, 0},
        {-2.5, -2, -2},
        {-3.5, -4, -4},
        {2.5000001, 3, 3},
        {32767.4, 32767, 32767},
        {32767.5, kRaises, 32768},
        {-32768.5, -32768, -32768},  // the even neighbour is still in range
        {-32768.51, kRaises, -32769},
        {-32769.5, kRaises, -32770},
        {2147483647.4, kRaises, 2147483647},
        {2147483647.5, kRaises, kRaises},
        {-2147483648.5, kRaises, -2147483648.0},
        {-2147483648.6, kRaises, kRaises},
        {std::nan(""), kRaises, kRaises},
        {HUGE_VAL, kRaises, kRaises},
    };
    // CInt and CLng are checked apart because a value such as 32767.5 overflows the first but
    // converts in the second.
    for (const auto& c : cases) {
        if (std::isnan(c.cint)) {
            EXPECT_EQ(errorOf([&] { vb::CInt(c.in); }), vb::err::Overflow) << "CInt " << c.in;
        } else {
            EXPECT_EQ(vb::CInt(c.in), c.cint) << "CInt " << c.in;
        }
        if (std::isnan(c.clng)) {
            EXPECT_EQ(errorOf([&] { vb::CLng(c.in); }), vb::err::Overflow) << "CLng " << c.in;
        } else {
            EXPECT_EQ(vb::CLng(c.in), c.clng) << "CLng " << c.in;
        }
    }
}

// They differ only below zero: Int floors -2.5 to -3, while Fix drops the fraction to give -2.
TEST(Text, IntRoundsDownFixTowardZero) {
    EXPECT_EQ(vb::Int(-2.5), -3);
    EXPECT_EQ(vb::Fix(-2.5), -2);
    EXPECT_EQ(vb::Int(2.9), 2);
    EXPECT_EQ(vb::Fix(2.9), 2);
}

// Val skips spaces, tabs and line breaks inside a number, so " - 3 .2 5" gives -3.25. It stops at
// the first other character, so "1,000" gives 1, and text with no number gives 0. Up to four hex
// digits make a 16-bit Integer, so &HFFFF is -1 while &H10000 is 65536.
TEST(Text, ValReadsTheLeadingNumber) {
    const struct {
        const char* in;
        double out;
    } cases[] = {
        {"  12 34abc", 1234},
        {"&H1F", 31},
        {"&h1f", 31},
        {"&HFFFF", -1},          // four hex digits make an Integer
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},      // eight make a Long
        {"&O17", 15},
        {"-1.5e3", -1500},
        {"1.5D2", 150},
        {"1e", 1},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".5", 0.5},
        {" - 3 .2 5", -3.25},
        {"+7", 7},
        {"1,000", 1},
        {"12\t3\r\n4", 1234},
        {"3日", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::Val(QString::fromUtf8(c.in)), c.out) << c.in;
    // The digits are well formed but beyond a double's range, so Val raises Overflow instead of
    // returning infinity.
    EXPECT_EQ(errorOf([] { vb::Val(QStringLiteral("1e999")); }), vb::err::Overflow);
}

// The strict conversion of a text (CDbl, CInt of an input box answer): the whole text or an error.
TEST(Text, CDblOfTextIsStrict) {
    // Unlike Val, CDbl accepts commas between digits ("1,234.5") but rejects a leading comma,
    // inner spaces and trailing text.
    const struct {
        const char* in;
        double out;  // kRaises: type mismatch
    } cases[] = {
        {"12", 12},
        {"  -1.5e3 ", -1500},
        {"1,234.5", 1234.5},
        {".5", 0.5},
        {"2D2", 200},
        {"&H1F", 31},
        {"", kRaises},
        {"  ", kRaises},
        {"12abc", kRaises},
        {"1 2", kRaises},
        {"-", kRaises},
        {"1e", kRaises},
        {",5", kRaises},
        {"&HZ", kRaises},
        {"&H", kRaises},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromLatin1(c.in);
        if (std::isnan(c.out)) {
            EXPECT_EQ(errorOf([&] { vb::CDbl(in); }), vb::err::TypeMismatch) << c.in;
        } else {
            EXPECT_EQ(vb::CDbl(in), c.out) << c.in;
        }
    }
    EXPECT_EQ(errorOf([] { vb::CDbl(QStringLiteral("1e999")); }), vb::err::Overflow);
    // A text goes through the strict parse and is then rounded half to even, so " 2.5" gives 2.
    // 40000 fits a Long but not an Integer.
    EXPECT_EQ(vb::CInt(QStringLiteral(" 2.5")), 2);
    EXPECT_EQ(errorOf([] { vb::CInt(QStringLiteral("40000")); }), vb::err::Overflow);
    EXPECT_EQ(vb::CLng(QStringLiteral("40000")), 40000);
}

// Up to 15 significant digits are written. The exponent form starts at 1E+15 and below 0.0001,
// always with at least two exponent digits.
TEST(Text, NumberToTextAndStr) {
    const struct {
        double in;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {12.345678901234567, "12.3456789012346"},
        {3.141592653589793, "3.14159265358979"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {1.234e16, "1.234E+16"},
        {-1e20, "-1E+20"},
        {1e100, "1E+100"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-05"},
        {1.5e-7, "1.5E-07"},
        {5.6789e-12, "5.6789E-12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::numToText(c.in), QString::fromLatin1(c.text)) << c.text;
        const QString str = vb::Str(c.in);
        // Str adds a leading space unless the value is negative, so -0.0 gives " 0".
        EXPECT_EQ(str, (c.text[0] == '-' ? QString() : QStringLiteral(" ")) + QString::fromLatin1(c.text));
    }
    EXPECT_EQ(vb::Str(25), QStringLiteral(" 25"));
    EXPECT_EQ(vb::Str(-3.5), QStringLiteral("-3.5"));
    EXPECT_EQ(errorOf([] { vb::numToText(HUGE_VAL); }), vb::err::Overflow);
}

// The runtime's number text is C's "%.15G" (in the C locale) but for negative zero: the same digits,
// the same switch to the exponent form, the same two-digit exponent.
TEST(Text, NumToTextIsPercent15GAcrossMagnitudes) {
    // The fixed seed repeats the same values on every run. Exponents down to -320 reach subnormal
    // doubles, and products near the top can overflow to infinity, which the loop skips.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-320, 308);
    for (int i = 0; i < 200000; ++i) {
        double v = mantissa(random) * std::pow(10.0, exponent(random));
        if (i % 2) v = -v;
        if (i % 7 == 0) v = std::round(v * 1000) / 1000;  // short decimals and whole numbers too
        // Zero is skipped because %G writes negative zero as -0, while numToText writes 0.
        if (!std::isfinite(v) || v == 0) continue;
        char want[64];
        std::snprintf(want, sizeof want, "%.15G", v);
        char got[vb::kNumTextMax];
        // Only the n characters numToChars reports are compared, so got need not end in a
        // terminator.
        const int n = vb::numToChars(v, got);
        ASSERT_EQ(std::string(got, static_cast<size_t>(n)), std::string(want)) << v;
    }
    EXPECT_EQ(vb::numToText(-0.0), QStringLiteral("0"));
}

// The same for decimals of few digits at every magnitude and for the doubles next to each power of
// ten, where the digits before the point change; where the text is said to read back as the value,
// it does.
TEST(Text, NumToTextOfShortDecimalsAndNeighboursOfPowersOfTen) {
    auto check = [](double v) {
        if (v == 0) return;  // below the smallest double; zero has its own case
        char want[64];
        std::snprintf(want, sizeof want, "%.15G", v);
        char got[vb::kNumTextMax];
        bool readsBack = false;
        // This overload also reports whether the text reads back as exactly v. The round trip
        // through from_chars is demanded only then.
        const int n = vb::numToChars(v, got, readsBack);
        ASSERT_EQ(std::string(got, static_cast<size_t>(n)), std::string(want)) << v;
        if (readsBack) {
            double back = 0;
            std::from_chars(got, got + n, back);
            ASSERT_EQ(back, v) << want;
        }
    };
    // At each power of ten, three doubles stepping down from it are checked as positives and three
    // stepping up as negatives. These are where the count of digits before the point changes.
    for (int e = -325; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        double below = p, above = p;
        for (int i = 0; i < 3; ++i) {
            check(below);
            check(-above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, HUGE_VAL);
        }
    }
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> digits(1, 17), exponent(-12, 17);
    for (int i = 0; i < 200000; ++i) {
        const int d = digits(random);
        // m has at most d digits and the exponent is lowered by d, which gives a short decimal of
        // varied magnitude. std::stod turns it into the double nearest that decimal.
        const auto m = static_cast<long long>(random() % static_cast<unsigned long long>(std::pow(10.0, d)));
        check(std::stod(std::to_string(m) + "e" + std::to_string(exponent(random) - d)));
    }
}

// Each pattern the system uses, at its rounding boundaries. Values like 2.675, 1.005 or 0.015 lie just
// below the half in binary; the runtime rounds their 15-digit decimal form, so they round up.
TEST(Text, FormatPatterns) {
    // A # prints nothing for a zero integer part, so 0 with "#" is empty. A value that rounds to
    // zero loses its sign, as -0.004 gives "0.00". The minus goes before padding zeros, as -0.7
    // gives "-00001". A point followed only by # stays, as 2 with "0.##" gives "2.". Other
    // characters such as KB are copied as they are.
    const struct {
        double value;
        const char* pattern;
        const char* out;
    } cases[] = {
        {1234.5, "#########0.00", "1234.50"},
        {0, "#########0.00", "0.00"},
        {2.675, "#########0.00", "2.68"},
        {-2.675, "#########0.00", "-2.68"},
        {1.005, "#########0.00", "1.01"},
        {0.125, "#########0.00", "0.13"},
        {2.674999, "#########0.00", "2.67"},
        {123456789012.345, "#########0.00", "123456789012.35"},
        {-0.004, "#########0.00", "0.00"},

        {12345.67891, "#########0.0000", "12345.6789"},
        {0.00005, "#########0.0000", "0.0001"},
        {0.0000499, "#########0.0000", "0.0000"},
        {1.23455, "#########0.0000", "1.2346"},
        {-35.00005, "#########0.0000", "-35.0001"},

        {12345.67891, "#####,##0.0000", "12,345.6789"},
        {1234567.5, "#####,##0.0000", "1,234,567.5000"},
        {0, "#####,##0.0000", "0.0000"},
        {-1234.56785, "#####,##0.0000", "-1,234.5679"},
        {123456789.12345, "#####,##0.0000", "123,456,789.1235"},
        {999.99995, "#####,##0.0000", "1,000.0000"},

        {0, "###,###,##0", "0"},
        {999.5, "###,###,##0", "1,000"},
        {12.5, "###,###,##0", "13"},
        {13.5, "###,###,##0", "14"},
        {1234567890, "###,###,##0", "1,234,567,890"},
        {123456789012.0, "###,###,##0", "123,456,789,012"},
        {-1234.5, "###,###,##0", "-1,235"},

        {1234.5, "###,###,##0.00", "1,234.50"},
        {0.005, "###,###,##0.00", "0.01"},
        {0.015, "###,###,##0.00", "0.02"},
        {999999.995, "###,###,##0.00", "1,000,000.00"},

        {1.5, "###,##0.00", "1.50"},
        {1234567.891, "###,##0.00", "1,234,567.89"},
        {0.005, "###,##0.00", "0.01"},
        {999.995, "###,##0.00", "1,000.00"},
        {-1.005, "###,##0.00", "-1.01"},

        {45, "##0.00", "45.00"},
        {1234.567, "##0.00", "1234.57"},
        {0.345, "##0.00", "0.35"},

        {1234.5, "0.00", "1234.50"},
        {-0.5, "0.00", "-0.50"},
        {1e20, "0.00", "100000000000000000000.00"},
        {2.675, "0.00", "2.68"},
        {-0.125, "0.00", "-0.13"},
        {9.995, "0.00", "10.00"},
        {0.0049, "0.00", "0.00"},

        {5, "00", "05"},
        {9.5, "00", "10"},
        {10.5, "00", "11"},
        {0.5, "00", "01"},
        {-3, "00", "-03"},
        {123, "00", "123"},
        {7, "000", "007"},
        {2.5, "000", "003"},
        {-2.5, "000", "-003"},
        {999.5, "000", "1000"},
        {42, "0000", "0042"},
        {12345, "0000", "12345"},
        {12.5, "0000", "0013"},
        {9999.5, "0000", "10000"},
        {3, "00000", "00003"},
        {41.5, "00000", "00042"},
        {-0.7, "00000", "-00001"},
        {1, "000000", "000001"},
        {999999.5, "000000", "1000000"},
        {1234567, "000000", "1234567"},

        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.4, "0", "0"},
        {0, "#", ""},
        {0.4, "#", ""},
        {5, "#", "5"},
        {0, "#0", "0"},
        {1.5, "0.##", "1.5"},
        {2, "0.##", "2."},
        {3, "0KB", "3KB"},
    };
    // Format rounds halves away from zero, unlike CInt: 2.5 with "0" gives 3. The integer part is
    // never cut short, so 123 with "00" gives 123.
    for (const auto& c : cases) {
        EXPECT_EQ(vb::Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.out))
            << c.value << " with " << c.pattern;
    }
}

// In CP932, kanji and full-width digits take two bytes each, while ASCII and half-width katakana
// take one. So the three characters here count 6 and ｱｲ counts 2.
TEST(Text, LenBCountsCp932Bytes) {
    EXPECT_EQ(vb::LenB(QString::fromUtf8("統計１")), 6);
    EXPECT_EQ(vb::LenB(QStringLiteral("ID")), 2);
    EXPECT_EQ(vb::LenB(QString::fromUtf8("ｱｲ")), 2);
}

}  // namespace
