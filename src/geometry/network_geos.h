#pragma once
// GEOS for polygon building: its lines to GEOS and back.
#include <geos_c.h>

#include <memory>
#include <vector>

#include "geometry/network.h"
#include "geometry/splitgeos.h"

namespace geometry::cleaning::ngeos {

// The thread's quiet GEOS context, the owner of a geometry and the check of a GEOS result are those
// of the split and cut operations.
using geometry::geos::checked;
using geometry::geos::Geom;
using geometry::geos::handle;

// A line string of the points (at least two).
Geom lineString(const XY* p, size_t n);
// A multi line string of the lines (each of at least two points), the lines given up to it.
Geom multiLine(const std::vector<Polyline>& lines);

// The points of a line string or linear ring.
Polyline points(const GEOSGeometry* g);

}  // namespace geometry::cleaning::ngeos
