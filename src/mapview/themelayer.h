#pragma once
// The map layer of a theme, as a view's map shows it. The map windows and the main window build a
// theme's layer the same way; only where they put it differs.
#include <QString>
#include <cstdint>

#include "platform/map/layers.h"

struct ThemeRecord;
struct VELMM1;

namespace mapview {

// An image theme (ShapeKind 4) gives an image layer of its file; any other theme a vector layer of
// its shapefile as it is now (under shape edit the working copy in the program folder's SPTEMP, also
// of a theme created new, whose FilePath names nothing until its edit ends) drawn in SymColor,
// or in editColor under shape edit, with the style SymStyle; a polygon's outline is drawn in
// OutColor when SymSize is not 0, and a point's or line's size is SymSize. Either layer is named by
// the theme, so that removing the theme's layers by name finds it. A file that cannot be opened
// raises the error of the layer (53 not found, 75 unreadable).
gis::LayerPtr ThemeLayer(const QString& programFolder, const ThemeRecord& theme, int32_t editColor);

// Every theme's layer comes onto a map here, whatever brings it (a theme shown, all themes shown,
// the scale range, a project opened, a rewrite of the working copy, a split), so that the map's
// order is the order of the view's list: the layer of the theme in slot `slot` of view v goes
// directly under the layer of the nearest theme above it (a lower slot) that is on the map, with
// that layer's highlight above both, or on top when no theme above is on the map. Themes above
// whose layers are off the map (hidden, out of their scale range) take no place. A theme graded in
// this run is drawn in its classes (themes::Grad_Restore). The map keeps its extent unless `rule`
// says the layer brings it (a theme the user puts onto an empty map).
void PutThemeLayer(const VELMM1& m1, int16_t v, int slot, gis::Layers& layers, const gis::LayerPtr& layer,
                   gis::Layers::ExtentRule rule = gis::Layers::KeepsExtent);

}  // namespace mapview
