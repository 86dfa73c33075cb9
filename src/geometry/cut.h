#pragma once
// Cutting one feature by a closed shape drawn on the map: the geometry of CUT_Line and CUT_Poly,
// without the theme around it. The shape is a ring (its first point repeated at its end or not); a
// ring that crosses itself cuts away the areas it encloses.
#include "geometry/shapeinput.h"

namespace geometry {

struct CutResult {
    Features pieces;       // what stays of the feature, in order; empty when the shape took it all
    bool changed = false;  // false: the shape takes nothing of the feature, which stays as it was
};

// CUT_Line: the line split at every crossing with the ring's outline (as splitLine splits it); every
// piece inside the ring or along its outline goes, the pieces outside stay in their order along the
// line. A piece of several parts (a line of several parts runs on from one into the next) loses
// the parts that lie inside and stays with the others. What stays is the part of the line that the
// shape does not cover.
CutResult cutLine(const Feature& line, const Part& ring);

// CUT_Poly: the faces of the feature that lie outside the ring: the feature's area less the ring's,
// one piece a face. A stretch of the ring enclosed by the feature takes nothing (the face around it
// keeps its outline), so a ring wholly inside leaves the feature as it was.
CutResult cutPolygon(const Feature& polygon, const Part& ring);

}  // namespace geometry
