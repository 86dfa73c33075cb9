#pragma once
// Splitting features by a line or a closed shape drawn on the map: the geometry of Line_bun
// (polygons, around the polygon building) and Line_bun_Line (lines), without the theme around it.
#include "geometry/shapeinput.h"

struct VELMM1;

namespace geometry {

// Line_bun's network for polygon building, into the vertex buffer: each feature's rings (a PartMark
// between two rings, a FeatureMark after the feature), then the drawn line or ring and a FeatureMark;
// VertexCount counts every entry. Raises SubscriptOutOfRange (9) with the buffer untouched when the
// entries do not fit.
void loadSplitNetwork(VELMM1& m1, const Features& features, const Part& drawn);

// The faces of the rings that polygon building traced (RingList read as features), one a ring in
// their order: each ring less the traced rings inside it (a ring traced alone, around faces of its
// own, is the area it encloses less theirs), as polygons with outer rings clockwise and holes
// counter-clockwise, and a point of its interior. A ring that encloses no area of its own has no
// pieces.
struct TracedFace {
    Features pieces;
    XY inside;
};
std::vector<TracedFace> tracedFaces(const Features& traced);

// The faces that polygon building traced from that network (RingList read as features) made into
// the pieces of the split. Each face is taken whole: a ring traced alone, around faces of its own,
// is the area it encloses less theirs, so no two pieces overlap. A face lying in a feature is a
// piece of that feature (of each feature it lies in), in the order traced; with a closed drawn
// ring (closedCut) a face outside every feature but inside the ring is an added piece; any other
// face (inside a hole of the feature, or closed off by a drawn line outside it) is no piece. Outer
// rings clockwise, holes counter-clockwise. The pieces of each feature must make it up: where the
// tracing kept no ring for a face (the face round the loop of a drawn line that crosses itself
// inside the feature touches the loop at the crossing, and its ring is dropped as the loop's
// outline), the split would lose that part of the feature, and it is refused: raises
// InvalidProcedureCall (5) with the reason.
struct SplitFaces {
    std::vector<Features> pieces;  // one list a feature, in the order of `features`
    Features added;
};
SplitFaces splitFaces(const Features& traced, const Features& features, const Part& drawn, bool closedCut);

// The pieces of a line feature cut at every crossing with the drawn line or ring: each crossing
// ends one piece and starts the next at the same point, in the order of the line's parts and of
// their vertices. Only a crossing ends a piece: a line of several parts runs on from the end of one
// part into the next, so the piece that holds the end of a part also holds the start of the next
// as a further part of its own (a line of two parts crossed once gives two pieces, one of them of
// two parts). A crossing at a vertex of the line cuts there once; a crossing at a piece's own start
// (the line's first point on the drawn shape) cuts nothing, and a part of a piece is never a single
// point. Parallel segments never cross. Empty when nothing crosses.
Features splitLine(const Feature& line, const Part& cut);

// The same pieces, with the number of crossings that cut (0: the one piece is the line whole).
struct LinePieces {
    Features pieces;
    int crossings = 0;
};
LinePieces cutLineAtCrossings(const Feature& line, const Part& cut);

}  // namespace geometry
