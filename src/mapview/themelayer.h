#pragma once
// The owner of the layers of a view's themes on the view's map. Whatever brings a theme's layer onto
// the map (a theme shown, all themes shown, the scale range, a project opened, the attribute
// window's rebuild, a shape digitised, a rewrite of the working copy, a split, a cut or a paste)
// builds it and puts it here; the tree's reorder orders the map here; a theme hidden or deleted
// leaves it here; a change of the record that the map shows at once (the theme sheet, the display
// style, the gradation, the labels) restyles it here. So every layer of a theme looks as its record
// says (its symbol, its classes, its labels) and lies where the view's list puts it, whoever made it:
// no caller chooses how it looks. And so the one reader of a theme's layer is here: every layer of a
// theme is read from its files by build, which drops a selection numbered on another version of them.
#include <QString>
#include <cstdint>

#include "platform/map/layers.h"

struct AppContext;
struct ThemeRecord;
struct VELMM1;
namespace gis {
class MapLayer;
}

namespace mapview {

class ThemeLayers {
public:
    // The layers of view v's themes on `layers`, built from the context's files.
    ThemeLayers(AppContext& cx, int16_t v, gis::Layers& layers);
    // The same for ordering, finding and removing only: it builds and restyles no layer (put and
    // restyle raise ObjectRequired, 424).
    ThemeLayers(const VELMM1& m1, int16_t v, gis::Layers& layers);

    // The layer of the theme in slot `slot`, named by the theme: an image theme (ShapeKind 4) gives an
    // image layer of its file; any other theme a vector layer of its shapefile drawn as its record
    // says (see restyle). `file` is the file shown; empty for the theme's file as it is now
    // (core::themeShapefile: under shape edit its working copy). A file that cannot be opened raises
    // the error of the layer (53 not found, 75 unreadable). A selection of the theme whose flags
    // number another version of the theme's files than the one the layer read (another program
    // wrote them since it was made, core::selFlagsNumber) is dropped (dropSelection) and the user
    // told (tellSelectionDropped), whichever procedure reads the layer: the theme shown, all themes
    // shown, its scale range, a project opened, a rebuild. Every other layer and selection of those
    // files, in every view, follows what was read (AppContext::themeFilesRead), and the user is told
    // once of all the selections that went.
    gis::LayerPtr build(int slot, const QString& file = {});

    // The theme's layer built anew and put at its place: any layer of the theme's name leaves the
    // map first; the new one goes directly under the layer of the nearest theme above (a lower slot)
    // that is shown and on the map, with that layer's highlight above both, or on top when no theme
    // above is there. Themes above whose layers are off the map (hidden, out of their scale range)
    // take no place. The map keeps its extent unless `rule` says the layer brings it (a theme the
    // user puts onto an empty map). Returns the layer put.
    gis::LayerPtr put(int slot, const QString& file = {}, gis::Layers::ExtentRule rule = gis::Layers::KeepsExtent);

    // The layers of the shown themes in the order of the view's list, by the rule of put: the first
    // shown theme's layer on top, each next one directly under the one before, each with its
    // highlight directly above it. Every other layer ends below them.
    void order();

    // Every layer of that name leaves the map (a theme's layer, its selection layer); returns how
    // many went.
    int remove(const QString& name, Qt::CaseSensitivity cs);
    // The theme's layer (layerOf) leaves the map; false when it is not there.
    bool removeTheme(const QString& themeName);

    // The layer of the theme of that name on the map (compared without regard to case, as theme
    // names are unique that way), null when it is not there.
    gis::LayerPtr layerOf(const QString& themeName) const { return layerOf(layers_, themeName); }
    static gis::LayerPtr layerOf(const gis::Layers& layers, const QString& themeName);
    // The theme's layer takes the theme's new name; false when it is not on the map.
    bool rename(const QString& themeName, const QString& newName);

    // The theme's layer on the map drawn as its record now says, the one step every layer of a theme
    // takes, whoever built it or changed the record: its symbol (SymColor, SymStyle; a polygon's
    // outline in OutColor when SymSize is not 0, a point's or line's size SymSize), in EditColor
    // instead while the layer shows the theme's working copy (the theme is under shape edit, or
    // going onto it); its classes while its gradation is on and its classes can be had
    // (themes::Grad_Restore); its labels while it has a label field. False when the theme has no
    // vector layer on the map: nothing changed.
    bool restyle(int slot);

    // Whether the files that the theme's layer on the map read have changed on disk since
    // (gis::MapLayer::filesChanged): its records are no longer the file's. False when the theme has
    // no vector layer on the map.
    bool changedOnDisk(int slot) const;

private:
    void dress(int slot, gis::MapLayer& layer);
    gis::MapLayer* vectorOf(int slot) const;
    // Moves the theme's layer to its place (see put), its highlight with it.
    void place(int slot, const gis::Layer& layer);

    const VELMM1& m1_;
    const int16_t v_;
    gis::Layers& layers_;
    AppContext* cx_ = nullptr;
};

// The selection of the theme in slot `slot` of view v dropped: its flags, its highlight on `layers`
// (its view's map; none without a map) and the files of that highlight.
void dropSelection(AppContext& cx, int16_t v, int slot, gis::Layers* layers);

// The user told, once for the selection that went, that the shapefile was written anew by another
// program, read again, and the selection dropped (changedOnDiskText).
void tellSelectionDropped(AppContext& cx, const QString& shpPath);
QString changedOnDiskText(const QString& shpPath);

}  // namespace mapview
