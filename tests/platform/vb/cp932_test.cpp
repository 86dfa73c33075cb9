#include <gtest/gtest.h>

#include "platform/vb/cp932.h"

namespace {

struct Cp932Case {
    const char* utf8;
    const char* hex;  // the Windows code page 932 bytes
};

// Characters where Windows' table differs from plain Shift_JIS (wave dash, minus, circled digits,
// NEC extensions) must come out as Windows writes them.
TEST(Cp932, EncodesAsWindowsDoes) {
    const Cp932Case cases[] = {
        {"ABC", "414243"},
        {"日本", "93fa967b"},
        {"～", "8160"},
        {"－", "817c"},
        {"①", "8740"},
        {"ｱ", "b1"},
        {"\xc3\xa9", "3f"},  // e acute: not in CP932, written as "?"
    };
    for (const auto& c : cases) {
        QByteArray bytes = vb::toCp932(QString::fromUtf8(c.utf8));
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex)) << c.utf8;
        if (QByteArray(c.hex) != "3f") {
            EXPECT_EQ(vb::fromCp932(bytes), QString::fromUtf8(c.utf8));
        }
        EXPECT_EQ(vb::cp932Length(QString::fromUtf8(c.utf8)), bytes.size());
    }
}

TEST(Cp932, MathMinusWritesAsFullwidthMinus) {
    EXPECT_EQ(vb::toCp932(QString::fromUtf8("−")).toHex(), QByteArray("817c"));
}

TEST(Cp932, BrokenBytesDecodeWithoutFailing) {
    // A lead byte at the end and a lead byte followed by an invalid trail byte.
    QString s = vb::fromCp932(QByteArray::fromHex("41938141ff"));
    EXPECT_TRUE(s.startsWith(u'A'));
    EXPECT_TRUE(s.contains(QChar(0xFFFD)) || s.size() >= 2);
    EXPECT_EQ(vb::fromCp932(QByteArray::fromHex("4193")), QString::fromUtf8("A\xef\xbf\xbd"));
}

}  // namespace
