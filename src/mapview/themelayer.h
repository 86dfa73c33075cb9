#pragma once
// The map layer of a theme, as a view's map shows it. The map windows and the main window build a
// theme's layer the same way; only where they put it differs.
#include <QString>
#include <cstdint>

#include "platform/map/layers.h"

struct ThemeRecord;

namespace mapview {

// An image theme (ShapeKind 4) gives an image layer of its file; any other theme a vector layer of
// its shapefile as it is now (under shape edit the working copy in the program folder's SPTEMP, also
// of a theme created new, whose FilePath names nothing until its edit ends) drawn in SymColor,
// or in editColor under shape edit, with the style SymStyle; a polygon's outline is drawn in
// OutColor when SymSize is not 0, and a point's or line's size is SymSize. Either layer is named by
// the theme, so that removing the theme's layers by name finds it. A file that cannot be opened
// raises the error of the layer (53 not found, 75 unreadable).
gis::LayerPtr ThemeLayer(const QString& programFolder, const ThemeRecord& theme, int32_t editColor);

}  // namespace mapview
