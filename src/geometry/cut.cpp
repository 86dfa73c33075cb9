#include "geometry/cut.h"

#include <cmath>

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
    // Each part of a piece runs between two crossings (or the ends of a part of the line) and lies
    // wholly inside or wholly outside the shape: the middle of its first segment tells which (on
    // the outline counts as inside, as the shape covers it). The parts inside go; a piece keeps
    // the parts outside, and goes when none is left.
    for (const Feature& piece : split.pieces) {
        Feature kept;
        for (const Part& p : piece.parts) {
            const XY mid{(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
            Geom pt = checked(GEOSGeom_createPointFromXY_r(handle(), mid.x, mid.y), "GEOSGeom_createPointFromXY");
            if (covers(shape.get(), pt.get())) out.changed = true;
            else kept.parts.push_back(p);
        }
        if (!kept.parts.empty()) out.pieces.push_back(std::move(kept));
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
    // A stretch of the shape enclosed by the feature opens no hole: the face around it keeps its
    // outline whole, so what the feature had inside such a hole stays. Holes of its own stay holes.
    double after = 0;
    for (const Feature& piece : polygonFeatures(rest.get())) {
        Geom whole = area(piece);
        for (size_t h = 1; h < piece.parts.size(); ++h) {
            Geom under = checked(GEOSIntersection_r(handle(), ringArea(piece.parts[h]).get(), poly.get()), "GEOSIntersection");
            if (areaOf(under.get()) <= 0) continue;
            whole = checked(GEOSUnion_r(handle(), whole.get(), under.get()), "GEOSUnion");
        }
        after += areaOf(whole.get());
        for (Feature& f : polygonFeatures(whole.get())) out.pieces.push_back(std::move(f));
    }
    if (std::abs(after - before) <= 1e-9 * before) {
        out.pieces = {polygon};
        return out;
    }
    out.changed = true;
    return out;
}

}  // namespace geometry
