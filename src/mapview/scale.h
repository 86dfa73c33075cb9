#pragma once
// The scale readout of a map window and the scale ranges of its themes, without a widget.
//
// The readout is the scale denominator: the height of the area shown, in metres, over the height
// of the map on the screen, in metres (567 twips to the centimetre). For a view in decimal
// latitude and longitude the height in metres is the difference of the UTM northings of the top
// and bottom ends of the extent's left edge, through the geodesy library.
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/map/shapes.h"

struct AppContext;
struct ThemeRecord;

namespace mapview {

inline constexpr double TwipsPerCentimetre = 567;
inline constexpr int16_t CoordSysLatLong = 2;  // "十進緯度経度"

// The map's height on the screen in metres.
inline double MapHeightMetres(double heightTwips) { return heightTwips / TwipsPerCentimetre / 100; }

// The scale denominator of an extent shown on a map heightTwips high, for a view whose coordinate
// system is coordSys. No value for a map without height. A latitude and longitude view converts
// both corners with core::Ido_To_Utm, so a failed conversion gives the readout 0.
std::optional<double> ScaleDenominator(AppContext& cx, int16_t coordSys, const gis::Rectangle& extent,
                                       double heightTwips);

// The readout text, two decimals ("13856.30").
QString ScaleText(double scale);

// What a shown theme's scale range asks of its layer at a readout: a range is in force when both
// MinScale (the largest denominator drawn) and MaxScale (the smallest) are set; the limits are
// inclusive. A shown theme belongs on the map unless a range in force excludes the readout, so one
// whose range was cleared or widened comes back (Show puts a layer on only when it is not there). A
// readout of 0 or less is no scale (the conversion failed), and hides nothing, so that a failed
// conversion never hides data. A hidden theme is left alone.
enum class RangeAction { Leave, Show, Hide };
RangeAction ScaleRangeAction(const ThemeRecord& theme, double readout);

}  // namespace mapview
