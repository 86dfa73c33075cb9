#pragma once
// The features of a theme as the split and cut operations work on them: each feature a list of parts
// (rings of a polygon, parts of a line), each part its points in order. Nothing here carries a mark
// in-band, so a vertex on Y = 0 or anywhere else is only ever a vertex; the marks of the vertex
// buffer are read or written only at its edges (the clipboard read, the buffer handed to the
// writers), and a vertex that the writers would take for a mark is refused there instead of being
// written wrongly.
#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/xy.h"
#include "platform/vb/io.h"

struct VELMM1;

namespace geometry {

using Part = std::vector<XY>;
struct Feature {
    std::vector<Part> parts;  // none: an empty (null) feature
    bool operator==(const Feature&) const = default;
    bool empty() const { return parts.empty(); }
};
using Features = std::vector<Feature>;

// Every record of a shapefile in record order, read by each record's own length and shape type,
// whatever program wrote the file: a null shape is an empty feature; Z and M values are passed
// over; a point record is a feature of one one-point part. A file that is not a shapefile, or a
// record that cannot be read soundly (cut short, counts that do not fit its length, coordinates that
// are not numbers), raises a vb::Error that names the record: an operation that goes on to rewrite
// the theme must never write back a record it could not read.
Features readShapes(vb::Io& io, const QString& shpPath);

// SHAPE_INPUT's vertex buffer: re-created with bounds 0 .. VertexCapacity, then each feature's
// points in order; unless shapeKind is 0 a PartMark between two parts and a FeatureMark after each
// feature; an empty (null) feature a PartMark alone; the last FeatureMark turned into the (0, 0)
// end entry after the data, which VertexCount does not count. SelCount := 0.
// Raises SubscriptOutOfRange (9) when the theme does not fit the buffer.
void loadBuffer(VELMM1& m1, const Features& theme, int16_t shapeKind);

// The features of a marked list (the clipboard's entries 0 .. count - 1): a FeatureMark ends a
// feature, a PartMark ends a part of it. A final feature without its mark counts; empty parts are
// dropped, and so are the empty features of two marks in a row.
Features featuresFromMarks(const double* x, const double* y, int64_t count);

// Whether a vertex equals a mark (a FeatureMark or a PartMark), which the writers would read as
// the mark.
bool isMarkValue(XY p);

// The features into the vertex buffer for the whole-theme writers: a PartMark between parts (lines
// too: each part becomes a part of its record), an empty (null) feature a PartMark alone, so that the
// writers keep it as a null record, a FeatureMark between features; VertexCount the entries. The
// writers take the data up to VertexCount, so a vertex at (0, 0) is written like any other. Raises
// InvalidProcedureCall (5) with the feature number when a vertex equals a mark, which the writers
// would read as the mark; raises SubscriptOutOfRange (9) when the buffer is too small. The buffer
// is untouched when it raises.
void putFeatures(VELMM1& m1, const Features& theme, int16_t shapeKind);

}  // namespace geometry
