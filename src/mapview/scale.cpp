/*
 * Works out the scale readout and decides from a theme's scale range whether its layer is shown or
 * hidden.
 */
#include "mapview/scale.h"

#include <cmath>

#include "core/appcontext.h"
#include "core/geom.h"
#include "platform/vb/text.h"

namespace mapview {

std::optional<double> ScaleDenominator(AppContext& cx, int16_t coordSys, const gis::Rectangle& extent,
                                       double heightTwips) {
    const double h = MapHeightMetres(heightTwips);
    if (!(h > 0)) return std::nullopt;
    if (coordSys != CoordSysLatLong) return extent.Height() / h;
    // Ido_To_Utm leaves its northing in cx.m1.UtmNorth, so each result is copied before the next
    // call overwrites it.
    core::Ido_To_Utm(cx, extent.Top(), extent.Left());
    const double n1 = cx.m1.UtmNorth;
    core::Ido_To_Utm(cx, extent.Bottom(), extent.Left());
    const double n2 = cx.m1.UtmNorth;
    return std::abs(n1 - n2) / h;
}

QString ScaleText(double scale) { return vb::Format(scale, QStringLiteral("#########0.00")); }

RangeAction ScaleRangeAction(const ThemeRecord& theme, double readout) {
    if (theme.Shown != 1) return RangeAction::Leave;
    if (theme.MinScale == 0 || theme.MaxScale == 0) return RangeAction::Show;
    if (!(readout > 0)) return RangeAction::Leave;
    // With MinScale 50000 and MaxScale 1000, a readout of 25000 shows the layer and 60000 hides
    // it.
    return readout <= theme.MinScale && readout >= theme.MaxScale ? RangeAction::Show : RangeAction::Hide;
}

}  // namespace mapview
