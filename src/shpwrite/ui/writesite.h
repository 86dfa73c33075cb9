#pragma once
// Where a writer of the vertex buffer runs: the window whose copy it is (its converter, how it
// compares names, how it takes layers off the map), the view it writes for and that view's map; and
// the whole rewrite of the current theme's working copy that the edit toolbar, the feature edits
// and the windows' DrawALL members share.
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/appcontext.h"
#include "platform/vb/error.h"
#include "shpwrite/convert.h"

class MAPF;
class VELMF;

namespace gis {
class MapControl;
}

namespace shpwrite {

struct WriteSite {
    AppContext& cx;
    Window window;
    int16_t view;
    gis::MapControl* map;  // null when the view has no window
    std::function<void(const QString&)> layerDel;

    // The main window compares names without regard to case, the map window exactly.
    Qt::CaseSensitivity names() const { return window == Window::Main ? Qt::CaseInsensitive : Qt::CaseSensitive; }
};

// The main window's writers: the active view, its map and VELMF::Layer_Del2 (which also takes the
// current theme's selection layer off).
WriteSite mainSite(VELMF& main);
// A map window's writers: its own view and map and MAPF::Layer_Del2.
WriteSite mapSite(MAPF& map);

// What comes off the map before a conversion of the kind: the main window's point converter takes
// the vertex markers "PPTEMP" off first (layerDel: the window's own removal).
void beforeConversion(Window window, GenKind kind, const std::function<void(const QString&)>& layerDel);

// The rewrite of the current theme's working copy SPTEMP/<core::WorkCopyName> from the vertex buffer:
//   Whole: the table kept in step (the rows of the features in DelList dropped unless !leaveOut,
//     PasteRecCount blank rows added); AfterEdit: the table taken again and brought up to the
//     features (the map window's rewrite after vertex, split and cut edits).
// The theme's old layer goes only once the new files are in place, and the new one, of the working
// copy, is built and put at its place in the view's order by the owner of the themes' layers
// (mapview::ThemeLayers::put), drawn as a theme under edit is; the map
// keeps its extent. A layer that cannot be shown raises, unless reportLayer: then the map is
// refreshed and the user told. Raises, with the old working copy and layer as they were, when the
// files could not be written. m1.WorkCopyKnown is emptied first and notes the new files once they
// are in place.
enum class Rewrite { Whole, AfterEdit };
struct RewriteOptions {
    bool leaveOut = true;
    bool reportLayer = false;
};
void rewriteWorkingCopy(const WriteSite& site, GenKind kind, Rewrite what, const RewriteOptions& options = {});

// Whether the failure of the writer of that name in the window leaves a note in LastErrorText: the
// main window's whole rewrites (Point_DrawALL, Line_DrawALL, POLY_DrawALL) and the polygon rewrite
// after edits (Poly_DrawALL2) do; every other writer ends silently without one.
bool notesFailure(Window window, std::string_view writer);

// A writer's body under its trap: vb::trapNoted for a writer that notes its failure, else
// vb::trapSilently. True when the body ran to its end.
template <class Body>
bool trapWriter(const WriteSite& site, const char* writer, Body&& body) {
    if (notesFailure(site.window, writer)) return vb::trapNoted(writer, site.cx.m1.LastErrorText, body);
    return vb::trapSilently(writer, body);
}

}  // namespace shpwrite
