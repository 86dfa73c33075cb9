#pragma once
// Splitting one feature by a line or a closed shape drawn on the map: the geometry of Line_bun
// (polygons) and Line_bun_Line (lines), without the theme around it.
#include "geometry/shapeinput.h"

namespace geometry {

// The pieces of a polygon feature split by a drawn line (closedCut false) or closed ring (true):
// the faces of the network of the feature's rings and the drawn shape. With a line, the faces inside
// the feature (its holes stay holes); with a ring, also the faces of the ring outside the feature,
// which become polygons of their own. Outer rings clockwise, holes counter-clockwise; the pieces'
// areas add up to the feature's (plus the ring's outside part). Empty for a feature without area.
Features splitPolygon(const Feature& polygon, const Part& cut, bool closedCut);

// The pieces of a line feature cut at every crossing with the drawn line or ring: each crossing
// ends one piece and starts the next at the same point, and the pieces of each part run in the
// part's order. A crossing at a vertex of the line cuts there once, and a crossing at a piece's own
// start (the line's first point on the drawn shape) cuts nothing, so no piece is a single point.
// Parallel segments never cross. Each piece is a feature of one part; empty when nothing crosses.
Features splitLine(const Feature& line, const Part& cut);

// The same pieces, each with whether it crossed nothing at all (the line was left whole).
struct LinePieces {
    Features pieces;
    int crossings = 0;
};
LinePieces cutLineAtCrossings(const Feature& line, const Part& cut);

}  // namespace geometry
