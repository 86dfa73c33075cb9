// After each complete draw of the map: the scale readout, the scale ranges of the view's themes, a
// waiting search result and, while the label tool is on, the placed labels.
#include "mapview/ui/mapf.h"

#include <QLabel>

#include "editing/endedit.h"
#include "mapview/scale.h"
#include "mapview/ui/filefollow.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

// The map draws its layers from the bottom up, so the top layer (0) comes last. The window works on
// its own view's themes and coordinate system, whichever view is active: a window uncovered behind
// the active one must not take the active view's themes onto its map.
void MAPF::Map_PostDraw(int index) {
    if (index != 0) return;
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    // Nothing may escape into the map's drawing, which the event loop may have started.
    vb::trapSilently("Map_PostDraw", [&] {
        const std::optional<double> scale =
            mapview::ScaleDenominator(cx, m1.ViewTable(v).CoordSys, Map1->Extent(), Map1->Height());
        if (!scale) return;  // a map without height has no scale
        SIKU->setText(mapview::ScaleText(*scale));
        // The ranges are tested against the readout as shown.
        const double readout = vb::Val(SIKU->text());
        const int16_t count = m1.ThemeCount(v);
        // The layer procedures are handed the slot: the current theme stays as the user chose it.
        // Their redraws are held until this draw is done, and the map draws again only when its
        // layers changed. A layer put back leaves the extent that the readout was taken from: on a
        // map that it found empty, its own extent could lie outside its range again. The other
        // layers of the files read follow them once every theme is in or out, and the saves found
        // beside their files are told in one box.
        const editing::TellTogether together(cx);
        mapview::ui::followReadsTogether(cx, [&] {
            for (int i = 0; i < count; ++i) {
                switch (mapview::ScaleRangeAction(m1.ThemeTable(i, v), readout)) {
                case mapview::RangeAction::Show: LayDraw(i); break;
                case mapview::RangeAction::Hide: LayReDraw(i); break;
                case mapview::RangeAction::Leave: break;
                }
            }
        });
        // The result leaves SelRecs before it is drawn, so that one that fails to draw is not
        // appended again at every later redraw.
        if (SelRecs) {
            gis::Recordset waiting = std::move(SelRecs);
            SelRecs.reset();
            Sel_Draw(waiting, 0xFFFF, false);
        }
        if (m1.MapToolMode(v) == 19) Labels_Draw();
    });
}
