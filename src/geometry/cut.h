#pragma once
// Cutting features by a closed shape drawn on the map: the geometry of CUT_Line and CUT_Poly,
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

// CUT_Poly: the faces that polygon building traced from the features and the drawn ring (RingList
// read as features; see splitFaces) made into what stays of each feature, one result a feature in
// the order of `features`. A face inside the ring is cut away; every other face of the feature is
// one of its pieces, in the order traced. A face cut away that a piece's outer ring encloses takes
// nothing from the feature: the innermost such piece keeps it, so a ring wholly inside a feature,
// or round one of its holes, leaves the feature as it was. A feature whose pieces hold all its
// area is unchanged and keeps its own geometry. The faces lying in each feature must make it up:
// where the tracing kept no ring for a face (the face round the loop of a drawn ring that crosses
// itself inside the feature touches the loop at the crossing, and its ring is dropped as the
// loop's outline), the cut would lose that part of the feature, and it is refused: raises
// InvalidProcedureCall (5) with the reason.
std::vector<CutResult> cutFaces(const Features& traced, const Features& features, const Part& ring);

}  // namespace geometry
