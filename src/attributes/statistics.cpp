#include "attributes/statistics.h"

#include <QDate>
#include <charconv>
#include <string_view>

#include "attributes/condition.h"
#include "platform/dbf/dao.h"
#include "platform/vb/text.h"

namespace attributes {
namespace {

// Val of the number's text (vb::numToText): the double rounded to 15 significant digits, done
// without building the text.
double asShown(double x) {
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    double shown = x;
    std::from_chars(buf, written.ptr, shown);
    return shown;
}

// The number rounded to `digits` significant digits (1 to 15), in the exponent form whatever its size:
// the mantissa without trailing zeros, "E", the sign and at least two digits of the exponent
// ("8.4370612E-05", "1E+24"). rounded receives the rounded value (unchanged when it lies past the
// double range).
QString exponentForm(double x, int digits, double& rounded) {
    char buf[48];
    const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    rounded = x;
    std::from_chars(buf, written.ptr, rounded);
    const std::string_view text(buf, static_cast<size_t>(written.ptr - buf));
    const size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string_view::npos) {
        while (mantissa.back() == '0') mantissa.remove_suffix(1);
        if (mantissa.back() == '.') mantissa.remove_suffix(1);
    }
    // The exponent as to_chars writes it: its sign, then at least two digits.
    const std::string_view exponent = text.substr(e + 1);
    std::string_view digitsOf = exponent.substr(1);
    while (digitsOf.size() > 2 && digitsOf.front() == '0') digitsOf.remove_prefix(1);
    QString shown = QString::fromLatin1(mantissa.data(), static_cast<qsizetype>(mantissa.size()));
    shown += exponent.front() == '-' ? QStringLiteral("E-") : QStringLiteral("E+");
    return shown + QString::fromLatin1(digitsOf.data(), static_cast<qsizetype>(digitsOf.size()));
}

}  // namespace

QString fittedNumber(double value, int maxChars) {
    const QString whole = vb::numToText(value);
    if (whole.size() <= maxChars) return whole;
    QString shortest = whole;
    for (int digits = 15; digits >= 1; --digits) {
        double rounded = value;
        const QString exponent = exponentForm(value, digits, rounded);
        // The number's own form of the rounded value: plain, or with an exponent past its range.
        const QString own = vb::numToText(rounded);
        if (own.size() <= maxChars) return own;
        if (exponent.size() <= maxChars) return exponent;
        for (const QString& text : {own, exponent})
            if (text.size() < shortest.size()) shortest = text;
    }
    return shortest;
}

double listedValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType: return 0;  // an empty cell
    case QMetaType::Double: return asShown(value.toDouble());
    // The list shows a date as yyyy/mm/dd, of which Val reads the year; "True" and "False" hold
    // no number.
    case QMetaType::QDate: return value.toDate().year();
    case QMetaType::Bool: return 0;
    default: return vb::Val(value.toString());
    }
}

FieldStatistics fieldStatistics(dbf::Recordset& rs, int field, const std::vector<int32_t>* records) {
    if (field < 0 || field >= rs.Fields().Count() || isTextType(rs.Fields(field).Type()))
        throw Refused(Refused::Reason::NotNumeric);
    FieldStatistics s;
    // The extremes start from the first value, so a list whose values all lie beyond ±1E+24 shows
    // its own maximum and minimum.
    double maximum = 0, minimum = 0;
    auto take = [&](double v) {
        if (s.count == 0) {
            maximum = minimum = v;
        } else {
            maximum = std::max(maximum, v);
            minimum = std::min(minimum, v);
        }
        s.sum += v;
        ++s.count;
    };
    if (records) {
        for (int32_t r : *records) {
            rs.setAbsolutePosition(r - 1);
            take(listedValue(rs.Fields(field).Value()));
        }
    } else if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) take(listedValue(rs.Fields(field).Value()));
    }
    if (s.count > 0) {
        s.maximum = maximum;
        s.minimum = minimum;
        s.mean = s.sum / static_cast<double>(s.count);
    }
    return s;
}

}  // namespace attributes
