#include "geometry/split.h"

#include <algorithm>

#include "geometry/splitgeos.h"

namespace geometry {

namespace {

struct Crossing {
    double t;  // along the line's segment, 0 at its start
    XY at;
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Where segment a-b meets the drawn segment c-d, decided by the parameters on both (ends included);
// parallel segments never meet. A crossing at an end of either segment is that end point exactly.
bool meet(XY a, XY b, XY c, XY d, Crossing& k) {
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double den = cross(rx, ry, sx, sy);
    if (den == 0) return false;
    const double qx = c.x - a.x, qy = c.y - a.y;
    const double t = cross(qx, qy, sx, sy) / den;
    const double u = cross(qx, qy, rx, ry) / den;
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return false;
    k.t = t;
    if (t == 0) k.at = a;
    else if (t == 1) k.at = b;
    else if (u == 0) k.at = c;
    else if (u == 1) k.at = d;
    else k.at = {a.x + t * rx, a.y + t * ry};
    return true;
}

}  // namespace

LinePieces cutLineAtCrossings(const Feature& line, const Part& cut) {
    LinePieces out;
    for (const Part& part : line.parts) {
        Part cur;
        auto add = [&](XY p) {
            if (cur.empty() || !(cur.back() == p)) cur.push_back(p);
        };
        // A crossing ends the piece there, unless the piece is only that point so far.
        auto cutAt = [&](XY k) {
            add(k);
            if (cur.size() < 2) return;
            out.pieces.push_back(Feature{{cur}});
            cur = {k};
            ++out.crossings;
        };
        if (part.empty()) continue;
        add(part.front());
        for (size_t i = 0; i + 1 < part.size(); ++i) {
            const XY a = part[i], b = part[i + 1];
            std::vector<Crossing> found;
            for (size_t h = 0; h + 1 < cut.size(); ++h) {
                Crossing k;
                if (meet(a, b, cut[h], cut[h + 1], k)) found.push_back(k);
            }
            std::stable_sort(found.begin(), found.end(), [](const Crossing& l, const Crossing& r) { return l.t < r.t; });
            for (const Crossing& k : found) cutAt(k.at);
            add(b);
        }
        if (cur.size() >= 2) out.pieces.push_back(Feature{{cur}});
    }
    return out;
}

Features splitLine(const Feature& line, const Part& cut) {
    LinePieces p = cutLineAtCrossings(line, cut);
    if (p.crossings == 0) return {};
    return std::move(p.pieces);
}

Features splitPolygon(const Feature& polygon, const Part& cut, bool closedCut) {
    using namespace geos;
    Geom poly = area(polygon);
    if (GEOSisEmpty_r(handle(), poly.get()) || cut.size() < 2) return {};
    Part drawn = cut;
    if (closedCut && !(drawn.front() == drawn.back())) drawn.push_back(drawn.front());
    // The network: the feature's rings and the drawn shape, noded where they cross.
    Geom boundary = checked(GEOSBoundary_r(handle(), poly.get()), "GEOSBoundary");
    Geom cutLine = lineString(drawn);
    GEOSGeometry* both[2] = {boundary.release(), cutLine.release()};
    Geom network = checked(GEOSGeom_createCollection_r(handle(), GEOS_GEOMETRYCOLLECTION, both, 2), "GEOSGeom_createCollection");
    Geom noded = checked(GEOSUnaryUnion_r(handle(), network.get()), "GEOSUnaryUnion");
    const GEOSGeometry* input[1] = {noded.get()};
    Geom faces = checked(GEOSPolygonize_r(handle(), input, 1), "GEOSPolygonize");
    // The faces kept: those inside the feature, and with a ring those inside the ring too.
    Geom keep = closedCut ? checked(GEOSUnion_r(handle(), poly.get(), ringArea(drawn).get()), "GEOSUnion") : std::move(poly);
    Features out;
    const int n = GEOSGetNumGeometries_r(handle(), faces.get());
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(handle(), faces.get(), i);
        if (GEOSisEmpty_r(handle(), face) || areaOf(face) <= 0) continue;
        Geom inside = interiorPoint(face);
        if (!covers(keep.get(), inside.get())) continue;
        Features f = polygonFeatures(face);
        for (Feature& x : f) out.push_back(std::move(x));
    }
    return out;
}

}  // namespace geometry
