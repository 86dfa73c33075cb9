// ---- Members of the map window that are not built yet --------------------------------------------
// Label placing, the height samples and the geometry
// operations that the window's handlers reach. Each only records its call in MAPF::Pending, where a test (and whoever builds
// it) can see that the dispatch arrived; it does nothing else. A member defined for real leaves
// this block.
#include "mapview/ui/mapf.h"

namespace {

QString pointText(const gis::Point& p) { return QStringLiteral("%1,%2").arg(p.X()).arg(p.Y()); }

}  // namespace

// The geometry operations run from the command box.

// The arms of the press dispatcher.
void MAPF::Height_Sample(const gis::Point& p) { pending(QStringLiteral("Height_Sample ") + pointText(p)); }

