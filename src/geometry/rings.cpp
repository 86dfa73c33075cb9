#include "geometry/rings.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/geom.h"
#include "core/velmm1.h"
#include "geometry/network_geos.h"
#include "platform/vb/error.h"

namespace geometry::cleaning {

namespace {

bool clockwise(const Polyline& ring) {
    // Twice the signed area (shoelace): negative for a clockwise ring with Y up.
    long double a = 0;
    for (size_t k = 0; k + 1 < ring.size(); ++k)
        a += static_cast<long double>(ring[k].x) * ring[k + 1].y - static_cast<long double>(ring[k + 1].x) * ring[k].y;
    return a < 0;
}

Polyline oriented(Polyline ring, bool wantClockwise) {
    if (clockwise(ring) != wantClockwise) std::reverse(ring.begin(), ring.end());
    return ring;
}

// Room in RingList for `more` entries after RingCount; a list too short grows and keeps its rings.
void reserveRings(VELMM1& m1, int64_t more) {
    const int64_t need = static_cast<int64_t>(m1.RingCount) + more;
    if (need > INT32_MAX - 1) vb::raise(vb::err::Overflow, QStringLiteral("リングが多すぎて RingList に入りきりません。"));
    if (!m1.RingX.allocated() || m1.RingX.UBound() < need) m1.RingX.ReDimPreserve(need);
    if (!m1.RingY.allocated() || m1.RingY.UBound() < need) m1.RingY.ReDimPreserve(need);
}

void put(VELMM1& m1, double x, double y) {
    m1.RingX(m1.RingCount) = x;
    m1.RingY(m1.RingCount) = y;
    ++m1.RingCount;
}

}  // namespace

std::vector<Face> FacesOf(const std::vector<Polyline>& edges) {
    std::vector<Face> faces;
    if (edges.empty()) return faces;
    std::vector<ngeos::Geom> owned;
    owned.reserve(edges.size());
    std::vector<const GEOSGeometry*> lines;
    lines.reserve(edges.size());
    for (const Polyline& e : edges) {
        owned.push_back(ngeos::lineString(e.data(), e.size()));
        lines.push_back(owned.back().get());
    }
    const ngeos::Geom result = ngeos::checked(
        GEOSPolygonize_r(ngeos::handle(), lines.data(), static_cast<unsigned>(lines.size())), "GEOSPolygonize");
    const int n = GEOSGetNumGeometries_r(ngeos::handle(), result.get());
    faces.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        const GEOSGeometry* poly = GEOSGetGeometryN_r(ngeos::handle(), result.get(), k);
        if (GEOSGeomTypeId_r(ngeos::handle(), poly) != GEOS_POLYGON) continue;
        Face f;
        f.shell = oriented(ngeos::points(GEOSGetExteriorRing_r(ngeos::handle(), poly)), true);
        const int holes = GEOSGetNumInteriorRings_r(ngeos::handle(), poly);
        for (int h = 0; h < holes; ++h)
            f.holes.push_back(oriented(ngeos::points(GEOSGetInteriorRingN_r(ngeos::handle(), poly, h)), false));
        if (f.shell.size() >= 4) faces.push_back(std::move(f));
    }
    return faces;
}

std::vector<Face> NetworkFaces(const VELMM1& m1) { return FacesOf(NetworkEdges(m1)); }

void AppendFaces(VELMM1& m1, const std::vector<Face>& faces) {
    int64_t entries = 0;
    for (const Face& f : faces) {
        entries += static_cast<int64_t>(f.shell.size()) + 1;
        for (const Polyline& h : f.holes) entries += static_cast<int64_t>(h.size()) + 1;
    }
    reserveRings(m1, entries);
    for (const Face& f : faces) {
        for (const XY& p : f.shell) put(m1, p.x, p.y);
        for (const Polyline& h : f.holes) {
            put(m1, PartMarkX, 0);
            for (const XY& p : h) put(m1, p.x, p.y);
        }
        put(m1, FeatureMarkX, 0);
    }
}

void TraceRings(VELMM1& m1) {
    m1.TraceCount = 0;
    m1.RingCount = 0;
    const std::vector<Face> faces = NetworkFaces(m1);
    m1.RingX.ReDim(0, 0);
    m1.RingY.ReDim(0, 0);
    AppendFaces(m1, faces);
}

double CLN(double p1x, double p1y, double p2x, double p2y, double p3x, double p3y) {
    const auto b1 = static_cast<int16_t>(std::trunc(core::Azimuth(p1x, p1y, p2x, p2y)));
    const auto b2 = static_cast<int16_t>(std::trunc(core::Azimuth(p2x, p2y, p3x, p3y)));
    return b2 >= b1 ? b2 - b1 : b2 + 360 - b1;
}

void Sort_Clean(VELMM1& m1) {
    if (m1.TraceCount < 2) return;
    const int64_t last = m1.TraceCount - 2;
    std::reverse(&m1.TraceX(0), &m1.TraceX(last) + 1);
    std::reverse(&m1.TraceY(0), &m1.TraceY(last) + 1);
}

void CNV_CLEANTBL(VELMM1& m1) {
    reserveRings(m1, m1.TraceCount);
    for (int32_t i = 0; i < m1.TraceCount; ++i) put(m1, m1.TraceX(i), m1.TraceY(i));
}

void CLEAN_TBLCLS(VELMM1& m1) {
    if (m1.TraceX.allocated() && m1.TraceY.allocated()) {
        const int64_t last = std::min<int64_t>({m1.TraceCount, m1.TraceX.UBound(), m1.TraceY.UBound()});
        for (int64_t i = 0; i <= last; ++i) {
            m1.TraceX(i) = 0;
            m1.TraceY(i) = 0;
        }
    }
    m1.TraceCount = 0;
}

}  // namespace geometry::cleaning
