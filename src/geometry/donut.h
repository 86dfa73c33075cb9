#pragma once
// Donut holes and ring direction: the geometry of DONATU_Poly and TOKEI_MAWARI.
#include <cstdint>

#include "geometry/shapeinput.h"

namespace geometry {

// TOKEI_MAWARI: the direction of a ring of n points from the sum of its turns (whole degrees,
// clockwise turns counted negative): True when the sum is above 0, that is when the ring runs
// counter-clockwise in a frame with Y up. The turn at point 0 is not counted; the closing turn is
// the one at point n - 1 towards point 0. For n < 3 only the closing turn counts.
bool TOKEI_MAWARI(const double* x, const double* y, int64_t n);

struct HoleResult {
    Feature feature;     // the feature with the hole, or as it was
    bool added = false;  // false: the ring does not lie inside the feature's area
};

// DONATU_Poly: the drawn ring joins the polygon feature as a further ring, a hole, turned
// counter-clockwise as the shapefile format reads a hole (and closed). The ring must lie inside the
// feature's area, off its holes and outline (touching at single points is allowed); otherwise the
// feature stays as it was, since a hole elsewhere would make an invalid polygon.
HoleResult addHole(const Feature& polygon, const Part& ring);

}  // namespace geometry
