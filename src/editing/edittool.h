#pragma once
// The commands of the edit toolbar: what a click does is fixed by the toolbar's kind (the Tag of its
// first button, "1" point, "2" line, "3" polygon) and the clicked button's index, not by the kind
// of the theme that is current at the click.
#include <QString>
#include <cstdint>
#include <optional>

struct VELMM1;

namespace editing {

enum class EditCommand { None, AddPoints, MovePoint, DeleteFeatures, AddLines, AddPolygons, AddRectangles, AddCircles };

EditCommand editCommand(const QString& toolbarTag, int16_t index);

// The digitising mode an add command leaves the view in (1 point ... 5 circle); 0 for the others.
int16_t editModeOf(EditCommand command);

// The number of features the buffer's data holds (up to VertexCount): for points every entry, for
// lines and polygons the FeatureMarks plus the last feature.
int64_t bufferFeatures(const VELMM1& m1, bool points);

}  // namespace editing
