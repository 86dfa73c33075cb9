/*
 * Tests a ring's turning direction and adds a ring to a polygon feature as a hole. addHole returns
 * the polygon unchanged, with added false, unless the ring lies inside the area, shares no stretch
 * of outline and does not cross itself. An accepted ring is turned counter-clockwise and appended
 * as the last part.
 */
#include "geometry/donut.h"

#include <algorithm>

#include "core/geom.h"
#include "geometry/splitgeos.h"

namespace geometry {

namespace {

// The clockwise turn at p2 of the path p1, p2, p3 in whole degrees, 0 to 359.
double clockwiseTurn(double x1, double y1, double x2, double y2, double x3, double y3) {
    const int b1 = static_cast<int>(core::Azimuth(x1, y1, x2, y2));
    const int b2 = static_cast<int>(core::Azimuth(x2, y2, x3, y3));
    // The difference is taken modulo 360 after truncating to whole degrees. Example: b1 = 350 and
    // b2 = 10 give 20.
    return b2 >= b1 ? b2 - b1 : b2 + 360 - b1;
}

// Turns up to 180 count as negative and larger turns as positive. Example: 20 gives -20, and 270
// gives 90.
double normalised(double a) { return a <= 180 ? -a : 360 - a; }

}  // namespace

bool TOKEI_MAWARI(const double* x, const double* y, int64_t n) {
    if (n < 2) return false;
    double sum = 0;
    for (int64_t i = 0; i + 2 < n; ++i)
        sum += normalised(clockwiseTurn(x[i], y[i], x[i + 1], y[i + 1], x[i + 2], y[i + 2]));
    // This adds the closing turn at the last point toward point 0. No turn at point 0 itself is
    // added.
    sum += normalised(clockwiseTurn(x[n - 2], y[n - 2], x[n - 1], y[n - 1], x[0], y[0]));
    return sum > 0;
}

HoleResult addHole(const Feature& polygon, const Part& ring) {
    using namespace geos;
    HoleResult out{polygon, false};
    Part hole = ring;
    while (hole.size() > 1 && hole.back() == hole.front()) hole.pop_back();
    if (hole.size() < 3) return out;
    hole.push_back(hole.front());
    Geom poly = area(polygon);
    Geom inner = ringArea(hole);
    if (GEOSisEmpty_r(handle(), poly.get()) || areaOf(inner.get()) <= 0) return out;
    // Inside the area, and sharing no stretch of outline with it.
    if (GEOSContains_r(handle(), poly.get(), inner.get()) != 1) return out;
    Geom outline = checked(GEOSBoundary_r(handle(), poly.get()), "GEOSBoundary");
    Geom line = lineString(hole);
    Geom shared = checked(GEOSIntersection_r(handle(), outline.get(), line.get()), "GEOSIntersection");
    // Touching at single points (dimension 0) is allowed; a shared line segment is not.
    if (!GEOSisEmpty_r(handle(), shared.get()) && GEOSGeom_getDimensions_r(handle(), shared.get()) > 0) return out;
    // A self-crossing ring is no hole.
    Geom ringLine = checked(GEOSGeom_createLinearRing_r(handle(), [&] {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(handle(), static_cast<unsigned>(hole.size()), 2);
        for (size_t i = 0; i < hole.size(); ++i) GEOSCoordSeq_setXY_r(handle(), s, static_cast<unsigned>(i), hole[i].x, hole[i].y);
        return s;
    }()), "GEOSGeom_createLinearRing");
    if (GEOSisSimple_r(handle(), ringLine.get()) != 1) return out;
    if (!isCounterClockwise(hole)) std::reverse(hole.begin(), hole.end());
    out.feature.parts.push_back(std::move(hole));
    out.added = true;
    return out;
}

}  // namespace geometry
