#pragma once
// Spline smoothing of one line: its vertices are the control points of an open uniform cubic
// B-spline that starts at the first vertex and ends at the last, sampled 21 times a span.
//
// The weights of a span come from Spl1 (first span), Spl2 (second), Spl3 (inner spans), Spl4 (last
// but one) and Spl5 (last); Spl4 and Spl5 are Spl2 and Spl1 reversed by Conv, so the weights they
// give at u are those of the two end spans read from the other end at 1 - u. The two last spans are
// therefore walked with u falling from 1 to 0, which runs them forward along the line.
//
// Short lines get more control points first: three vertices become seven (each leg in thirds), four
// to six get the midpoint of every leg, so every line has at least seven control points and four
// spans. The curve has 21 x (spans) + 1 samples: 21 a span, the span's first sample being the
// point where the span before ended (so that point stands twice), and the last vertex after them.
#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/xy.h"
#include "platform/vb/io.h"

struct VELMM1;

namespace geometry {

// The four weights of a span at parameter u; every row sums to 1.
void Spl1(double& u, double& b1, double& b2, double& b3, double& b4);
void Spl2(double& u, double& b1, double& b2, double& b3, double& b4);
void Spl3(double& u, double& b1, double& b2, double& b3, double& b4);
void Spl4(double& u, double& b1, double& b2, double& b3, double& b4);
void Spl5(double& u, double& b1, double& b2, double& b3, double& b4);
// Exchanges b1 with b4 and b2 with b3.
void Conv(double& b1, double& b2, double& b3, double& b4);

// The control points of a line of `vertices`: the refinement of short lines above.
std::vector<XY> ControlPoints(const std::vector<XY>& vertices);

// The samples of the curve through the control points: with at least 7, 21 x (count - 3) + 1 of
// them, the first the first control point, the last the last one; with fewer (a line of one or two
// vertices), none.
std::vector<XY> SplineSamples(const std::vector<XY>& control);

// The line that the vertex buffer holds for smoothing: entries 0 .. VertexCount - 1 as the selection
// display leaves them. Empty when they are not one single-part line (a FeatureMark says several
// features were selected, a PartMark a line of several parts) or the line has fewer than three
// vertices (no span: its curve would be one point, a line record no reader takes): such a buffer
// is not smoothed.
std::vector<XY> SplineInput(const VELMM1& m1);

// SPL_SUB: the samples of the buffer's line into RingList (RingX, RingY from 0, followed by a
// FeatureMark; RingCount the samples + 1). False, with RingList as it was, when SplineInput refuses.
bool SPL_SUB(VELMM1& m1);

// Why a smoothing leaves the theme as it is.
enum class SplineRefusal {
    None,
    NoLine,          // the buffer holds no single line
    NoRecord,        // the record to replace is not a record of the theme
    Damaged,         // the theme's shapefile has records that cannot be read whole
    MarkVertex,      // a vertex of the theme equals a mark, which the writer would read as the mark
};

// The merge of the smoothing: every record of the line shapefile read in order, the samples standing
// in place of record `record` (1-based), into the vertex buffer as putFeatures puts a theme there
// (a vertex at (0, 0) is written like any other). Nothing changes when the merge is refused; a
// result beyond VertexCapacity raises SubscriptOutOfRange (9) with the buffer as it was, a file that
// cannot be read its own error.
SplineRefusal MergeSamples(VELMM1& m1, vb::Io& io, const QString& shpPath, int32_t record,
                           const std::vector<XY>& samples);

}  // namespace geometry
