// The selection layer of either window: the table of the selected rows beside the shapefile that
// Sel_Buf wrote, and the map layer in the highlight colour directly above the theme's layer.
#include <functional>
#include <vector>

#include "core/selfiles.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "mapview/viewclose.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "selection/sellayer.h"
#include "shpwrite/ui/writesite.h"

namespace {

constexpr int16_t PolygonKind = 2;

// DaiRecList := SelList(0 .. SelCount - 1), DaiRecCount := SelCount: the records whose rows the last
// selection table took, kept until the next table copy.
void listSelectedRecords(VELMM1& m1) {
    for (int32_t k = 0; k < m1.SelCount; ++k) m1.DaiRecList(k) = m1.SelList(k);
    m1.DaiRecCount = m1.SelCount;
}

// The theme's selection layer from its shapefile `shp`, in the highlight colour, tagged with the
// flags it shows and riding on the theme's layer: added directly above it, and kept above it; then
// the map is drawn. A theme off the map gets none.
void addSelectionLayer(const shpwrite::WriteSite& site, const ThemeRecord& theme, const QString& shp) {
    AppContext& cx = site.cx;
    gis::Layers& layers = site.map->Layers();
    if (!selection::HighlightWanted(layers, theme, site.names())) return;
    auto layer = std::make_shared<gis::MapLayer>(cx.io);
    layer->setFile(shp);
    layer->setName(theme.SelLayer);
    // What it shows: the highlight is rebuilt once the flags or the theme's layer are others.
    selection::TieHighlight(*layer, *layers.Item(layers.indexOf(theme.ThemeName, site.names())), theme);
    gis::Symbol& s = layer->Symbol();
    s.setColor(static_cast<gis::ColorRef>(cx.m1.GlobalColors(HiliteColorIndex)));
    s.setSize(theme.SymSize);
    if (theme.ShapeKind != PolygonKind) s.setStyle(theme.SymStyle);
    layers.Add(layer);
    site.map->Refresh();
}

// Whether the selection layer's shapefile is there to be drawn.
bool selectionShapefile(AppContext& cx, const QString& base, QString* shp) {
    *shp = cx.io.resolve(base + QStringLiteral(".shp"));
    return cx.io.stat(*shp).kind == vb::Io::Kind::File;
}

// The body of either window's DaiRec3: the old selection layer off the site's map, the table written
// by writeTable at the selection layer's path, then (when anything is selected and its shapefile is
// there) the layer. Failures reach the caller.
void selectionTable(const shpwrite::WriteSite& site, const std::function<void(const QString&)>& writeTable,
                    bool anything) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    const ThemeRecord theme = m1.ThemeTable(m1.CurTheme(site.view) - 1, site.view);
    if (!site.map) vb::raise(vb::err::ObjectRequired);
    site.layerDel(theme.SelLayer);
    vb::doEvents();
    listSelectedRecords(m1);
    const QString base = selection::SelLayerBase(cx.programFolder, theme);
    core::NoteSelLayer(m1, cx.io, cx.programFolder, theme.SelLayer);
    writeTable(base + QStringLiteral(".dbf"));
    vb::doEvents();
    // Nothing selected, or no shapefile written for this selection: no layer, rather than one
    // drawn from an earlier selection's files.
    QString shp;
    if (!anything || !selectionShapefile(cx, base, &shp)) return;
    addSelectionLayer(site, theme, shp);
    vb::doEvents();
}

void tableOfFlags(const shpwrite::WriteSite& site, const QString& path) {
    const VELMM1& m1 = site.cx.m1;
    const QString flags = m1.ThemeTable(m1.CurTheme(site.view) - 1, site.view).SelFlags;
    selectionTable(site, [&](const QString& target) { selection::WriteSelTable(site.cx.io, path, target, flags); },
                   flags.contains(u'1'));
}

void tableOfRows(const shpwrite::WriteSite& site, const QString& path, const std::vector<int32_t>& featureRecords) {
    selectionTable(site, [&](const QString& target) { selection::WriteSelRows(site.cx.io, path, target, featureRecords); },
                   !featureRecords.empty());
}

}  // namespace

// path: the theme's shapefile, whose table is copied. The kind is the theme's ShapeKind + 1 and
// changes nothing here. Failures reach the caller.
void MAPF::DaiRec3(const QString& path, int16_t) { tableOfFlags(shpwrite::mapSite(*this), path); }

// The same for a selection whose features are the records' parts: a row for each feature, by the
// record numbers of the features in the order the buffer holds them.
void MAPF::DaiRec3(const QString& path, int16_t, const std::vector<int32_t>& featureRecords) {
    tableOfRows(shpwrite::mapSite(*this), path, featureRecords);
}

// The highlight as the follow needs it: the selection layer's shapefile, table and layer made from the
// flags alone. It leaves the vertex buffer and the lists of the last table copy alone, and lets no
// events run: a command's guard runs it just before the command works on them.
void MAPF::Highlight_Draw() {
    VELMM1& m1 = cx.m1;
    const int slot = currentSlot();
    // A name that another theme holds too is not this theme's to remove or overwrite.
    selection::UniqueSelLayer(m1, ViewNo, slot, cx.programFolder, cx.io, &Map1->Layers());
    const ThemeRecord theme = m1.ThemeTable(slot, ViewNo);
    // The layer that showed other flags goes; the map is drawn once the new one is there.
    gis::Layers& layers = Map1->Layers();
    for (int i; (i = layers.indexOf(theme.SelLayer)) >= 0;) layers.Remove(i);
    selection::Sel_Shp_Write(m1, ViewNo, cx.programFolder, cx.io);
    const QString base = selection::SelLayerBase(cx.programFolder, theme);
    const QString themeShp = core::themeShapefile(cx.programFolder, theme);
    selection::WriteSelTable(cx.io, themeShp, base + QStringLiteral(".dbf"), theme.SelFlags);
    QString shp;
    if (selectionShapefile(cx, base, &shp)) addSelectionLayer(shpwrite::mapSite(*this), theme, shp);
}

// The main window's copies work on the active view's map, take the old layers off with the main
// window's removal, find the theme's layer without regard to case and end silently on any failure.
void VELMF::DaiRec3(const QString& path, int16_t) {
    vb::trapSilently("DaiRec3", [&] { tableOfFlags(shpwrite::mainSite(*this), path); });
}

void VELMF::DaiRec3(const QString& path, int16_t, const std::vector<int32_t>& featureRecords) {
    vb::trapSilently("DaiRec3", [&] { tableOfRows(shpwrite::mainSite(*this), path, featureRecords); });
}

// The selection as the working copy's table: the rows of SelList copied into SPTEMP beside the
// working copy that the caller has just written from the buffer; no layer. The table is the current
// theme's working copy (the one the shapes went to), not the view's first theme's.
void MAPF::DaiRec2(const QString& path, int16_t) {
    listSelectedRecords(cx.m1);
    DaiRec(path);
}

// As DaiRec2, with the rows of DaiRecList as the caller left it (the representative points, the
// features of a selection): row r once for every entry equal to r.
void MAPF::DaiRec(const QString& path) {
    VELMM1& m1 = cx.m1;
    const ThemeRecord& theme = m1.ThemeTable(currentSlot(), ViewNo);
    if (const QString work = core::WorkCopyName(theme); !mapview::PlainFileName(work))
        vb::raise(vb::err::BadFileNameOrNumber, work);
    const int32_t records = selection::TableRecordCount(cx.io, path);
    std::vector<int32_t> rows;
    for (int32_t k = 0; k < m1.DaiRecCount; ++k) {
        const int32_t r = m1.DaiRecList(k);
        if (r < 1 || r > records) vb::raise(vb::err::SubscriptOutOfRange);  // shapefile and table out of step
        rows.push_back(r);
    }
    const QString target = core::workCopyTable(cx.programFolder, theme);
    selection::WriteSelRows(cx.io, path, target, rows);
}
