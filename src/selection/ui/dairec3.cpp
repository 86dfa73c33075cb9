// The selection layer of the map window: the table of the selected rows beside the shapefile that
// Sel_Buf wrote, and the map layer in the highlight colour directly above the theme's layer.
#include <functional>
#include <vector>

#include "mapview/ui/mapf.h"
#include "mapview/viewclose.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "selection/sellayer.h"

namespace {
constexpr int16_t PolygonKind = 2;
}  // namespace

// path: the theme's shapefile, whose table is copied. The kind is the theme's ShapeKind + 1 and
// changes nothing here. Failures reach the caller.
void MAPF::DaiRec3(const QString& path, int16_t) {
    const QString flags = cx.m1.ThemeTable(currentSlot(), ViewNo).SelFlags;
    selectionTable(path, [&](const QString& target) { selection::WriteSelTable(cx.io, path, target, flags); },
                   flags.contains(u'1'));
}

// The same for a selection whose features are the records' parts: a row for each feature, by the
// record numbers of the features in the order the buffer holds them.
void MAPF::DaiRec3(const QString& path, int16_t, const std::vector<int32_t>& featureRecords) {
    selectionTable(path, [&](const QString& target) { selection::WriteSelRows(cx.io, path, target, featureRecords); },
                   !featureRecords.empty());
}

void MAPF::selectionTable(const QString& path, const std::function<void(const QString&)>& writeTable, bool anything) {
    VELMM1& m1 = cx.m1;
    const ThemeRecord& theme = m1.ThemeTable(currentSlot(), ViewNo);
    Layer_Del2(theme.SelLayer);
    vb::doEvents();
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
    gis::Symbol& s = layer->Symbol();
    s.setColor(static_cast<gis::ColorRef>(m1.GlobalColors(HiliteColorIndex)));
    s.setSize(theme.SymSize);
    if (theme.ShapeKind != PolygonKind) s.setStyle(theme.SymStyle);
    gis::Layers& layers = Map1->Layers();
    layers.Add(layer);
    // Directly above the theme's layer, so that it is drawn right after it; a theme not on the map
    // leaves it at the top.
    const int k = layers.indexOf(theme.ThemeName);
    if (k < 0) return;
    layers.MoveTo(0, k - 1);
    Map1->Refresh();
    vb::doEvents();
}

// The selection as the working copy's table: the rows of SelList copied into SPTEMP beside the
// working copy that the caller has just written from the buffer; no layer. The table is the current
// theme's working copy (the one the shapes went to), not the view's first theme's.
void MAPF::DaiRec2(const QString& path, int16_t) {
    VELMM1& m1 = cx.m1;
    for (int32_t k = 0; k < m1.SelCount; ++k) m1.DaiRecList(k) = m1.SelList(k);
    m1.DaiRecCount = m1.SelCount;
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
    const QString target = vb::joinPath(cx.path(QStringLiteral("SPTEMP")), theme.WorkName + QStringLiteral(".dbf"));
    selection::WriteSelRows(cx.io, path, target, rows);
}
