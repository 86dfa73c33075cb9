#pragma once
// Text to a whole number as the runtime converts it implicitly: blanks around, an optional sign,
// digits with an optional fraction (halves rounding to even); anything else is a type mismatch.
#include <QString>
#include <cmath>

#include "geodesy/runtime.h"

namespace velmgeo::rt {

inline long textToInteger(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    bool plain = ok && !t.isEmpty();
    for (QChar c : t) {
        if (!(c.isDigit() || c == u'.' || c == u'+' || c == u'-')) plain = false;  // no exponents, no words
    }
    if (!plain || !std::isfinite(v)) vb::raise(vb::err::TypeMismatch);
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0) vb::raise(vb::err::Overflow);
    return static_cast<long>(r);
}

}  // namespace velmgeo::rt
