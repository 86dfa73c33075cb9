#include "platform/map/search.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "platform/map/spatialindex.h"
#include "platform/vb/error.h"

namespace gis {

namespace {

static_assert(sizeof(Point) == 2 * sizeof(double), "points are read by GEOS as pairs of doubles");

void ignoreMessage(const char*, void*) {}

// One GEOS context a thread (the reentrant API), quiet: failures come back as return codes.
struct GeosContext {
    GEOSContextHandle_t h;
    GeosContext() : h(GEOS_init_r()) {
        GEOSContext_setErrorMessageHandler_r(h, ignoreMessage, nullptr);
        GEOSContext_setNoticeMessageHandler_r(h, ignoreMessage, nullptr);
    }
    ~GeosContext() { GEOS_finish_r(h); }
};

GEOSContextHandle_t geos() {
    thread_local GeosContext ctx;
    return ctx.h;
}

struct GeomDeleter {
    void operator()(GEOSGeometry* g) const {
        if (g) GEOSGeom_destroy_r(geos(), g);
    }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

struct PreparedDeleter {
    void operator()(const GEOSPreparedGeometry* g) const {
        if (g) GEOSPreparedGeom_destroy_r(geos(), g);
    }
};
using Prepared = std::unique_ptr<const GEOSPreparedGeometry, PreparedDeleter>;

GEOSCoordSequence* sequence(const Point* p, int n, bool close) {
    if (close && n > 0 && !(p[0] == p[n - 1])) {
        std::vector<Point> closed(p, p + n);
        closed.push_back(p[0]);
        return GEOSCoordSeq_copyFromBuffer_r(geos(), reinterpret_cast<const double*>(closed.data()),
                                             static_cast<unsigned>(closed.size()), 0, 0);
    }
    return GEOSCoordSeq_copyFromBuffer_r(geos(), reinterpret_cast<const double*>(p), static_cast<unsigned>(n), 0, 0);
}

GEOSGeometry* collection(int type, std::vector<GEOSGeometry*>& parts) {
    if (parts.size() == 1) {
        GEOSGeometry* g = parts[0];
        parts.clear();
        return g;
    }
    GEOSGeometry* g = GEOSGeom_createCollection_r(geos(), type, parts.data(), static_cast<unsigned>(parts.size()));
    parts.clear();
    return g;
}

struct Span {
    const Point* p;
    int n;
};

Geom pointsGeom(const std::vector<Span>& parts) {
    std::vector<GEOSGeometry*> pts;
    for (const Span& s : parts)
        for (int k = 0; k < s.n; ++k) pts.push_back(GEOSGeom_createPointFromXY_r(geos(), s.p[k].X(), s.p[k].Y()));
    if (pts.empty()) return nullptr;
    return Geom(collection(GEOS_MULTIPOINT, pts));
}

Geom linesGeom(const std::vector<Span>& parts) {
    std::vector<GEOSGeometry*> lines;
    for (const Span& s : parts)
        if (s.n >= 2) lines.push_back(GEOSGeom_createLineString_r(geos(), sequence(s.p, s.n, false)));
    if (lines.empty()) return pointsGeom(parts);  // a line without length is its points
    return Geom(collection(GEOS_MULTILINESTRING, lines));
}

// Rings nest by the even-odd rule: a ring inside an odd number of others is a hole of the
// innermost ring around it.
Geom polygonGeom(const std::vector<Span>& parts) {
    std::vector<Span> rings;
    for (const Span& s : parts) {
        int distinct = s.n;
        if (s.n > 1 && s.p[0] == s.p[s.n - 1]) --distinct;
        if (distinct >= 3) rings.push_back(s);
    }
    if (rings.empty()) return linesGeom(parts);
    const size_t n = rings.size();
    std::vector<RingSpan> spans;
    for (const Span& r : rings) spans.push_back({r.p, r.n});
    std::vector<int> depth, parent;
    nestRings(spans, depth, parent);
    // A hole belongs to the innermost ring around it, when that ring adds area.
    auto isHole = [&](size_t k) {
        return depth[k] % 2 != 0 && parent[k] >= 0 && depth[static_cast<size_t>(parent[k])] % 2 == 0;
    };
    std::vector<std::vector<size_t>> holesOf(n);
    for (size_t k = 0; k < n; ++k)
        if (isHole(k)) holesOf[static_cast<size_t>(parent[k])].push_back(k);
    std::vector<GEOSGeometry*> polys;
    for (size_t i = 0; i < n; ++i) {
        if (isHole(i)) continue;
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(geos(), sequence(rings[i].p, rings[i].n, true));
        std::vector<GEOSGeometry*> holes;
        for (size_t k : holesOf[i])
            holes.push_back(GEOSGeom_createLinearRing_r(geos(), sequence(rings[k].p, rings[k].n, true)));
        polys.push_back(GEOSGeom_createPolygon_r(geos(), shell, holes.data(), static_cast<unsigned>(holes.size())));
    }
    return Geom(collection(GEOS_MULTIPOLYGON, polys));
}

std::vector<Span> spansOf(const Parts& parts) {
    std::vector<Span> out;
    for (const Points& p : parts.parts()) out.push_back({p.points().data(), p.Count()});
    return out;
}

Geom boxGeom(const Rectangle& rect) {
    const Rectangle r = rect.normalized();
    if (!r.IsValid()) return nullptr;
    const Point c[5] = {{r.Left(), r.Bottom()}, {r.Right(), r.Bottom()}, {r.Right(), r.Top()},
                        {r.Left(), r.Top()}, {r.Left(), r.Bottom()}};
    if (r.Width() == 0 && r.Height() == 0) return Geom(GEOSGeom_createPointFromXY_r(geos(), r.Left(), r.Bottom()));
    if (r.Width() == 0 || r.Height() == 0)
        return Geom(GEOSGeom_createLineString_r(geos(), sequence(c, 2 + (r.Width() == 0 ? 1 : 0), false)));
    return polygonGeom({{c, 4}});
}

Geom shapeGeom(const Shape& s) {
    switch (s.kind()) {
    case Shape::Kind::Empty: return nullptr;
    case Shape::Kind::Point: return Geom(GEOSGeom_createPointFromXY_r(geos(), s.point()->X(), s.point()->Y()));
    case Shape::Kind::Points: return pointsGeom({{s.points()->points().data(), s.points()->Count()}});
    case Shape::Kind::Line: return linesGeom(spansOf(s.line()->Parts()));
    case Shape::Kind::Polygon: return polygonGeom(spansOf(s.polygon()->Parts()));
    case Shape::Kind::Rectangle: return boxGeom(*s.rectangle());
    case Shape::Kind::Ellipse: {
        const Rectangle r = s.ellipse()->Extent().normalized();
        if (r.Width() == 0 || r.Height() == 0) return boxGeom(r);
        return shapeGeom(s.ellipse()->toPolygon(72));
    }
    }
    return nullptr;
}

Geom featureGeom(const LayerData& d, int i) {
    std::vector<Span> parts;
    for (int j = 0; j < d.partCount(i); ++j) {
        Span s{};
        s.p = d.partPoints(i, j, s.n);
        parts.push_back(s);
    }
    if (parts.empty()) return nullptr;
    switch (d.shapeType()) {
    case ShapeTypeLine: return linesGeom(parts);
    case ShapeTypePolygon: return polygonGeom(parts);
    default: return pointsGeom(parts);
    }
}

// The outline: a polygon's boundary; points and lines are their own outline.
Geom outline(const GEOSGeometry* g) {
    const int t = GEOSGeomTypeId_r(geos(), g);
    if (t == GEOS_POLYGON || t == GEOS_MULTIPOLYGON) return Geom(GEOSBoundary_r(geos(), g));
    return Geom(GEOSGeom_clone_r(geos(), g));
}

// A predicate on a feature; GEOS fails on some invalid polygons (self-crossing rings), which are
// then repaired and asked again. 0 when it still fails.
template <typename F>
bool ask(Geom& feature, F&& pred) {
    char r = pred(feature.get());
    if (r == 2) {
        Geom valid(GEOSMakeValid_r(geos(), feature.get()));
        if (!valid) return false;
        feature = std::move(valid);
        r = pred(feature.get());
    }
    return r == 1;
}

bool within(const Rectangle& inner, const Rectangle& outer) {
    return inner.Left() >= outer.Left() && inner.Right() <= outer.Right() && inner.Bottom() >= outer.Bottom() &&
           inner.Top() <= outer.Top();
}

void finish(std::vector<int>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

std::vector<int> searchShape(const LayerData& d, const SpatialIndex& index, const Shape& shape, int relation) {
    switch (relation) {
    case SearchExtentOverlap: case SearchOutlinesCross: case SearchAreaIntersect: case SearchContainedByShape:
    case SearchContainingShape: case SearchPointInPolygon: break;
    default: vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("Unknown search relation %1").arg(relation));
    }
    std::vector<int> out;
    const Rectangle sb = shape.Extent();
    if (!sb.IsValid()) return out;

    if (relation == SearchPointInPolygon) {
        Point p;
        if (!shape.firstPoint(p)) return out;
        std::vector<int> cand;
        index.query(Rectangle(p.X(), p.Y(), p.X(), p.Y()), cand);
        Geom pg(GEOSGeom_createPointFromXY_r(geos(), p.X(), p.Y()));
        for (int i : cand) {
            Geom f = featureGeom(d, i);
            if (f && ask(f, [&](const GEOSGeometry* g) { return GEOSIntersects_r(geos(), g, pg.get()); })) out.push_back(i);
        }
        finish(out);
        return out;
    }

    std::vector<int> cand;
    index.query(sb, cand);
    if (relation == SearchExtentOverlap) {
        finish(cand);
        return cand;
    }
    Geom sg = shapeGeom(shape);
    if (!sg) return out;
    if (GEOSisValid_r(geos(), sg.get()) != 1) {
        Geom valid(GEOSMakeValid_r(geos(), sg.get()));
        if (valid) sg = std::move(valid);
    }
    const bool plainRect = shape.kind() == Shape::Kind::Rectangle && sb.Width() > 0 && sb.Height() > 0;
    Geom so;
    if (relation == SearchOutlinesCross) so = outline(sg.get());
    Prepared prep(GEOSPrepare_r(geos(), (relation == SearchOutlinesCross ? so : sg).get()));

    for (int i : cand) {
        const Rectangle fb = d.box(i);
        switch (relation) {
        case SearchAreaIntersect: {
            // A feature whose box lies in the rectangle meets it; points meet a rectangle their box meets.
            if (plainRect && (within(fb, sb) || d.shapeType() == ShapeTypePoint)) {
                out.push_back(i);
                continue;
            }
            Geom f = featureGeom(d, i);
            if (f && ask(f, [&](const GEOSGeometry* g) { return GEOSPreparedIntersects_r(geos(), prep.get(), g); }))
                out.push_back(i);
            break;
        }
        case SearchOutlinesCross: {
            Geom f = featureGeom(d, i);
            if (!f) break;
            Geom fo = outline(f.get());
            if (fo && ask(fo, [&](const GEOSGeometry* g) { return GEOSPreparedIntersects_r(geos(), prep.get(), g); }))
                out.push_back(i);
            break;
        }
        case SearchContainedByShape: {
            if (!within(fb, sb)) break;
            Geom f = featureGeom(d, i);
            if (f && ask(f, [&](const GEOSGeometry* g) { return GEOSPreparedContains_r(geos(), prep.get(), g); }))
                out.push_back(i);
            break;
        }
        case SearchContainingShape: {
            if (!within(sb, fb)) break;
            Geom f = featureGeom(d, i);
            if (f && ask(f, [&](const GEOSGeometry* g) { return GEOSPreparedWithin_r(geos(), prep.get(), g); }))
                out.push_back(i);
            break;
        }
        default: break;
        }
    }
    finish(out);
    return out;
}

std::vector<int> searchByDistance(const LayerData& d, const SpatialIndex& index, const Shape& shape, double distance) {
    std::vector<int> out;
    const Rectangle sb = shape.Extent();
    if (!sb.IsValid() || !(distance >= 0) || !std::isfinite(distance)) return out;
    Geom sg = shapeGeom(shape);
    if (!sg) return out;
    Rectangle grown(sb.Left() - distance, sb.Bottom() - distance, sb.Right() + distance, sb.Top() + distance);
    std::vector<int> cand;
    index.query(grown, cand);
    Prepared prep(GEOSPrepare_r(geos(), sg.get()));
    for (int i : cand) {
        Geom f = featureGeom(d, i);
        if (f && ask(f, [&](const GEOSGeometry* g) {
                return GEOSPreparedDistanceWithin_r(geos(), prep.get(), g, distance);
            }))
            out.push_back(i);
    }
    finish(out);
    return out;
}

int identify(const LayerData& d, const SpatialIndex& index, const Point& p, double tolerance) {
    if (!(tolerance >= 0) || !std::isfinite(tolerance)) tolerance = 0;
    std::vector<int> cand;
    index.query(Rectangle(p.X() - tolerance, p.Y() - tolerance, p.X() + tolerance, p.Y() + tolerance), cand);
    finish(cand);
    Geom pg(GEOSGeom_createPointFromXY_r(geos(), p.X(), p.Y()));
    int best = -1;
    double bestDistance = 0;
    for (int i : cand) {
        Geom f = featureGeom(d, i);
        if (!f) continue;
        double dist = 0;
        if (GEOSDistance_r(geos(), f.get(), pg.get(), &dist) != 1) {
            Geom valid(GEOSMakeValid_r(geos(), f.get()));
            if (!valid || GEOSDistance_r(geos(), valid.get(), pg.get(), &dist) != 1) continue;
        }
        // A point inside a polygon is at distance 0 from it.
        if (dist <= tolerance && (best < 0 || dist < bestDistance)) {
            best = i;
            bestDistance = dist;
        }
    }
    return best;
}

QString toWkt(const Shape& shape) {
    Geom g = shapeGeom(shape);
    if (!g) return {};
    GEOSWKTWriter* w = GEOSWKTWriter_create_r(geos());
    GEOSWKTWriter_setTrim_r(geos(), w, 1);
    char* text = GEOSWKTWriter_write_r(geos(), w, g.get());
    const QString out = QString::fromUtf8(text);
    GEOSFree_r(geos(), text);
    GEOSWKTWriter_destroy_r(geos(), w);
    return out;
}

}  // namespace gis
