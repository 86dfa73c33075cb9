// The map toolbar CMBTN2 of the main window: the tools of the active view (four selection shapes,
// zoom box in and out, pan), clearing the selection, zoom steps, the full extent, the current
// theme's extent and the extent of the selected features. Also the main window's LayReDraw2, the
// toolbar's way of dropping the selection.
#include "core/ui/velmf.h"
#include "mapview/maptoolbar.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "selection/selextent.h"

namespace {

// The map window of view v; a view without one fails like a missing object.
MAPF& viewWindow(VELMM1& m1, int16_t v) {
    MAPF* w = m1.ViewWindows(v - 1);
    if (!w) vb::raise(vb::err::ObjectRequired);
    return *w;
}

void scaleExtent(gis::MapControl& map, double ratio) {
    gis::Rectangle e = map.Extent();
    e.ScaleRectangle(ratio);
    map.setExtent(e);
}

}  // namespace

// Buttons 0 to 6 toggle the view's tool: the button of the tool the view holds releases it, any
// other chooses its tool. The view's mode decides, not the button's look: the looks and the map's
// pointer show the view's modes and follow them once the click is over (Toolbars_Follow). Every
// failure ends the click silently.
void VELMF::MapTool_Click(int16_t index) {
    VELMM1& m1 = cx.m1;
    vb::trapSilently("MapTool_Click", [&] {
        if (index >= 0 && index <= 6) {
            const int16_t v = ActiveView();
            if (v < 1) return;
            const int16_t mode = mapview::toolModeOf(index);
            if (m1.MapToolMode(v) == mode) {
                m1.MapToolMode(v) = 0;  // the edit mode stays; the pointer follows
                return;
            }
            // A cursor file that cannot be read leaves the view's tool as it was.
            viewWindow(m1, v).showToolPointer(mode);
            m1.MapToolMode(v) = mode;
            if (index <= 3) m1.MapEditMode(v) = 0;  // ends any shape input on the view
            // A point move waiting for its target would take the next press before the tool.
            PointPick_End();
            return;
        }
        switch (index) {
        case 7: {
            // The hourglass, and the arrow again however the clearing ends.
            setCursor(Qt::WaitCursor);
            struct Arrow {
                VELMF* f;
                ~Arrow() { f->setCursor(Qt::ArrowCursor); }
            } arrow{this};
            LayReDraw2();
            vb::doEvents();
            m1.SelList.fill(0);
            m1.SelCount = 0;
            MAPF& w = viewWindow(m1, ActiveView());
            w.Text1.setText(QStringLiteral("SELDEL"));
            w.Text1.setText(QString());
            break;
        }
        case 8: scaleExtent(*viewWindow(m1, ActiveView()).Map1, 0.5); break;
        case 9: scaleExtent(*viewWindow(m1, ActiveView()).Map1, 1.5); break;
        case 10: {
            gis::MapControl& map = *viewWindow(m1, ActiveView()).Map1;
            map.setExtent(map.FullExtent());
            break;
        }
        case 11: {
            const int16_t v = ActiveView();
            if (m1.CurTheme(v) == 0) return;
            gis::MapControl& map = *viewWindow(m1, v).Map1;
            const QString& name = m1.ThemeTable(m1.CurTheme(v) - 1, v).ThemeName;
            const int i = map.Layers().indexOf(name, Qt::CaseInsensitive);
            if (i >= 0) map.setExtent(map.Layers().Item(i)->Extent());
            // Also when the theme has no layer on the map (hidden, or off by its scale range).
            scaleExtent(map, 1.05);
            break;
        }
        case 12: {
            const int16_t v = ActiveView();
            // Records of a file changed on disk are no longer those selected.
            if (mapview::ui::followDisk(cx, v, m1.CurTheme(v) - 1)) return;
            // Nothing selected: the map stays as it is.
            if (!selection::HasSelection(m1, v)) return;
            gis::MapControl& map = *viewWindow(m1, v).Map1;
            gis::Rectangle r = map.Extent();
            const selection::Bounds b = selection::Sel_Extent(m1, v, cx.programFolder, cx.io);
            // Flags whose records the file does not hold leave the bounds inverted: nothing to show.
            if (b.minX > b.maxX || b.minY > b.maxY) return;
            if (b.minX == b.maxX && b.minY == b.maxY) {
                // One point has no size to fit: the map centres on it at its present scale.
                const double halfW = r.Width() / 2, halfH = r.Height() / 2;
                map.setExtent({b.minX - halfW, b.minY - halfH, b.minX + halfW, b.minY + halfH});
                break;
            }
            r.setTop(b.maxY);
            r.setBottom(b.minY);
            r.setLeft(b.minX);
            r.setRight(b.maxX);
            r.ScaleRectangle(1.1);
            map.setExtent(r);
            break;
        }
        case 13: {
            const int16_t v = ActiveView();
            if (m1.CurTheme(v) == 0) return;
            // Every record of the file as it is now.
            mapview::ui::followDisk(cx, v, m1.CurTheme(v) - 1);
            Layer_Del2(m1.ThemeTable(m1.CurTheme(v) - 1, v).SelLayer);
            MAPF& w = viewWindow(m1, v);
            const gis::Rectangle r = w.Map1->Extent();
            w.Text1.setText(QString());
            w.Text1.setText(QStringLiteral("ALLSEL"));
            w.Map1->setExtent(r);  // redrawn at the same extent
            break;
        }
        default: break;
        }
    });
}

// Drops the current theme's selection on the active view's map (layer names compared without
// regard to case) and tells the window, which forgets its waiting search result and redraws.
// Without an active view the failure reaches the caller.
void VELMF::LayReDraw2() {
    MAPF& w = viewWindow(cx.m1, ActiveView());
    vb::trapSilently("LayReDraw2", [&] {
        w.dropSelection(Qt::CaseInsensitive);
        w.Text1.setText(QStringLiteral("NoSEL"));
    });
}
