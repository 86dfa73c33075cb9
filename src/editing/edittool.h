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

// Whether an add button of the edit toolbar of that kind (its Tag; "" when none is shown) leaves
// the view in `editMode`: the view's input lasts only while that button is on the screen.
bool inputShownBy(const QString& toolbarTag, int16_t editMode);

// The ShapeKind of the themes an add or move command works on (0 point, 1 line, 2 polygon); -1 for
// the delete, which works on every kind, and for None.
int16_t themeKindOf(EditCommand command);

// The refusal of a command that the toolbar's kind gives for a theme of another kind ("" when the
// theme's kind is the command's): the toolbar is built for the theme that was current when it was
// turned on.
QString kindRefusal(EditCommand command, int16_t shapeKind);

// The number of features the buffer's data holds (up to VertexCount): for points every entry, for
// lines and polygons the FeatureMarks plus the last feature.
int64_t bufferFeatures(const VELMM1& m1, bool points);

// The same while shapes are digitised, when the buffer ends with the FeatureMark of the last shape:
// part marks after it are Ctrl + right presses of polygon input, which open no feature until the
// next shape follows them.
int64_t inputFeatures(const VELMM1& m1, bool points);

}  // namespace editing
