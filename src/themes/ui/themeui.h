#pragma once
// What the main window's theme members share: the active view's window, map and current theme.
#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "mapview/themelayer.h"

class MAPF;
struct AppContext;
namespace themes {
struct Insertion;
}
class VELMF;
struct ThemeRecord;
namespace gis {
class MapControl;
}  // namespace gis

namespace themes::ui {

// The map window of view v and its map; null when the view has no window.
MAPF* viewWindow(VELMF& main, int16_t v);
gis::MapControl* viewMap(VELMF& main, int16_t v);
// The record of the view's current theme; null without one.
ThemeRecord* currentTheme(VELMF& main, int16_t v);
// The owner of the layers of view v's themes on the view's map; none when the view has no window.
std::optional<mapview::ThemeLayers> themeLayers(VELMF& main, int16_t v);

// The theme of slot `slot` of view v has its layer on the view's map: it is shown, in its record and
// in the main window's tree. A theme already shown is left as it is. Every step that puts a theme's
// layer on the map (showing it, and each rewrite of its working copy during an edit) marks it so,
// so that the tree, Shown and the map never disagree. The layer is read from the theme's files as
// they are now, after whatever wrote them (an edit's rewrite, the end of an edit, a save as, a table
// edit's save): the attribute windows open on the theme follow its table as well (SUBF3::tableChanged).
void markShown(AppContext& cx, int16_t v, int slot);

// Tells the user of a refused insertion (when it has a message) and of a file added damaged.
void reportInsertion(VELMF& main, const themes::Insertion& r);
// Deletes the view's current theme (its layer, and with dropSelection its selection layer, off the
// map); a theme under edit only when the user agrees. False when nothing was deleted.
bool deleteCurrentTheme(VELMF& main, int16_t v, bool dropSelection);
// After the list changed: the tree rebuilt, the queue idle, the view sheet shown and filled.
void afterListChange(VELMF& main);

}  // namespace themes::ui
