#pragma once
// GEOS for the split and cut operations: features turned into GEOS geometries and back. Polygon
// features nest their rings by the even-odd rule (a ring inside an odd number of others is a hole),
// whichever way each ring turns; the polygons that come back have their outer rings clockwise and
// their holes counter-clockwise, as the shapefile format reads them.
#include <geos_c.h>

#include <memory>

#include "geometry/shapeinput.h"

namespace geometry::geos {

GEOSContextHandle_t handle();

struct Deleter {
    void operator()(GEOSGeometry* g) const;
};
using Geom = std::unique_ptr<GEOSGeometry, Deleter>;

// A GEOS result that must be there: a null (GEOS failed) raises InvalidProcedureCall (5).
Geom checked(GEOSGeometry* g, const char* what);

Geom point(const XY& p);
Geom lineString(const Part& points);
// The lines of a feature, one line string a part of two points or more (a multi line string).
Geom lines(const Feature& f);
// The area of a polygon feature, made valid (a self-crossing ring gives the areas it encloses).
Geom area(const Feature& f);
// The area inside a closed ring.
Geom ringArea(const Part& ring);

// The polygons of an areal geometry, each a feature: outer ring clockwise, holes counter-clockwise.
Features polygonFeatures(const GEOSGeometry* g);
// The line strings of a linear geometry, each a feature of one part.
Features lineFeatures(const GEOSGeometry* g);

double areaOf(const GEOSGeometry* g);
bool covers(const GEOSGeometry* a, const GEOSGeometry* b);
// Whether the areas of the features together cover the area `a`, but for the slivers that the
// rounding of computed crossings leaves: what they leave of it is at most 1e-9 of its area.
bool coveredBy(const GEOSGeometry* a, const Features& parts);
// A point inside the interior of an areal geometry.
Geom interiorPoint(const GEOSGeometry* g);

// Whether the ring turns counter-clockwise (in a frame with Y up), by its signed area.
bool isCounterClockwise(const Part& ring);

}  // namespace geometry::geos
