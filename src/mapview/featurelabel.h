#pragma once
// One user-placed label of a map window, and the label file that holds a window's labels: a text
// file of items (CP932, CR LF), the label count on the first line, then two lines a label:
//   ShapeType, Height, "Text"
//   X, Y          (the anchor: a line label's middle vertex, else the point)
// A label read back is anchored on its stored point, whatever its shape was.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/map/shapes.h"

namespace vb {
class Io;
class ItemReader;
class ItemWriter;
}  // namespace vb

namespace mapview {

// A window holds at most this many labels.
inline constexpr int MaxLabels = 32767;

class FeatureLabel {
public:
    gis::Shape Shape;       // a point (a point feature, a polygon's centroid, a stored anchor) or a line
    int16_t ShapeType = 0;  // the labelled layer's shape type: 22 line, 23 polygon, others as reported
    QString Text;
    double Height = 0;      // text height in map units

    // A line label reads from west to east: its first part is reversed when the part's first vertex
    // lies east of its last one. Other labels and other parts are left as they are.
    void FixLine();
    // The point the label file keeps for the label.
    gis::Point Anchor() const;
    // The label's two lines. A text that the file cannot hold (a double quote or a line end, which
    // the format has no escape for, or a character CP932 lacks) raises InvalidProcedureCall (5) with
    // labelTextMessage(), before the label writes anything.
    void Store(vb::ItemWriter& out) const;
    // Reads the label's two lines; an item of the wrong kind raises TypeMismatch (13), a file that
    // ends early InputPastEnd (62), a ShapeType past 16 bits Overflow (6).
    void Load(vb::ItemReader& in);
};

QString labelTextMessage(const QString& text);

// The whole label file: written through a temporary file renamed over the target, so a refused
// label or a failed write leaves an old file whole. Raises as FeatureLabel::Store does.
void storeLabels(vb::Io& io, const QString& path, const std::vector<FeatureLabel>& labels);
// Every label of the file. Raises FileNotFound (53) for no file, and as FeatureLabel::Load does; a
// count that is negative or beyond MaxLabels raises Overflow (6).
std::vector<FeatureLabel> readLabels(vb::Io& io, const QString& path);

}  // namespace mapview
