// The selection layer of either window: the table of the selected rows beside the shapefile that
// Sel_Buf wrote, and the map layer in the highlight colour directly above the theme's layer.
#include <functional>
#include <vector>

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

// The body of either window's DaiRec3: the old selection layer off the site's map, the table written
// by writeTable at the selection layer's path, then (when anything is selected and its shapefile is
// there) the layer in the highlight colour directly above the theme's layer, so that it is drawn
// right after it; a theme not on the map leaves it at the top. Failures reach the caller.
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
    writeTable(base + QStringLiteral(".dbf"));
    vb::doEvents();
    // Nothing selected, or no shapefile written for this selection: no layer, rather than one
    // drawn from an earlier selection's files.
    const QString shp = cx.io.resolve(base + QStringLiteral(".shp"));
    if (!anything || cx.io.stat(shp).kind != vb::Io::Kind::File) return;
    auto layer = std::make_shared<gis::MapLayer>(cx.io);
    layer->setFile(shp);
    layer->setName(theme.SelLayer);
    // The flags it shows: the highlight is rebuilt once they are no longer the theme's.
    layer->setTag(theme.SelFlags);
    gis::Symbol& s = layer->Symbol();
    s.setColor(static_cast<gis::ColorRef>(m1.GlobalColors(HiliteColorIndex)));
    s.setSize(theme.SymSize);
    if (theme.ShapeKind != PolygonKind) s.setStyle(theme.SymStyle);
    gis::Layers& layers = site.map->Layers();
    layers.Add(layer);
    const int k = layers.indexOf(theme.ThemeName, site.names());
    if (k < 0) return;
    layers.MoveTo(0, k - 1);
    site.map->Refresh();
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
    if (!mapview::PlainFileName(theme.WorkName)) vb::raise(vb::err::BadFileNameOrNumber, theme.WorkName);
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
