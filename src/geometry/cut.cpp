#include "geometry/cut.h"

#include "geometry/split.h"
#include "geometry/splitgeos.h"

namespace geometry {

CutResult cutLine(const Feature& line, const Part& ring) {
    using namespace geos;
    Part closed = ring;
    if (!closed.empty() && !(closed.front() == closed.back())) closed.push_back(closed.front());
    Geom shape = ringArea(closed);
    const LinePieces split = cutLineAtCrossings(line, closed);
    CutResult out;
    if (GEOSisEmpty_r(handle(), shape.get())) {
        out.pieces = line.parts.empty() ? Features{} : Features{line};
        return out;
    }
    // A piece between two crossings lies wholly inside or wholly outside the shape: the middle of
    // its first segment tells which (on the outline counts as inside, as the shape covers it).
    for (const Feature& piece : split.pieces) {
        const Part& p = piece.parts.front();
        const XY mid{(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
        Geom pt = checked(GEOSGeom_createPointFromXY_r(handle(), mid.x, mid.y), "GEOSGeom_createPointFromXY");
        if (covers(shape.get(), pt.get())) out.changed = true;
        else out.pieces.push_back(piece);
    }
    if (!out.changed) out.pieces = {line};
    return out;
}

CutResult cutPolygon(const Feature& polygon, const Part& ring) {
    using namespace geos;
    Geom poly = area(polygon);
    Geom shape = ringArea(ring);
    CutResult out;
    const double before = areaOf(poly.get());
    Geom overlap = checked(GEOSIntersection_r(handle(), poly.get(), shape.get()), "GEOSIntersection");
    if (GEOSisEmpty_r(handle(), overlap.get()) || areaOf(overlap.get()) <= 0 || before <= 0) {
        out.pieces = {polygon};
        return out;
    }
    Geom rest = checked(GEOSDifference_r(handle(), poly.get(), shape.get()), "GEOSDifference");
    out.pieces = polygonFeatures(rest.get());
    out.changed = true;
    return out;
}

}  // namespace geometry
