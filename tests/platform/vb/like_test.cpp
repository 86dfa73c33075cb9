#include <gtest/gtest.h>

#include <QString>

#include "platform/vb/like.h"

namespace {

TEST(Like, MatchesAsTheRuntimeWithBinaryCompare) {
    const struct {
        const char16_t* text;
        const char16_t* pattern;
        bool match;
    } cases[] = {
        // the runtime's own examples
        {u"aBBBa", u"a*a", true},
        {u"F", u"[A-Z]", true},
        {u"F", u"[!A-Z]", false},
        {u"a2a", u"a#a", true},
        {u"aM5b", u"a[L-P]#[!c-e]", true},
        {u"BAT123khg", u"B?T*", true},
        {u"CAT123khg", u"B?T*", false},
        {u"F", u"F", true},
        {u"F", u"f", false},  // case counts
        {u"F", u"FFF", false},
        // the whole text must match
        {u"abc", u"ab", false},
        {u"ab", u"abc", false},
        {u"", u"", true},
        {u"", u"*", true},
        {u"", u"?", false},
        {u"abc", u"***", true},
        // stars give back what the rest needs
        {u"abcabcx", u"*abc*x", true},
        {u"aaa", u"*a*a*a*a", false},
        {u"mississippi", u"m*iss*pi", true},
        {u"mississippi", u"m*iss*ppix", false},
        // digits are 0-9 only
        {u"a5", u"a#", true},
        {u"a５", u"a#", false},
        {u"ax", u"a#", false},
        // lists and ranges
        {u"b", u"[abc]", true},
        {u"d", u"[abc]", false},
        {u"d", u"[!abc]", true},
        {u"-", u"[-a]", true},   // a hyphen first is itself
        {u"-", u"[a-]", true},   // so is one last
        {u"b", u"[a-]", false},
        {u"-", u"[!-a]", false},
        {u"*", u"[*]", true},    // special characters are themselves in a list
        {u"x", u"[*]", false},
        {u"?", u"[?]", true},
        {u"#", u"[#]", true},
        {u"[", u"[[]", true},
        {u"ab", u"a[]b", true},  // "[]" stands for nothing
        {u"a b", u"a[]b", false},
        {u"!", u"[!]", true},    // excludes nothing
        {u"x", u"[!]", true},
        {u"", u"[!]", false},
        // "]" and "!" outside a list are themselves
        {u"x]y", u"x]y", true},
        {u"!a", u"!a", true},
        // Japanese text: one character is one code unit
        {u"東京都", u"東京*", true},
        {u"東京都", u"??都", true},
        {u"東京都", u"?都", false},
        {u"京都府", u"東京*", false},
        {u"ｲ", u"[ｱ-ｳ]", true},
        {u"ｴ", u"[ｱ-ｳ]", false},
        {u"阿", u"[哀-阿]", true},
        // Str forms of numbers
        {u" 123", u"12*", false},
        {u" 123", u"?12*", true},
        {u"-5", u"-#", true},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text), pattern = QString::fromUtf16(c.pattern);
        EXPECT_EQ(vb::Like(text, pattern), c.match) << text.toStdString() << " Like " << pattern.toStdString();
    }
}

TEST(Like, RefusesPatternsTheRuntimeRefuses) {
    for (const char16_t* bad : {u"[z-a]", u"[abc", u"a[", u"[!", u"x[a-c", u"[9-0]*"}) {
        EXPECT_FALSE(vb::LikePattern::compile(QString::fromUtf16(bad))) << QString::fromUtf16(bad).toStdString();
        EXPECT_FALSE(vb::Like(u"a", QString::fromUtf16(bad)));
    }
    for (const char16_t* good : {u"[a-a]", u"]", u"[]", u"[!]", u"*[a-z]#?"})
        EXPECT_TRUE(vb::LikePattern::compile(QString::fromUtf16(good))) << QString::fromUtf16(good).toStdString();
}

TEST(Like, LongTextsAgainstManyStarsStayQuick) {
    // Bounded by pattern length x text length, so a pathological pattern costs milliseconds.
    const QString text(20000, u'a');
    EXPECT_FALSE(vb::Like(text, QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b")));
    EXPECT_TRUE(vb::Like(text + u'b', QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b")));
}

}  // namespace
