#include "geometry/rings.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/geom.h"
#include "core/velmm1.h"
#include "geometry/network_geos.h"
#include "platform/vb/error.h"

namespace geometry::cleaning {

namespace {

// Room in RingList for `more` entries after RingCount; a list too short grows and keeps its rings.
void reserveRings(VELMM1& m1, int64_t more) {
    const int64_t need = static_cast<int64_t>(m1.RingCount) + more;
    if (need > INT32_MAX - 1) vb::raise(vb::err::Overflow, QStringLiteral("リングが多すぎて RingList に入りきりません。"));
    if (!m1.RingX.allocated() || m1.RingX.UBound() < need) m1.RingX.ReDimPreserve(std::max(need, 2 * m1.RingX.size()));
    if (!m1.RingY.allocated() || m1.RingY.UBound() < need) m1.RingY.ReDimPreserve(std::max(need, 2 * m1.RingY.size()));
}

void put(VELMM1& m1, double x, double y) {
    m1.RingX(m1.RingCount) = x;
    m1.RingY(m1.RingCount) = y;
    ++m1.RingCount;
}

bool isFeatureMark(const VbArray<double>& x, const VbArray<double>& y, int64_t i) {
    return x(i) == FeatureMarkX && y(i) == 0;
}

// The vertical-line inside test of point (qx, qy) against the ring of `count` entries (its mark
// included) in x, y: the line from below the ring's lowest point to above its highest crosses its
// edges; sorted by Y, the first pair of crossings with the point strictly between them decides:
// inside when that pair starts at an even position. A line through a vertex of the ring meets the
// two edges there; only the edge that leaves the vertex toward greater X counts it, so a ring that
// passes the line there is crossed once and one that only touches it twice or not at all, and the
// pairs stay in step.
int16_t insideByVerticalLine(VELMM1& m1, double qx, double qy, const double* x, const double* y, int64_t count) {
    double maxY = -999999999999.0, minY = 99999999999999.0;
    for (int64_t s = 0; s + 1 < count; ++s) {
        if (y[s] > maxY) maxY = y[s];
        if (y[s] < minY) minY = y[s];
    }
    std::vector<double> crossings;
    for (int64_t s = 0; s + 2 < count; ++s) {
        const double lo = std::min(x[s], x[s + 1]), hi = std::max(x[s], x[s + 1]);
        if (!(lo <= qx && qx < hi)) continue;
        if (core::Line_Cross(m1, qx, minY - 10, qx, maxY + 10, x[s], y[s], x[s + 1], y[s + 1]))
            crossings.push_back(m1.IsectY);
    }
    if (crossings.empty()) return 0;
    std::sort(crossings.begin(), crossings.end());
    for (size_t j = 0; j + 1 < crossings.size(); ++j)
        if (crossings[j] < qy && qy < crossings[j + 1]) return j % 2 == 0 ? -1 : 0;
    return 0;
}

// A point of the interior of the ring of `count` entries (its mark included) in x, y; none when GEOS
// finds none (a ring of fewer than three distinct points, a ring that does not close).
std::optional<XY> interiorPoint(const double* x, const double* y, int64_t count) {
    const int64_t n = count - 1;
    if (n < 4 || n > INT32_MAX) return std::nullopt;
    GEOSContextHandle_t h = ngeos::handle();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
    if (!seq) return std::nullopt;
    for (int64_t i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), x[i], y[i]);
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, seq);  // takes the sequence, also on failure
    if (!shell) return std::nullopt;
    const ngeos::Geom polygon(GEOSGeom_createPolygon_r(h, shell, nullptr, 0));  // takes the shell
    if (!polygon) return std::nullopt;
    const ngeos::Geom point(GEOSPointOnSurface_r(h, polygon.get()));
    XY p{};
    if (!point || GEOSisEmpty_r(h, point.get()) != 0 || GEOSGeomGetX_r(h, point.get(), &p.x) != 1 ||
        GEOSGeomGetY_r(h, point.get(), &p.y) != 1)
        return std::nullopt;
    return p;
}

// Whether the ring a, of which every point lies on the ring b or inside it, lies inside b and not
// beside it: a ring can have all its points on another one and still lie outside it, in a notch of
// it whose edges it shares (a face of the network and its neighbour that reaches round it). A point
// of a's interior decides; without one, a counts as inside.
bool liesWithin(VELMM1& m1, const double* ax, const double* ay, int64_t acount, const double* bx, const double* by,
                int64_t bcount) {
    const std::optional<XY> p = interiorPoint(ax, ay, acount);
    return !p || insideByVerticalLine(m1, p->x, p->y, bx, by, bcount) == -1;
}

bool before(const XY& a, const XY& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// The n points of x, y sorted into `out`, for the membership tests of one check.
void sortedPoints(std::vector<XY>& out, const double* x, const double* y, int64_t n) {
    out.clear();
    for (int64_t i = 0; i < n; ++i) out.push_back(XY{x[i] == 0 ? 0.0 : x[i], y[i] == 0 ? 0.0 : y[i]});
    std::sort(out.begin(), out.end(), before);
}

bool holds(const std::vector<XY>& sorted, XY p) {
    if (p.x == 0) p.x = 0.0;
    if (p.y == 0) p.y = 0.0;
    return std::binary_search(sorted.begin(), sorted.end(), p, before);
}

}  // namespace

double SignedArea2(const Polyline& ring) {
    long double a = 0;
    for (size_t k = 0; k + 1 < ring.size(); ++k)
        a += static_cast<long double>(ring[k].x) * ring[k + 1].y - static_cast<long double>(ring[k + 1].x) * ring[k].y;
    return static_cast<double>(a);
}

void TraceRings(VELMM1& m1) {
    m1.TraceCount = 0;
    m1.RingCount = 0;
    m1.RingX.ReDim(0, 0);
    m1.RingY.ReDim(0, 0);
    const std::vector<Polyline> edges = NetworkEdges(m1);
    const std::vector<Polyline> rings = NetworkRings(edges);
    const PointIndex nodes = NetworkNodes(edges);
    size_t points = 0;
    for (const Polyline& ring : rings) points += ring.size();
    RingChecks checks(m1, points);
    for (const Polyline& ring : rings) {
        FillTrace(m1, ring, nodes);
        if (checks.CLEAN_CHK() == 0) {
            if (SignedArea2(ring) > 0) Sort_Clean(m1);
            checks.CNV_CLEANTBL();
        }
        CLEAN_TBLCLS(m1);
    }
}

std::vector<Polyline> NetworkRings(const std::vector<Polyline>& edges) {
    std::vector<Polyline> shells, islands;
    if (edges.empty()) return shells;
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
    shells.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        const GEOSGeometry* poly = GEOSGetGeometryN_r(ngeos::handle(), result.get(), k);
        if (GEOSGeomTypeId_r(ngeos::handle(), poly) != GEOS_POLYGON) continue;
        Polyline shell = ngeos::points(GEOSGetExteriorRing_r(ngeos::handle(), poly));
        if (shell.size() >= 4) shells.push_back(std::move(shell));
        const int holes = GEOSGetNumInteriorRings_r(ngeos::handle(), poly);
        for (int h = 0; h < holes; ++h) {
            Polyline island = ngeos::points(GEOSGetInteriorRingN_r(ngeos::handle(), poly, h));
            if (island.size() >= 4) islands.push_back(std::move(island));
        }
    }
    shells.insert(shells.end(), std::make_move_iterator(islands.begin()), std::make_move_iterator(islands.end()));
    return shells;
}

PointIndex NetworkNodes(const std::vector<Polyline>& edges) {
    PointIndex nodes(edges.size());
    for (const Polyline& e : edges) {
        nodes.at(e.front(), 1);
        nodes.at(e.back(), 1);
    }
    return nodes;
}

void FillTrace(VELMM1& m1, const Polyline& ring, const PointIndex& nodes) {
    const int64_t need = 2 * static_cast<int64_t>(ring.size()) + 1;
    if (need > INT32_MAX - 1) vb::raise(vb::err::Overflow);
    if (!m1.TraceX.allocated() || m1.TraceX.UBound() < need) m1.TraceX.ReDim(0, std::max(need, 2 * m1.TraceX.size()));
    if (!m1.TraceY.allocated() || m1.TraceY.UBound() < need) m1.TraceY.ReDim(0, std::max(need, 2 * m1.TraceY.size()));
    double* x = m1.TraceX.data();
    double* y = m1.TraceY.data();
    int32_t n = 0;
    for (size_t m = 0; m < ring.size(); ++m) {
        const XY& a = ring[m];
        x[n] = a.x;
        y[n] = a.y;
        ++n;
        if (m + 1 == ring.size() || !nodes.contains(a) || !nodes.contains(ring[m + 1])) continue;
        // The crossing of the edge with its mirror across the edge's box: the midpoint, or, for an
        // edge along an axis, where the two coincide, the edge's first point.
        const XY& b = ring[m + 1];
        if (core::Line_Cross(m1, a.x, a.y, b.x, b.y, a.x, b.y, b.x, a.y)) {
            x[n] = m1.IsectX;
            y[n] = m1.IsectY;
            ++n;
        } else if (a.x == b.x || a.y == b.y) {
            x[n] = a.x;
            y[n] = a.y;
            ++n;
        }
    }
    x[n] = FeatureMarkX;
    y[n] = 0;
    m1.TraceCount = n + 1;
}

// ---- the acceptance checks ---------------------------------------------------------------------------

RingChecks::RingChecks(VELMM1& rings, size_t expected) : m1(rings), heads_(expected + static_cast<size_t>(std::max(rings.RingCount, 0))) {
    if (!m1.RingX.allocated() || !m1.RingY.allocated()) return;
    const int32_t count = static_cast<int32_t>(std::min<int64_t>({m1.RingCount, m1.RingX.size(), m1.RingY.size()}));
    int32_t first = 0;
    for (int32_t r = 0; r < count; ++r) {
        if (!isFeatureMark(m1.RingX, m1.RingY, r)) continue;
        index(nextId_++, first, r + 1);
        first = r + 1;
    }
}

void RingChecks::index(int32_t id, int32_t first, int32_t end) {
    ids_.push_back(id);
    starts_.push_back(first);
    for (int32_t r = first; r + 1 < end; ++r) {
        int32_t& head = heads_.at(XY{m1.RingX(r), m1.RingY(r)}, -1);
        if (head >= 0 && links_[static_cast<size_t>(head)].id == id) continue;
        links_.push_back({id, head});
        head = static_cast<int32_t>(links_.size() - 1);
    }
}

int32_t RingChecks::copyKept(int32_t ordinal) {
    const int32_t first = starts_[static_cast<size_t>(ordinal)];
    int32_t end = first;
    while (!isFeatureMark(m1.RingX, m1.RingY, end)) ++end;
    const int32_t n = end - first + 1;
    if (!m1.KeptX.allocated() || m1.KeptX.size() < n) m1.KeptX.ReDim(0, std::max<int64_t>(n, 36));
    if (!m1.KeptY.allocated() || m1.KeptY.size() < n) m1.KeptY.ReDim(0, std::max<int64_t>(n, 36));
    std::copy(&m1.RingX(first), &m1.RingX(end) + 1, m1.KeptX.data());
    std::copy(&m1.RingY(first), &m1.RingY(end) + 1, m1.KeptY.data());
    return n;
}

int16_t RingChecks::CLEAN_CHK() {
    m1.KeptRingNo = 0;
    const int32_t t = m1.TraceCount;
    if (t < 2) return -1;
    if (m1.TraceX(0) != m1.TraceX(t - 2) || m1.TraceY(0) != m1.TraceY(t - 2)) return -1;
    sortedPoints(trace_, m1.TraceX.data(), m1.TraceY.data(), t - 1);

    // A kept ring that the new ring does not touch passes without a test, so only the rings through
    // its points are looked at, in their RingList order.
    std::vector<int32_t> touching;
    for (const XY& p : trace_) {
        const int32_t* head = heads_.find(p);
        for (int32_t l = head ? *head : -1; l >= 0; l = links_[static_cast<size_t>(l)].next)
            touching.push_back(links_[static_cast<size_t>(l)].id);
    }
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
    for (const int32_t id : touching) {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (it == ids_.end() || *it != id) continue;  // deleted by this check
        m1.KeptRingNo = static_cast<int32_t>(it - ids_.begin());
        const int32_t n = copyKept(m1.KeptRingNo);
        if (CLEAN_CHK2(n) == -1) return -1;
        if (CLEAN_CHK3(n) == -1) {
            DEL_PCLEAN();
            --m1.KeptRingNo;
        }
    }
    return 0;
}

int16_t RingChecks::CLEAN_CHK2(int32_t iy) {
    bool touches = false;
    for (int32_t a = 0; a + 1 < iy && !touches; ++a) touches = holds(trace_, XY{m1.KeptX(a), m1.KeptY(a)});
    if (!touches) return 0;
    for (int32_t a = 0; a + 1 < iy; ++a) {
        if (holds(trace_, XY{m1.KeptX(a), m1.KeptY(a)})) continue;
        if (CLEAN_CHK21(a) != -1) return 0;
    }
    if (!liesWithin(m1, m1.KeptX.data(), m1.KeptY.data(), iy, m1.TraceX.data(), m1.TraceY.data(), m1.TraceCount))
        return 0;
    return -1;
}

int16_t RingChecks::CLEAN_CHK21(int32_t iy) {
    return insideByVerticalLine(m1, m1.KeptX(iy), m1.KeptY(iy), m1.TraceX.data(), m1.TraceY.data(), m1.TraceCount);
}

int16_t RingChecks::CLEAN_CHK3(int32_t iy) {
    sortedPoints(kept_, m1.KeptX.data(), m1.KeptY.data(), iy - 1);
    bool touches = false;
    for (const XY& p : kept_) {
        if (holds(trace_, p)) {
            touches = true;
            break;
        }
    }
    if (!touches) return 0;
    for (int32_t a = 0; a + 1 < m1.TraceCount; ++a) {
        if (holds(kept_, XY{m1.TraceX(a), m1.TraceY(a)})) continue;
        if (CLEAN_CHK31(a, iy) != -1) return 0;
    }
    if (!liesWithin(m1, m1.TraceX.data(), m1.TraceY.data(), m1.TraceCount, m1.KeptX.data(), m1.KeptY.data(), iy))
        return 0;
    return -1;
}

int16_t RingChecks::CLEAN_CHK31(int32_t iy, int32_t CLIX) {
    try {
        return insideByVerticalLine(m1, m1.TraceX(iy), m1.TraceY(iy), m1.KeptX.data(), m1.KeptY.data(), CLIX);
    } catch (const vb::Error& e) {
        // Any failure of this test answers "not inside".
        vb::endSilently(e, "CLEAN_CHK31");
        return 0;
    }
}

void RingChecks::DEL_PCLEAN() {
    const auto ordinal = static_cast<size_t>(m1.KeptRingNo);
    if (ordinal >= ids_.size()) return;
    const int32_t first = starts_[ordinal];
    int32_t end = first;
    while (!isFeatureMark(m1.RingX, m1.RingY, end)) ++end;
    ++end;  // the mark goes with its ring
    const int32_t gone = end - first;
    std::copy(&m1.RingX(0) + end, &m1.RingX(0) + m1.RingCount, &m1.RingX(first));
    std::copy(&m1.RingY(0) + end, &m1.RingY(0) + m1.RingCount, &m1.RingY(first));
    std::fill(&m1.RingX(0) + m1.RingCount - gone, &m1.RingX(0) + m1.RingCount, 0.0);
    std::fill(&m1.RingY(0) + m1.RingCount - gone, &m1.RingY(0) + m1.RingCount, 0.0);
    m1.RingCount -= gone;
    ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(ordinal));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(ordinal));
    for (size_t k = ordinal; k < starts_.size(); ++k) starts_[k] -= gone;
}

void RingChecks::CNV_CLEANTBL() {
    const int32_t first = m1.RingCount;
    cleaning::CNV_CLEANTBL(m1);
    index(nextId_++, first, m1.RingCount);
}

int16_t CLEAN_CHK(VELMM1& m1) { return RingChecks(m1).CLEAN_CHK(); }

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
