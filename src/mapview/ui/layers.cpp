// Loading and removing the layers of the view's themes on the window's map. A theme's layer is
// named by its ThemeName, a selection layer by its SelLayer; every removal by name removes all the
// layers of that name. The window compares names with exact case.
#include "mapview/ui/mapf.h"

#include "core/selfiles.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/endedit.h"
#include "mapview/themelayer.h"
#include "platform/vb/error.h"
#include "themes/ui/themeui.h"

namespace {

int removeLayersNamed(MAPF& w, const QString& name, Qt::CaseSensitivity cs) {
    return mapview::ThemeLayers(w.cx.m1, w.ViewNo, w.Map1->Layers()).remove(name, cs);
}

}  // namespace

int16_t MAPF::currentSlot() const { return static_cast<int16_t>(cx.m1.CurTheme(ViewNo) - 1); }

void MAPF::LayDraw() {
    int slot = -1;
    if (vb::trapSilently("LayDraw", [&] { slot = currentSlot(); })) LayDraw(slot);
}

// Adds the theme's layer unless the map holds a layer of its name, at its place in the view's order
// and with its classes and labels (mapview::ThemeLayers::put). During a shape edit the file is the
// working copy. A failure once the layer is being made redraws the map and leaves "ERR:" and the
// error's message in the shared status text.
void MAPF::LayDraw(int slot, gis::Layers::ExtentRule rule) {
    VELMM1& m1 = cx.m1;
    const ThemeRecord* theme = nullptr;
    if (!vb::trapSilently("LayDraw", [&] { theme = &m1.ThemeTable(slot, ViewNo); })) return;
    if (Map1->Layers().indexOf(theme->ThemeName) >= 0) return;
    try {
        // A save of the theme's files that a crash cut off is settled before they are read, or told
        // while it waits; files another run is saving now are not read (told).
        if (editing::recoverPending(cx, core::themeShapefile(cx.programFolder, *theme)).saving) {
            Map1->Refresh();
            return;
        }
        mapview::ThemeLayers(cx, ViewNo, Map1->Layers()).put(slot, {}, rule);
        themes::ui::markShown(cx, ViewNo, slot);
        Map1->Refresh();
    } catch (const vb::Error& e) {
        Map1->Refresh();
        m1.LastErrorText = QStringLiteral("ERR:") + e.Description();
    }
}

void MAPF::Zokusei_Index() {
    vb::trapSilently("Zokusei_Index", [&] {
        VELMM1& m1 = cx.m1;
        m1.ThemeLayerNo = 0;
        const int i = Map1->Layers().indexOf(m1.ThemeTable(currentSlot(), ViewNo).ThemeName);
        if (i >= 0) m1.ThemeLayerNo = static_cast<int16_t>(i);
    });
}

void MAPF::LayReDraw() {
    int slot = -1;
    if (vb::trapSilently("LayReDraw", [&] { slot = currentSlot(); })) LayReDraw(slot);
}

// Takes the theme's layer, and its selection layer when it has a selection, off the map; the theme
// stays shown. The map is redrawn whether or not anything went.
void MAPF::LayReDraw(int slot) {
    vb::trapSilently("LayReDraw", [&] {
        const ThemeRecord& theme = cx.m1.ThemeTable(slot, ViewNo);
        removeLayersNamed(*this, theme.ThemeName, Qt::CaseSensitive);
        if (!theme.SelFlags.isEmpty()) removeLayersNamed(*this, theme.SelLayer, Qt::CaseSensitive);
        Map1->Refresh();
    });
}

// The theme's selection layer stays. The main window's legend list goes once the procedure is over
// when the layer of the theme it lists is not back in its classes (VELMF::Legend_Follow).
void MAPF::Layer_Del2(const QString& name) {
    vb::trapSilently("Layer_Del2", [&] {
        if (removeLayersNamed(*this, name, Qt::CaseSensitive) > 0) Map1->Refresh();
    });
}

void MAPF::LayReDraw2() {
    vb::trapSilently("LayReDraw2", [&] { dropSelection(Qt::CaseSensitive); });
}

void MAPF::dropSelection(Qt::CaseSensitivity cs) {
    ThemeRecord& theme = cx.m1.ThemeTable(currentSlot(), ViewNo);
    theme.SelFlags.clear();
    removeLayersNamed(*this, theme.SelLayer, cs);
    // A search result still waiting would be drawn by this redraw and bring the selection back.
    SelRecs.reset();
    Map1->Refresh();
    // The generate text of the selection layer stays.
    core::DeleteSelLayerFiles(cx.m1, cx.io, cx.programFolder, theme.SelLayer);
}
