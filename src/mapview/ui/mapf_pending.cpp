// ---- Members of the map window that are not built yet --------------------------------------------
// Label placing, the paste, vertex, split and cut arms, the height samples and the geometry
// operations that the window's handlers reach. Each only records its call in MAPF::Pending, where a test (and whoever builds
// it) can see that the dispatch arrived; it does nothing else. A member defined for real leaves
// this block.
#include "mapview/ui/mapf.h"

namespace {

QString pointText(const gis::Point& p) { return QStringLiteral("%1,%2").arg(p.X()).arg(p.Y()); }

}  // namespace

// The geometry operations run from the command box.
void MAPF::CLEAN_SEC() { pending(QStringLiteral("CLEAN_SEC")); }
void MAPF::BunL1_sec() { pending(QStringLiteral("BunL1_sec")); }
void MAPF::SP_Line() { pending(QStringLiteral("SP_Line")); }

// The arms of the press dispatcher.
void MAPF::Height_Sample(const gis::Point& p) { pending(QStringLiteral("Height_Sample ") + pointText(p)); }
void MAPF::Edit_Arm(int16_t editMode, int button, int shift, const gis::Point& p) {
    pending(QStringLiteral("Edit_Arm %1 %2 %3 %4").arg(editMode).arg(button).arg(shift).arg(pointText(p)));
}

// The end of a vertex drag.
void MAPF::Vertex_DragEnd() { pending(QStringLiteral("Vertex_DragEnd")); }

// The memo row dialog of feature editing; until it is there the row's memo stays blank.
shpwrite::MemoValues MAPF::SUBF16_Show(int32_t MemoId) {
    pending(QStringLiteral("SUBF16_Show %1").arg(MemoId));
    return {};
}

