// ---- Members of the map window that are not built yet --------------------------------------------
// The selection and its highlight, shape input, the paste, vertex, split and cut
// arms, the height samples, the sketch writers and the geometry operations that the window's
// handlers reach. Each only records its call in MAPF::Pending, where a test (and whoever builds
// it) can see that the dispatch arrived; it does nothing else. A member defined for real leaves
// this block.
#include "mapview/ui/mapf.h"

namespace {

QString pointText(const gis::Point& p) { return QStringLiteral("%1,%2").arg(p.X()).arg(p.Y()); }

}  // namespace

// Selection highlight, readout and flags.
void MAPF::Sel_Draw(gis::Recordset records, int32_t color, bool outline) {
    pending(QStringLiteral("Sel_Draw %1 %2 %3").arg(records ? records->Count() : 0).arg(color).arg(outline));
}
void MAPF::Sel_Mask() { pending(QStringLiteral("Sel_Mask")); }
void MAPF::ALL_Select() { pending(QStringLiteral("ALL_Select")); }

// Sketch layers and the geometry operations run from the command box and the mouse.
void MAPF::Point_Draw2() { pending(QStringLiteral("Point_Draw2")); }
void MAPF::CLEAN_SEC() { pending(QStringLiteral("CLEAN_SEC")); }
void MAPF::Poly_Draw3() { pending(QStringLiteral("Poly_Draw3")); }
void MAPF::BunL1_sec() { pending(QStringLiteral("BunL1_sec")); }
void MAPF::HEN_START() { pending(QStringLiteral("HEN_START")); }
void MAPF::SP_Line() { pending(QStringLiteral("SP_Line")); }
void MAPF::Line_DrawX(int16_t n) { pending(QStringLiteral("Line_DrawX %1").arg(n)); }

// The arms of the press dispatcher.
void MAPF::Select_Arm(int16_t toolMode, int button, int shift, const gis::Point& p) {
    pending(QStringLiteral("Select_Arm %1 %2 %3 %4").arg(toolMode).arg(button).arg(shift).arg(pointText(p)));
}
void MAPF::Height_Sample(const gis::Point& p) { pending(QStringLiteral("Height_Sample ") + pointText(p)); }
void MAPF::Shape_RightButton(int shift) { pending(QStringLiteral("Shape_RightButton %1").arg(shift)); }
void MAPF::Point_Pick(const gis::Point& p) { pending(QStringLiteral("Point_Pick ") + pointText(p)); }
void MAPF::Shape_Input(int16_t editMode, int button, int shift, const gis::Point& p) {
    pending(QStringLiteral("Shape_Input %1 %2 %3 %4").arg(editMode).arg(button).arg(shift).arg(pointText(p)));
}
void MAPF::Area_Pick() { pending(QStringLiteral("Area_Pick")); }
void MAPF::Edit_Arm(int16_t editMode, int button, int shift, const gis::Point& p) {
    pending(QStringLiteral("Edit_Arm %1 %2 %3 %4").arg(editMode).arg(button).arg(shift).arg(pointText(p)));
}

// The hover searches of the mouse-move (1 "LTEMP", 2 "PPTEMP", 3 the top layer) and the end of a
// vertex drag.
void MAPF::Hover_Search(int16_t kind, const gis::Point& p) {
    pending(QStringLiteral("Hover_Search %1 ").arg(kind) + pointText(p));
}
void MAPF::Vertex_DragEnd() { pending(QStringLiteral("Vertex_DragEnd")); }

// The record-list builders of a point, line and polygon theme (built by another helper).
void MAPF::Detl_MakeJyo() { pending(QStringLiteral("Detl_MakeJyo")); }
void MAPF::Detl_Make2Jyo() { pending(QStringLiteral("Detl_Make2Jyo")); }
void MAPF::Detl_Make3Jyo() { pending(QStringLiteral("Detl_Make3Jyo")); }
