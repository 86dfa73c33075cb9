#include "geometry/cut.h"

#include <cmath>

#include "geometry/split.h"
#include "geometry/splitgeos.h"
#include "platform/vb/error.h"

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
            if (covers(shape.get(), point(mid).get())) out.changed = true;
            else kept.parts.push_back(p);
        }
        if (!kept.parts.empty()) out.pieces.push_back(std::move(kept));
    }
    if (!out.changed) out.pieces = {line};
    return out;
}

std::vector<CutResult> cutFaces(const Features& traced, const Features& features, const Part& ring) {
    using namespace geos;
    const std::vector<TracedFace> faces = tracedFaces(traced);
    const Geom shape = ringArea(ring);
    std::vector<Geom> rings, insides;
    std::vector<double> ringAreas;
    std::vector<char> cut(faces.size(), 0);
    for (size_t i = 0; i < faces.size(); ++i) {
        rings.push_back(ringArea(traced[i].parts.front()));
        ringAreas.push_back(areaOf(rings.back().get()));
        insides.push_back(faces[i].pieces.empty() ? Geom{} : point(faces[i].inside));
        if (insides[i]) cut[i] = covers(shape.get(), insides[i].get());
    }

    std::vector<CutResult> out(features.size());
    for (size_t k = 0; k < features.size(); ++k) {
        const Geom feature = area(features[k]);
        std::vector<size_t> kept, gone;
        Features made;  // the faces the feature is made of
        for (size_t i = 0; i < faces.size(); ++i) {
            if (!insides[i] || !covers(feature.get(), insides[i].get())) continue;
            (cut[i] ? gone : kept).push_back(i);
            made.insert(made.end(), faces[i].pieces.begin(), faces[i].pieces.end());
        }
        if (!coveredBy(feature.get(), made))
            vb::raise(vb::err::InvalidProcedureCall,
                      QStringLiteral("切り取り後の図形では元の図形の一部が失われるため、切り取りませんでした"
                                     "（描いた形が図形の内側で自身と交差していないか確かめて下さい）"));
        // Each piece with the faces cut away inside its outer ring that no smaller piece encloses.
        auto faceArea = [&](size_t i) {
            Geom a = checked(GEOSGeom_createEmptyPolygon_r(handle()), "GEOSGeom_createEmptyPolygon");
            for (const Feature& f : faces[i].pieces) a = checked(GEOSUnion_r(handle(), a.get(), area(f).get()), "GEOSUnion");
            return a;
        };
        std::vector<Geom> pieces;
        for (const size_t i : kept) pieces.push_back(faceArea(i));
        for (const size_t j : gone) {
            size_t best = kept.size();
            for (size_t p = 0; p < kept.size(); ++p) {
                const size_t i = kept[p];
                if (!covers(rings[i].get(), insides[j].get())) continue;
                if (best == kept.size() || ringAreas[i] < ringAreas[kept[best]]) best = p;
            }
            if (best < kept.size())
                pieces[best] = checked(GEOSUnion_r(handle(), pieces[best].get(), faceArea(j).get()), "GEOSUnion");
        }
        double after = 0;
        Features result;
        for (const Geom& piece : pieces) {
            after += areaOf(piece.get());
            for (Feature& f : polygonFeatures(piece.get())) result.push_back(std::move(f));
        }
        const double before = areaOf(feature.get());
        if (std::abs(after - before) <= 1e-9 * before) {
            out[k].pieces = {features[k]};
            continue;
        }
        out[k].pieces = std::move(result);
        out[k].changed = true;
    }
    return out;
}

}  // namespace geometry
