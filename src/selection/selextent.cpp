/*
 * Computes the bounding box of the selected features of a view's current theme, and whether that
 * theme has any selection. Both read the theme's SelFlags, where '1' at position i marks record
 * i+1; Sel_Extent opens the theme's shapefile with its .shx and .dbf and widens the bounds one
 * record box at a time.
 */
#include "selection/selextent.h"

#include <algorithm>

#include "core/names.h"
#include "core/themefiles.h"
#include "core/velmm1.h"
#include "platform/map/shapefile.h"

namespace selection {

namespace {
// The current theme number is taken less one as the ThemeTable slot.
const ThemeRecord& currentTheme(const VELMM1& m1, int16_t v) { return m1.ThemeTable(m1.CurTheme(v) - 1, v); }
}  // namespace

Bounds Sel_Extent(const VELMM1& m1, int16_t v, const QString& programFolder, vb::Io& io) {
    const ThemeRecord& t = currentTheme(m1, v);
    if (t.SelFlags.isEmpty()) return {};
    // Minima start high and maxima low so the first box replaces them; with no flagged non-null
    // record these values are returned unchanged.
    Bounds b{999999999, 999999999, -999999999, -999999999};
    const QString shp = core::themeShapefile(programFolder, t);
    const QString base = core::File_Base(shp);
    const auto data = gis::LayerData::open(io.resolve(shp), io.resolve(base + QStringLiteral(".shx")),
                                           io.resolve(base + QStringLiteral(".dbf")), io);
    // Only flags the file has records for are visited: 10 flags over an 8-record file stop at 8.
    const auto n = static_cast<int>(std::min<qsizetype>(t.SelFlags.size(), data->count()));
    for (int i = 0; i < n; ++i) {
        if (t.SelFlags[i] != u'1' || data->isNull(i)) continue;
        const gis::Rectangle box = data->box(i);
        b.minX = std::min(b.minX, box.Left());
        b.minY = std::min(b.minY, box.Bottom());
        b.maxX = std::max(b.maxX, box.Right());
        b.maxY = std::max(b.maxY, box.Top());
    }
    return b;
}

bool HasSelection(const VELMM1& m1, int16_t v) { return currentTheme(m1, v).SelFlags.contains(u'1'); }

}  // namespace selection
