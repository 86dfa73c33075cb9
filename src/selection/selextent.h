#pragma once
// The extent of a theme's selection, read from its shapefile.
#include <QString>
#include <cstdint>

#include "platform/vb/io.h"

struct VELMM1;

namespace selection {

struct Bounds {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Sel_Extent: the union of the bounding boxes of the selected features (the records whose
// SelFlags character is "1") of view v's current theme, from its shapefile as it is now (under
// shape edit the working copy in programFolder, core::themeShapefile) and its index.
// With an empty SelFlags all four are 0; with no "1" the bounds keep their starting values
// (999999999 for the minima, -999999999 for the maxima). A flagged record that the file does not
// hold, or a null shape, adds nothing. No current theme raises SubscriptOutOfRange (9); a file that
// cannot be read raises its reading error.
Bounds Sel_Extent(const VELMM1& m1, int16_t v, const QString& programFolder, vb::Io& io = vb::Io::disk());

// Whether view v's current theme has a selected feature ("1" in SelFlags).
bool HasSelection(const VELMM1& m1, int16_t v);

}  // namespace selection
