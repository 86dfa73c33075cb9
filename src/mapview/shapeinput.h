#pragma once
// What the shape input of the map window puts into the vertex buffer: one point a press, a line or
// polygon as its vertices and a FeatureMark, a ring of a polygon feature closed and turned the way
// the shapefile format reads it, and the part break of Ctrl + right press.
//
// A shape goes into the buffer whole or not at all: a shape that does not fit raises
// SubscriptOutOfRange (9) with the buffer as it was, so the buffer never counts the first vertices
// of a shape without its closing mark.
#include <QString>
#include <cstdint>
#include <vector>

struct VELMM1;

namespace mapview {

struct XY {
    double x = 0, y = 0;
    bool operator==(const XY&) const = default;
};

// Why a shape drawn by the line or polygon input cannot be written, or "" when it can: a line needs
// two points that differ, a polygon three (its closing point is the first again). A double-click
// after the first click, a click of the rectangle or circle input without a drag, or a track whose
// earlier clicks were dropped give fewer; written, such a shape would be a line or a ring of one
// point.
QString TooFewPoints(bool polygon, const std::vector<XY>& points);

// Appends the points, then a FeatureMark when featureMark is true.
void AppendShape(VELMM1& m1, const std::vector<XY>& points, bool featureMark);

// Appends a polygon ring and its FeatureMark. The ring is closed (its first point repeated when the
// last differs) and turned clockwise as the outer ring of a new feature, or counter-clockwise when
// it follows a PartMark that follows a vertex and so is a hole of the feature before it: readers of
// the format tell outer rings from holes by their turn. A PartMark after a FeatureMark opens no ring
// (the writers pass over a part break that has no vertex before it in its feature).
void AppendRing(VELMM1& m1, std::vector<XY> ring);

// EN_Draw: the 359 points of the circle within the bounds of a tracked circle, from 360 degrees down
// to 2 (clockwise, the first east of the centre). The height of the bounds is the diameter; the
// centre is (left + r, top - r); right is not used.
std::vector<XY> CirclePoints(double top, double left, double bottom, double right);

// The rectangle's corners as the input appends them: (left, top), (right, top), (right, bottom),
// (left, bottom) and (left, top) again.
std::vector<XY> RectangleRing(double left, double top, double right, double bottom);

// Ctrl + right press while lines or polygons are digitised. In polygon input (polygonInput) the
// entry at RingStart is appended when RingStart lies below VertexCount (closing the ring that
// begins there), and RingStartSet := 0 so that the polygon input sets RingStart again. Then a last
// entry that is a vertex, not a mark, becomes a PartMark. So in polygon input the copy just
// appended turns into a PartMark after the last polygon's FeatureMark, and the next polygon drawn
// is a feature of its own; where the last entry is a mark (after a line, a rectangle or a circle,
// or with RingStart at or past the end) nothing changes. A copy that does not fit the buffer
// raises SubscriptOutOfRange (9) with the buffer as it was.
void RingBreak(VELMM1& m1, bool polygonInput);

// The polygon input's note of where the next ring begins: set after the first polygon drawn since
// polygon input was chosen.
void NoteRingStart(VELMM1& m1);

}  // namespace mapview
