#pragma once
// The GEOS context and owners that polygon building works with: one quiet reentrant context a
// thread, geometries freed by their owner, failures turned into the runtime's error.
#include <geos_c.h>

#include <memory>
#include <vector>

#include "geometry/network.h"

namespace geometry::cleaning::ngeos {

GEOSContextHandle_t handle();

struct GeomDeleter {
    void operator()(GEOSGeometry* g) const {
        if (g) GEOSGeom_destroy_r(handle(), g);
    }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// A GEOS result that is null (GEOS failed) raises "Invalid procedure call" with the step's name.
Geom checked(GEOSGeometry* g, const char* step);

// A line string of the points (at least two).
Geom lineString(const XY* p, size_t n);
// A multi line string of the lines (each of at least two points), the lines given up to it.
Geom multiLine(const std::vector<Polyline>& lines);

// The points of a line string or linear ring.
Polyline points(const GEOSGeometry* g);

}  // namespace geometry::cleaning::ngeos
