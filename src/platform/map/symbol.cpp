#include "platform/map/symbol.h"

namespace gis {

QColor toQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ColorRef fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

}  // namespace gis
