#pragma once
// Numbers and text as the system's runtime converts them.
#include <QString>
#include <cstdint>

namespace vb {

// Val: the leading number of a text; blanks anywhere are ignored, "&H"/"&O" prefixes read hex and
// octal, reading stops at the first character that cannot continue the number; no number gives 0.
double Val(const QString& text);

// Str: the number's text with a leading blank for zero and positive numbers ("-" otherwise).
QString Str(double value);

// CStr / implicit number-to-text: up to 15 significant digits, no leading blank, "." as decimal sign,
// no trailing zeros; exponent form ("1E+15", "1.5E-07") from 1E+15 up and below 1E-04.
// Infinity and NaN raise Overflow (6).
QString numToText(double value);
// The same text into out (at least kNumTextMax bytes, any of which it may write; no terminating
// NUL); returns its length. For writers of many numbers (generate text), without a QString per
// number.
inline constexpr int kNumTextMax = 32;
int numToChars(double value, char* out);
// As numToChars; readsBack says whether reading the text gives the value itself back (0 for either
// zero), as it does for every value of at most 15 significant digits that is not subnormal.
int numToChars(double value, char* out, bool& readsBack);

// CInt / CLng: round halves to even; out of range raises Overflow (6).
int16_t CInt(double value);
int32_t CLng(double value);

// CDbl of a text (and the implicit conversion of a text to a number): the whole text must be one
// number; blanks around it, "," digit grouping in the integer part, an exponent ("E" or "D") and
// "&H"/"&O" are accepted. Anything else, the empty text included, raises TypeMismatch (13); a number
// beyond the double range raises Overflow (6).
double CDbl(const QString& text);
// CInt / CLng of a text: CDbl, then rounded as above.
int16_t CInt(const QString& text);
int32_t CLng(const QString& text);
// Int rounds down, Fix toward zero.
double Int(double value);
double Fix(double value);

// Format(value, pattern) for the numeric patterns the system uses ("0", "00", "0.00", "#########0.00",
// "###,###,##0.00", "#####,##0.0000", ...): halves of the 15-digit decimal form round away from zero
// (2.675 gives "2.68"), "," groups thousands, "." is the decimal sign whatever the locale, "0" places
// always show, "#" places only when needed (Format(0, "#") is "", Format(0, "#0") is "0"), integer
// digits beyond the pattern all show. A value that rounds to zero prints without a minus sign.
// Text before and after the number field is copied.
QString Format(double value, const QString& pattern);

// Length in CP932 bytes (LenB of the text as the system stores it).
qsizetype LenB(const QString& text);

}  // namespace vb
