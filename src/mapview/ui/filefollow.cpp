#include "mapview/ui/filefollow.h"

#include "attributes/ui/subf3.h"
#include "core/appcontext.h"
#include "core/names.h"
#include "core/selflags.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "selection/sellayer.h"

namespace mapview::ui {

namespace {

constexpr int16_t ImageKind = 4;

// Whether the theme's layer shows the shapefile of that base: one of the three files is one file
// with the theme's, whatever path each is reached by.
bool readsFile(AppContext& cx, const ThemeRecord& t, const QString& base) {
    if (t.ThemeName.isEmpty() || t.ShapeKind == ImageKind) return false;
    const QString own = core::File_Base(core::themeShapefile(cx.programFolder, t));
    if (own.isEmpty()) return false;
    for (const char* ext : {".shp", ".dbf", ".shx"})
        if (vb::sameFile(own + QLatin1String(ext), base + QLatin1String(ext), cx.io)) return true;
    return false;
}

// The theme's selection dropped (mapview::dropSelection: its flags, its highlight on its view's map
// and the files of that highlight), and a search result its window still holds for it, and the
// lists when they are its own.
void dropThemeSelection(AppContext& cx, int16_t v, int slot) {
    VELMM1& m1 = cx.m1;
    MAPF* w = MAPF::ofView(m1, v);
    mapview::dropSelection(cx, v, slot, w ? &w->Map1->Layers() : nullptr);
    if (w && m1.CurTheme(v) == slot + 1) w->SelRecs.reset();
    const ThemeRecord& t = m1.ThemeTable(slot, v);
    if (cx.mainWindow && cx.mainWindow->SelListTheme.holds(t)) {
        selection::ListsFromFlags(m1, t.SelFlags);
        m1.SelFirst = 0;
    }
}

// The theme's layer built anew from its files where the map shows it; a file that cannot be read
// leaves the layer that was there and "ERR:" with the reason in the shared status text, as a layer
// that cannot be shown does.
void rebuildLayer(AppContext& cx, int16_t v, int slot) {
    MAPF* w = MAPF::ofView(cx.m1, v);
    if (!w || !ThemeLayers::layerOf(w->Map1->Layers(), cx.m1.ThemeTable(slot, v).ThemeName)) return;
    try {
        ThemeLayers(cx, v, w->Map1->Layers()).put(slot);
    } catch (const vb::Error& e) {
        cx.m1.LastErrorText = QStringLiteral("ERR:") + e.Description();
    }
    w->Map1->Refresh();
}

}  // namespace

void followFile(AppContext& cx, const QString& shpPath, const ThemeRecord* kept) {
    VELMM1& m1 = cx.m1;
    const QString base = core::File_Base(shpPath);
    if (base.isEmpty()) return;
    for (int16_t v = 1; v <= m1.ThemeTable.UBound2(); ++v) {
        for (int slot = 0; slot < m1.ThemeCount(v); ++slot) {
            ThemeRecord& t = m1.ThemeTable(slot, v);
            if (!readsFile(cx, t, base)) continue;
            if (&t != kept) dropThemeSelection(cx, v, slot);
            else core::selFlagsWritten(cx.io, t, core::themeShapefile(cx.programFolder, t));
            rebuildLayer(cx, v, slot);
            ::SUBF3::tableChanged(cx, t);
        }
    }
}

bool followDisk(AppContext& cx, int16_t v, int slot) {
    VELMM1& m1 = cx.m1;
    const MAPF* w = MAPF::ofView(m1, v);
    if (!w || slot < 0 || slot >= m1.ThemeCount(v)) return false;
    const ThemeRecord& t = m1.ThemeTable(slot, v);
    const bool selected = t.SelFlags.contains(u'1');
    const QString shp = core::themeShapefile(cx.programFolder, t);
    if (ThemeLayers(m1, v, w->Map1->Layers()).changedOnDisk(slot)) {
        followFile(cx, shp);
    } else if (!core::selFlagsOnDisk(cx.io, cx.programFolder, t)) {
        // Flags of another version than the files now, read by no layer since (the theme hidden,
        // or off by its scale range).
        dropThemeSelection(cx, v, slot);
    } else {
        return false;
    }
    if (!selected) return false;
    tellSelectionDropped(cx, shp);
    return true;
}

}  // namespace mapview::ui
