/*
 * Converts colours between QColor and the ColorRef form with red in the low byte, and turns a
 * marker's point size into pixels.
 */
#include "platform/map/symbol.h"

#include <algorithm>

namespace gis {

QColor toQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ColorRef fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

// A point is 1/72 inch, so Size 12 at 96 dpi gives 12 * 96 / 72 = 16 pixels.
double markerPixels(const Symbol& s, double dpi) { return std::max(1.0, s.Size() * dpi / 72.0); }

}  // namespace gis
