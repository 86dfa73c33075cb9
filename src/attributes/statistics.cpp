#include "attributes/statistics.h"

#include <QDate>
#include <charconv>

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

}  // namespace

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
