#include "geometry/split.h"

#include <algorithm>

#include "core/velmm1.h"
#include "geometry/splitgeos.h"
#include "platform/vb/error.h"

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
    // The piece being built: its parts so far and the part the line is on. A piece runs on from one
    // part of the line into the next, so that only a crossing ends it.
    Feature piece;
    Part cur;
    auto add = [&](XY p) {
        if (cur.empty() || !(cur.back() == p)) cur.push_back(p);
    };
    // A part of the piece holds a segment at least; a lone point (a crossing at the end or the
    // start of a part) is no part of it.
    auto closePart = [&] {
        if (cur.size() >= 2) piece.parts.push_back(std::move(cur));
        cur.clear();
    };
    // A crossing ends the piece there, unless the piece is only that point so far.
    auto cutAt = [&](XY k) {
        add(k);
        closePart();
        if (piece.parts.empty()) {
            cur = {k};
            return;
        }
        out.pieces.push_back(std::move(piece));
        piece = {};
        cur = {k};
        ++out.crossings;
    };
    for (const Part& part : line.parts) {
        if (part.empty()) continue;
        closePart();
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
    }
    closePart();
    if (!piece.parts.empty()) out.pieces.push_back(std::move(piece));
    return out;
}

Features splitLine(const Feature& line, const Part& cut) {
    LinePieces p = cutLineAtCrossings(line, cut);
    if (p.crossings == 0) return {};
    return std::move(p.pieces);
}

void loadSplitNetwork(VELMM1& m1, const Features& features, const Part& drawn) {
    std::vector<XY> entries;
    auto add = [&](const Feature& f) {
        for (size_t i = 0; i < f.parts.size(); ++i) {
            if (i > 0) entries.push_back({PartMarkX, 0});
            entries.insert(entries.end(), f.parts[i].begin(), f.parts[i].end());
        }
        entries.push_back({FeatureMarkX, 0});
    };
    for (const Feature& f : features) add(f);
    add(Feature{{drawn}});
    const auto n = static_cast<int64_t>(entries.size());
    if (n > m1.VertexCapacity) vb::raise(vb::err::SubscriptOutOfRange);
    VbArray<double> x, y;
    x.ReDim(0, m1.VertexCapacity);
    y.ReDim(0, m1.VertexCapacity);
    for (int64_t i = 0; i < n; ++i) {
        x(i) = entries[size_t(i)].x;
        y(i) = entries[size_t(i)].y;
    }
    m1.VertexX = std::move(x);
    m1.VertexY = std::move(y);
    m1.VertexCount = static_cast<int32_t>(n);
}

std::vector<TracedFace> tracedFaces(const Features& traced) {
    using namespace geos;
    std::vector<Geom> areas, shells;
    std::vector<double> shellAreas;
    for (const Feature& f : traced) {
        areas.push_back(area(f));
        shells.push_back(ringArea(f.parts.front()));
        shellAreas.push_back(areaOf(shells.back().get()));
    }
    std::vector<TracedFace> out(traced.size());
    for (size_t i = 0; i < traced.size(); ++i) {
        // The face less the faces inside its outer ring (a ring traced without its islands).
        Geom face = checked(GEOSGeom_clone_r(handle(), areas[i].get()), "GEOSGeom_clone");
        for (size_t j = 0; j < traced.size(); ++j) {
            if (j == i || shellAreas[j] >= shellAreas[i] || !covers(shells[i].get(), areas[j].get())) continue;
            face = checked(GEOSDifference_r(handle(), face.get(), areas[j].get()), "GEOSDifference");
        }
        if (GEOSisEmpty_r(handle(), face.get()) || areaOf(face.get()) <= 0) continue;
        const Geom inside = interiorPoint(face.get());
        GEOSGeomGetX_r(handle(), inside.get(), &out[i].inside.x);
        GEOSGeomGetY_r(handle(), inside.get(), &out[i].inside.y);
        out[i].pieces = polygonFeatures(face.get());
    }
    return out;
}

SplitFaces splitFaces(const Features& traced, const Features& features, const Part& drawn, bool closedCut) {
    using namespace geos;
    SplitFaces out;
    out.pieces.resize(features.size());
    std::vector<Geom> featureAreas;
    for (const Feature& f : features) featureAreas.push_back(area(f));
    Geom ring = closedCut ? ringArea(drawn) : Geom{};
    for (const TracedFace& face : tracedFaces(traced)) {
        if (face.pieces.empty()) continue;
        const Geom inside = point(face.inside);
        bool taken = false;
        for (size_t k = 0; k < features.size(); ++k) {
            if (!covers(featureAreas[k].get(), inside.get())) continue;
            out.pieces[k].insert(out.pieces[k].end(), face.pieces.begin(), face.pieces.end());
            taken = true;
        }
        if (!taken && ring && covers(ring.get(), inside.get())) out.added.insert(out.added.end(), face.pieces.begin(), face.pieces.end());
    }
    for (size_t k = 0; k < features.size(); ++k)
        if (!coveredBy(featureAreas[k].get(), out.pieces[k]))
            vb::raise(vb::err::InvalidProcedureCall,
                      QStringLiteral("分割後の図形では元の図形の一部が失われるため、分割しませんでした"
                                     "（切断線が図形の内側で自身と交差していないか確かめて下さい）"));
    return out;
}

}  // namespace geometry
