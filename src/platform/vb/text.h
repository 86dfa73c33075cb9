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

// CStr / implicit number-to-text: up to 15 significant digits, no leading blank, exponent form
// ("1E+16", "1.5E-07") where the fixed form would need it, "." as decimal sign.
QString numToText(double value);

// CInt / CLng: round halves to even; out of range raises Overflow (6).
int16_t CInt(double value);
int32_t CLng(double value);
// Int rounds down, Fix toward zero.
double Int(double value);
double Fix(double value);

// Format(value, pattern) for the numeric patterns the system uses ("0", "00", "0.00", "#########0.00",
// "###,###,##0.00", "#####,##0.0000", ...): halves round away from zero, "," groups thousands,
// "." is the decimal sign whatever the locale, "#" omits leading zeros.
QString Format(double value, const QString& pattern);

// Lengths and cuts counted in CP932 bytes (LenB/LeftB/MidB of the converted text).
qsizetype LenB(const QString& text);

}  // namespace vb
