/*
 * Wraps the reentrant GEOS C API for the split code. Each thread gets its own context. Results are
 * owned by Geom and destroyed through the same context. Features become coordinate sequences,
 * rings and polygons, and the rings of one feature are combined by symmetric difference. Polygons
 * read back are turned so that outer rings run clockwise and holes counter-clockwise.
 */
#include "geometry/splitgeos.h"

#include <algorithm>

#include "platform/vb/error.h"

namespace geometry::geos {

namespace {

// GEOS messages are dropped. A failure still surfaces as a null result, which checked turns into a
// raised error.
void quiet(const char*, void*) {}

struct Context {
    GEOSContextHandle_t h;
    Context() : h(GEOS_init_r()) {
        GEOSContext_setErrorMessageHandler_r(h, quiet, nullptr);
        GEOSContext_setNoticeMessageHandler_r(h, quiet, nullptr);
    }
    // The context lives as long as its thread, since handle keeps it thread_local.
    ~Context() { GEOS_finish_r(h); }
};

// With close set, the first point is written again after the last. The created geometry takes
// ownership of the returned sequence.
GEOSCoordSequence* sequence(const Part& points, bool close) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(handle(), static_cast<unsigned>(points.size() + (close ? 1 : 0)), 2);
    if (!s) vb::raise(vb::err::OutOfMemory);
    for (size_t i = 0; i < points.size(); ++i) GEOSCoordSeq_setXY_r(handle(), s, static_cast<unsigned>(i), points[i].x, points[i].y);
    if (close) GEOSCoordSeq_setXY_r(handle(), s, static_cast<unsigned>(points.size()), points[0].x, points[0].y);
    return s;
}

Part partOf(const GEOSGeometry* g) {
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(handle(), g);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(handle(), s, &n);
    Part p(n);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(handle(), s, i, &p[i].x, &p[i].y);
    return p;
}

// The ring's distinct points closed, or empty when it encloses no area.
Part closedRing(const Part& ring) {
    Part r = ring;
    while (r.size() > 1 && r.back() == r.front()) r.pop_back();
    if (r.size() < 3) return {};
    r.push_back(r.front());
    return r;
}

void addPolygon(const GEOSGeometry* poly, Features& out) {
    if (GEOSisEmpty_r(handle(), poly)) return;
    Feature f;
    Part outer = partOf(GEOSGetExteriorRing_r(handle(), poly));
    // GEOS may return rings turned either way, so the outer ring is reversed to clockwise and each
    // hole (below) to counter-clockwise.
    if (isCounterClockwise(outer)) std::reverse(outer.begin(), outer.end());
    f.parts.push_back(std::move(outer));
    const int holes = GEOSGetNumInteriorRings_r(handle(), poly);
    for (int i = 0; i < holes; ++i) {
        Part hole = partOf(GEOSGetInteriorRingN_r(handle(), poly, i));
        if (!isCounterClockwise(hole)) std::reverse(hole.begin(), hole.end());
        f.parts.push_back(std::move(hole));
    }
    out.push_back(std::move(f));
}

}  // namespace

GEOSContextHandle_t handle() {
    thread_local Context ctx;
    return ctx.h;
}

void Deleter::operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(handle(), g);
}

Geom checked(GEOSGeometry* g, const char* what) {
    if (!g) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("図形の計算に失敗しました（%1）").arg(QLatin1String(what)));
    return Geom(g);
}

Geom point(const XY& p) { return checked(GEOSGeom_createPointFromXY_r(handle(), p.x, p.y), "GEOSGeom_createPointFromXY"); }

Geom lineString(const Part& points) {
    return checked(GEOSGeom_createLineString_r(handle(), sequence(points, false)), "GEOSGeom_createLineString");
}

Geom lines(const Feature& f) {
    std::vector<GEOSGeometry*> parts;
    for (const Part& p : f.parts)
        if (p.size() >= 2) parts.push_back(lineString(p).release());
    return checked(GEOSGeom_createCollection_r(handle(), GEOS_MULTILINESTRING, parts.data(),
                                               static_cast<unsigned>(parts.size())),
                   "GEOSGeom_createCollection");
}

Geom ringArea(const Part& ring) {
    const Part r = closedRing(ring);
    if (r.empty()) return checked(GEOSGeom_createEmptyPolygon_r(handle()), "GEOSGeom_createEmptyPolygon");
    Geom shell = checked(GEOSGeom_createLinearRing_r(handle(), sequence(r, false)), "GEOSGeom_createLinearRing");
    Geom poly = checked(GEOSGeom_createPolygon_r(handle(), shell.release(), nullptr, 0), "GEOSGeom_createPolygon");
    // An invalid polygon, such as one whose ring crosses itself, goes through GEOSMakeValid, which
    // keeps the areas the ring encloses.
    if (GEOSisValid_r(handle(), poly.get()) == 1) return poly;
    return checked(GEOSMakeValid_r(handle(), poly.get()), "GEOSMakeValid");
}

Geom area(const Feature& f) {
    Geom acc = checked(GEOSGeom_createEmptyPolygon_r(handle()), "GEOSGeom_createEmptyPolygon");
    for (const Part& ring : f.parts) {
        Geom a = ringArea(ring);
        if (GEOSisEmpty_r(handle(), a.get())) continue;
        // Symmetric difference gives the even-odd rule: a ring inside the area so far cuts a hole,
        // and a ring inside that hole fills it again, whichever way each ring turns.
        acc = checked(GEOSSymDifference_r(handle(), acc.get(), a.get()), "GEOSSymDifference");
    }
    return acc;
}

Features polygonFeatures(const GEOSGeometry* g) {
    Features out;
    const int type = GEOSGeomTypeId_r(handle(), g);
    if (type == GEOS_POLYGON) {
        addPolygon(g, out);
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        const int n = GEOSGetNumGeometries_r(handle(), g);
        for (int i = 0; i < n; ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(handle(), g, i);
            if (GEOSGeomTypeId_r(handle(), part) == GEOS_POLYGON) addPolygon(part, out);
        }
    }
    return out;
}

Features lineFeatures(const GEOSGeometry* g) {
    Features out;
    const int n = GEOSGetNumGeometries_r(handle(), g);
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(handle(), g, i);
        if (GEOSGeomTypeId_r(handle(), part) == GEOS_LINESTRING && !GEOSisEmpty_r(handle(), part))
            out.push_back(Feature{{partOf(part)}});
    }
    return out;
}

double areaOf(const GEOSGeometry* g) {
    double a = 0;
    // If GEOSArea_r fails, a stays 0.
    GEOSArea_r(handle(), g, &a);
    return a;
}

bool covers(const GEOSGeometry* a, const GEOSGeometry* b) { return GEOSCovers_r(handle(), a, b) == 1; }

bool coveredBy(const GEOSGeometry* a, const Features& parts) {
    Geom left = checked(GEOSGeom_clone_r(handle(), a), "GEOSGeom_clone");
    for (const Feature& f : parts) left = checked(GEOSDifference_r(handle(), left.get(), area(f).get()), "GEOSDifference");
    // The tolerance scales with the area: for an area of 1e6, up to 1e-3 may be left uncovered.
    return areaOf(left.get()) <= 1e-9 * areaOf(a);
}

Geom interiorPoint(const GEOSGeometry* g) { return checked(GEOSPointOnSurface_r(handle(), g), "GEOSPointOnSurface"); }

bool isCounterClockwise(const Part& ring) {
    // Taken about the first point, so that large map coordinates keep their digits.
    if (ring.size() < 3) return false;
    const XY o = ring.front();
    double twice = 0;
    // This is the shoelace sum of triangles fanned from o. For (0,0), (1,0), (0,1) the one term is
    // 1*1 - 0*0 = 1 > 0, so the ring is counter-clockwise. A closing point equal to o adds 0.
    for (size_t i = 1; i + 1 < ring.size(); ++i)
        twice += (ring[i].x - o.x) * (ring[i + 1].y - o.y) - (ring[i + 1].x - o.x) * (ring[i].y - o.y);
    return twice > 0;
}

}  // namespace geometry::geos
