#pragma once
// The statistics of one field over the rows that the statistics dialog lists, without the dialog.
//
// The dialog lists every record of its window's table. The statistics read each listed cell back
// as the list shows it, the way Val reads the cell's text: a number as its text of 15 significant
// digits, a date as its year (2001/01/02 reads as 2001), a logical value and an empty cell as 0.
// Every listed row counts, empty ones included: 5, empty and 7 give maximum 7, minimum 0, count 3,
// sum 12 and mean 4.
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

#include "attributes/refused.h"

namespace dbf {
class Recordset;
}

namespace attributes {

struct FieldStatistics {
    std::optional<double> maximum;  // none when no row is listed
    std::optional<double> minimum;
    int64_t count = 0;              // the rows listed
    double sum = 0;
    std::optional<double> mean;     // sum / count; none when no row is listed
};

// SUBF8.Syu_Start on the table of the window that opened the dialog: statistics of field `field`
// (0-based) of rs over the given 1-based records of rs's natural order, taken in the list's order, or
// over every record when records is null. A text, memo or fixed-text field, and a field position
// outside the table, throw Refused (NotNumeric) before any row is read.
FieldStatistics fieldStatistics(dbf::Recordset& rs, int field, const std::vector<int32_t>* records = nullptr);

// A field's value as the statistics read it back from the list.
double listedValue(const QVariant& value);

// The number's text (vb::numToText) in at most maxChars characters: whole when it fits, else the
// number rounded to as many significant digits as fit, in the same form (a number past the range of
// the plain form keeps its exponent; a plain number too long for the room takes the exponent form
// when that holds more digits), so the text still reads as the value. When not even one digit fits,
// the shortest text of the number.
QString fittedNumber(double value, int maxChars);

}  // namespace attributes
