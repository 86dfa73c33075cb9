#include "platform/map/search.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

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

// Whether the box of a part of the feature meets the box.
bool partNear(const LayerData& d, int i, const Rectangle& box) {
    for (int j = 0; j < d.partCount(i); ++j) {
        int n = 0;
        const Point* p = d.partPoints(i, j, n);
        if (n == 0) continue;
        double x0 = p[0].X(), x1 = x0, y0 = p[0].Y(), y1 = y0;
        for (int k = 1; k < n; ++k) {
            x0 = std::min(x0, p[k].X());
            x1 = std::max(x1, p[k].X());
            y0 = std::min(y0, p[k].Y());
            y1 = std::max(y1, p[k].Y());
        }
        if (x0 <= box.Right() && box.Left() <= x1 && y0 <= box.Top() && box.Bottom() <= y1) return true;
    }
    return false;
}

bool within(const Rectangle& inner, const Rectangle& outer) {
    return inner.Left() >= outer.Left() && inner.Right() <= outer.Right() && inner.Bottom() >= outer.Bottom() &&
           inner.Top() <= outer.Top();
}

// Record numbers (below count) into ascending order, each once.
void finish(std::vector<int>& ids, int count) {
    // Many of a layer's records (a search over most of it): marked and read back in order, which
    // costs less than sorting them.
    if (ids.size() > 4096 && ids.size() * 8 > static_cast<size_t>(count)) {
        std::vector<bool> found(static_cast<size_t>(count));
        for (int i : ids) found[static_cast<size_t>(i)] = true;
        ids.clear();
        for (int i = 0; i < count; ++i)
            if (found[static_cast<size_t>(i)]) ids.push_back(i);
        return;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Estimated bytes of what is kept of a feature: its geometry (GEOS keeps 24 bytes a vertex, and
// objects around them) and, once a test has been asked of the feature's prepared side, the indexes
// GEOS builds there (point in area, segment intersection, facet distance: about 80 bytes a vertex
// between them, measured on GEOS 3.11).
constexpr std::size_t kBytesPerGeometry = 512;
constexpr std::size_t kGeometryBytesPerVertex = 24;
constexpr std::size_t kIndexBytesPerVertex = 96;

// A geometry the search tests, prepared; and its repair, once GEOS has failed on it.
struct Form {
    Geom geom;
    Prepared prepared;
    std::size_t vertices;
    bool indexed = false;
    std::unique_ptr<Form> repaired;
    bool repairTried = false;
    explicit Form(Geom g)
        : geom(std::move(g)),
          prepared(GEOSPrepare_r(geos(), geom.get())),
          vertices(static_cast<std::size_t>(std::max(0, GEOSGetNumCoordinates_r(geos(), geom.get())))) {}
    std::size_t bytes() const { return kBytesPerGeometry + kGeometryBytesPerVertex * vertices; }
};

// Which geometry of a test is the prepared one. A point or a rectangle searched for is tested
// against a feature's plain geometry in one pass over the feature's parts near it, which costs
// less than building the feature's indexes; so are the other intersection tests, whose shape's
// indexes serve every candidate of the query. Containing the shape and distances from a shape
// that is not a point go through the feature's prepared geometry, whose indexes are kept.
enum class Prepare { Shape, Feature };

// A feature as kept: its geometry, and its outline once relation 2 has asked for it.
struct KeptFeature {
    int record;
    Form whole;
    std::unique_ptr<Form> outline;
    std::size_t bytes = 0;
};

}  // namespace

class FeatureGeometries {
public:
    FeatureGeometries(const LayerData& d, std::size_t budget) : d_(d), budget_(budget) {}

    // The feature's geometry for a test within the box, built when it is not kept; nullptr for a
    // null feature, and for one not kept that has no part near the box (its box may still meet
    // the box, as a country's with islands on both edges of the map does): it meets nothing there.
    // Good until the next call, which may let it go.
    KeptFeature* get(int record, const Rectangle& box) {
        if (const auto it = byRecord_.find(record); it != byRecord_.end()) {
            kept_.splice(kept_.begin(), kept_, it->second);
            return &kept_.front();
        }
        if (!partNear(d_, record, box)) return nullptr;
        Geom g = featureGeom(d_, record);
        if (!g) return nullptr;
        kept_.push_front(KeptFeature{record, Form(std::move(g)), nullptr});
        byRecord_[record] = kept_.begin();
        grow(kept_.front(), kept_.front().whole.bytes());
        // The least recently used go, never the one just asked for.
        while (bytes_ > budget_ && kept_.size() > 1) {
            bytes_ -= kept_.back().bytes;
            byRecord_.erase(kept_.back().record);
            kept_.pop_back();
        }
        return &kept_.front();
    }

    // The outline of the feature: its own geometry for points and lines, a polygon's boundary
    // (made on first use).
    Form& outlineOf(KeptFeature& f) {
        const int t = GEOSGeomTypeId_r(geos(), f.whole.geom.get());
        if (t != GEOS_POLYGON && t != GEOS_MULTIPOLYGON) return f.whole;
        if (!f.outline) {
            f.outline = std::make_unique<Form>(outline(f.whole.geom.get()));
            grow(f, f.outline->bytes());
        }
        return *f.outline;
    }

    // A test of one form of a feature (pred gives GEOS's answer: 1 true, 0 false, 2 failed). GEOS
    // fails on some invalid geometries (self-crossing rings): the form is then repaired, once, and
    // the repair tested instead. False when that fails too.
    template <typename Pred>
    bool ask(KeptFeature& f, Form& form, Prepare side, Pred&& pred) {
        auto test = [&](Form& g) {
            if (side == Prepare::Feature && !g.indexed) {
                g.indexed = true;
                grow(f, kIndexBytesPerVertex * g.vertices);
            }
            return pred(std::as_const(g));
        };
        const char r = test(form);
        if (r != 2) return r == 1;
        if (!form.repairTried) {
            form.repairTried = true;
            if (Geom valid(GEOSMakeValid_r(geos(), form.geom.get())); valid) {
                form.repaired = std::make_unique<Form>(std::move(valid));
                grow(f, form.repaired->bytes());
            }
        }
        return form.repaired && test(*form.repaired) == 1;
    }

    int count() const { return static_cast<int>(kept_.size()); }
    std::size_t bytes() const { return bytes_; }

private:
    void grow(KeptFeature& f, std::size_t bytes) {
        f.bytes += bytes;
        bytes_ += bytes;
    }

    const LayerData& d_;
    const std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<KeptFeature> kept_;  // the most recently used first
    std::unordered_map<int, std::list<KeptFeature>::iterator> byRecord_;
};

LayerSearch::LayerSearch(std::shared_ptr<const LayerData> data, std::size_t geometryBudget)
    : data_(std::move(data)),
      index_(std::make_unique<SpatialIndex>(data_->boxes())),
      geometries_(std::make_unique<FeatureGeometries>(*data_, geometryBudget)) {}

LayerSearch::~LayerSearch() = default;

std::vector<int>& LayerSearch::candidates(const Rectangle& box, std::vector<int>* inside) {
    candidates_.clear();
    if (inside) index_->query(box, *inside, candidates_);
    else index_->query(box, candidates_);
    return candidates_;
}

int LayerSearch::keptFeatures() const { return geometries_->count(); }
std::size_t LayerSearch::keptBytes() const { return geometries_->bytes(); }

std::vector<int> LayerSearch::searchShape(const Shape& shape, int relation) {
    switch (relation) {
    case SearchExtentOverlap: case SearchOutlinesCross: case SearchAreaIntersect: case SearchContainedByShape:
    case SearchContainingShape: case SearchPointInPolygon: break;
    default: vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("検索の関係 %1 は扱えません").arg(relation));
    }
    const LayerData& d = *data_;
    FeatureGeometries& kept = *geometries_;
    std::vector<int> out;
    const Rectangle sb = shape.Extent();
    if (!sb.IsValid()) return out;

    // The point is the prepared side, as in a search with a point: GEOS locates it in the feature in
    // one pass, and answers at once where its unprepared test fails on an invalid feature.
    if (relation == SearchPointInPolygon) {
        Point p;
        if (!shape.firstPoint(p)) return out;
        const Rectangle at(p.X(), p.Y(), p.X(), p.Y());
        const std::vector<int>& cand = candidates(at);
        const Geom pg(GEOSGeom_createPointFromXY_r(geos(), p.X(), p.Y()));
        const Prepared prep(GEOSPrepare_r(geos(), pg.get()));
        for (int i : cand) {
            KeptFeature* f = kept.get(i, at);
            if (f && kept.ask(*f, f->whole, Prepare::Shape, [&](const Form& g) {
                    return GEOSPreparedIntersects_r(geos(), prep.get(), g.geom.get());
                }))
                out.push_back(i);
        }
        finish(out, d.count());
        return out;
    }

    // A feature whose box lies in a rectangle meets it: those are found without their geometry.
    const bool plainRect = shape.kind() == Shape::Kind::Rectangle && sb.Width() > 0 && sb.Height() > 0;
    const std::vector<int>& cand =
        relation == SearchAreaIntersect && plainRect ? candidates(sb, &out) : candidates(sb);
    if (relation == SearchExtentOverlap) {
        out = cand;
        finish(out, d.count());
        return out;
    }
    Geom sg = shapeGeom(shape);
    if (!sg) return {};
    if (GEOSisValid_r(geos(), sg.get()) != 1) {
        Geom valid(GEOSMakeValid_r(geos(), sg.get()));
        if (valid) sg = std::move(valid);
    }
    Geom so;
    if (relation == SearchOutlinesCross) so = outline(sg.get());
    const Prepared prep(GEOSPrepare_r(geos(), (relation == SearchOutlinesCross ? so : sg).get()));
    auto meets = [&](KeptFeature& f, Form& form) {
        return kept.ask(f, form, Prepare::Shape,
                        [&](const Form& g) { return GEOSPreparedIntersects_r(geos(), prep.get(), g.geom.get()); });
    };

    out.reserve(out.size() + cand.size());
    for (int i : cand) {
        const Rectangle fb = d.box(i);
        switch (relation) {
        case SearchAreaIntersect: {
            // Points meet a rectangle their box meets.
            if (plainRect && d.shapeType() == ShapeTypePoint) {
                out.push_back(i);
                continue;
            }
            KeptFeature* f = kept.get(i, sb);
            if (f && meets(*f, f->whole)) out.push_back(i);
            break;
        }
        case SearchOutlinesCross: {
            KeptFeature* f = kept.get(i, sb);
            if (f && meets(*f, kept.outlineOf(*f))) out.push_back(i);
            break;
        }
        case SearchContainedByShape: {
            if (!within(fb, sb)) break;
            KeptFeature* f = kept.get(i, sb);
            if (f && kept.ask(*f, f->whole, Prepare::Shape, [&](const Form& g) {
                    return GEOSPreparedContains_r(geos(), prep.get(), g.geom.get());
                }))
                out.push_back(i);
            break;
        }
        case SearchContainingShape: {
            if (!within(sb, fb)) break;
            KeptFeature* f = kept.get(i, sb);
            if (f && kept.ask(*f, f->whole, Prepare::Feature, [&](const Form& g) {
                    return GEOSPreparedContains_r(geos(), g.prepared.get(), sg.get());
                }))
                out.push_back(i);
            break;
        }
        default: break;
        }
    }
    finish(out, d.count());
    return out;
}

std::vector<int> LayerSearch::searchByDistance(const Shape& shape, double distance) {
    std::vector<int> out;
    const Rectangle sb = shape.Extent();
    if (!sb.IsValid() || !(distance >= 0) || !std::isfinite(distance)) return out;
    const Geom sg = shapeGeom(shape);
    if (!sg) return out;
    Rectangle grown(sb.Left() - distance, sb.Bottom() - distance, sb.Right() + distance, sb.Top() + distance);
    const std::vector<int>& cand = candidates(grown);
    const Prepared prep(GEOSPrepare_r(geos(), sg.get()));
    const Prepare side = GEOSGeomTypeId_r(geos(), sg.get()) == GEOS_POINT ? Prepare::Shape : Prepare::Feature;
    for (int i : cand) {
        KeptFeature* f = geometries_->get(i, grown);
        if (f && geometries_->ask(*f, f->whole, side, [&](const Form& g) {
                return side == Prepare::Shape
                           ? GEOSPreparedDistanceWithin_r(geos(), prep.get(), g.geom.get(), distance)
                           : GEOSPreparedDistanceWithin_r(geos(), g.prepared.get(), sg.get(), distance);
            }))
            out.push_back(i);
    }
    finish(out, data_->count());
    return out;
}

int LayerSearch::identify(const Point& p, double tolerance) {
    if (!(tolerance >= 0) || !std::isfinite(tolerance)) tolerance = 0;
    const Rectangle near(p.X() - tolerance, p.Y() - tolerance, p.X() + tolerance, p.Y() + tolerance);
    std::vector<int>& cand = candidates(near);
    finish(cand, data_->count());
    const Geom pg(GEOSGeom_createPointFromXY_r(geos(), p.X(), p.Y()));
    const Prepared prep(GEOSPrepare_r(geos(), pg.get()));
    int best = -1;
    double bestDistance = 0;
    for (int i : cand) {
        KeptFeature* f = geometries_->get(i, near);
        if (!f) continue;
        double dist = 0;
        if (!geometries_->ask(*f, f->whole, Prepare::Shape, [&](const Form& g) -> char {
                return GEOSPreparedDistance_r(geos(), prep.get(), g.geom.get(), &dist) == 1 ? 1 : 2;
            }))
            continue;
        // A point inside a polygon is at distance 0 from it.
        if (dist <= tolerance && (best < 0 || dist < bestDistance)) {
            best = i;
            bestDistance = dist;
        }
    }
    return best;
}

namespace {

// The polygon of largest area among the geometry's polygons (those of collections within it
// too); null when none has area.
const GEOSGeometry* largestPolygon(const GEOSGeometry* g, double& bestArea) {
    const GEOSGeometry* best = nullptr;
    const int type = GEOSGeomTypeId_r(geos(), g);
    if (type == GEOS_POLYGON) {
        double area = 0;
        if (GEOSArea_r(geos(), g, &area) == 1 && area > bestArea) {
            bestArea = area;
            best = g;
        }
        return best;
    }
    if (type != GEOS_MULTIPOLYGON && type != GEOS_GEOMETRYCOLLECTION) return nullptr;
    const int n = GEOSGetNumGeometries_r(geos(), g);
    for (int k = 0; k < n; ++k)
        if (const GEOSGeometry* found = largestPolygon(GEOSGetGeometryN_r(geos(), g, k), bestArea)) best = found;
    return best;
}

bool labelPointOf(Geom g, Point& at) {
    if (!g) return false;
    if (GEOSisValid_r(geos(), g.get()) != 1) {
        // Crossing outlines, a ring run twice: GEOS's repair gives the areas they enclose.
        Geom valid(GEOSMakeValid_r(geos(), g.get()));
        if (!valid) return false;
        g = std::move(valid);
    }
    double area = 0;
    const GEOSGeometry* part = largestPolygon(g.get(), area);
    if (!part) return false;
    const Geom inside(GEOSPointOnSurface_r(geos(), part));
    if (!inside || GEOSisEmpty_r(geos(), inside.get()) != 0) return false;
    double x = 0, y = 0;
    if (GEOSGeomGetX_r(geos(), inside.get(), &x) != 1 || GEOSGeomGetY_r(geos(), inside.get(), &y) != 1) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    at = Point(x, y);
    return true;
}

}  // namespace

bool polygonLabelPoint(const Parts& rings, Point& at) { return labelPointOf(polygonGeom(spansOf(rings)), at); }

bool polygonLabelPoint(const LayerData& data, int i, Point& at) {
    if (i < 0 || i >= data.count() || data.isNull(i)) return false;
    std::vector<Span> rings;
    for (int j = 0; j < data.partCount(i); ++j) {
        Span s{};
        s.p = data.partPoints(i, j, s.n);
        if (s.p && s.n > 0) rings.push_back(s);
    }
    if (rings.empty()) return false;
    return labelPointOf(polygonGeom(rings), at);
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
