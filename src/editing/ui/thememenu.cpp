// The theme menu "テーマ(&T)": the end of a shape edit (save back, discard, or save under a new
// name), the selection as a shapefile, the forwards to the theme and map toolbars, and the copy and
// paste of the features in the vertex buffer. Every item works on the active view's current theme.
#include <QTabBar>

#include "core/names.h"
#include "core/shprec.h"
#include "core/ui/velmf.h"
#include "editing/thememenu.h"
#include "editing/ui/endedit_ui.h"
#include "editing/workcopy.h"
#include "mapview/ui/mapf.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "themes/themetable.h"

namespace {

// The focus back on the view tabs, with what their focus handler does.
void focusTabs(VELMF& w) {
    w.SSTab1->setFocus();
    w.Tabs_Focus();
}

gis::MapControl* mapOf(VELMM1& m1, int16_t v) {
    MAPF* window = m1.ViewWindows(v - 1);
    return window ? window->Map1 : nullptr;
}

}  // namespace

void VELMF::Mnu_Theme(int16_t index) {
    VELMM1& m1 = cx.m1;
    m1.ReadErr = 0;
    const bool ran = vb::trapSilently("Mnu_Theme", [&] {
        const int16_t v = ActiveView();
        const int16_t cur = v >= 1 ? m1.CurTheme(v) : 0;
        if (cur < 1) {
            if (index == 9 || index == 10) unsetCursor();
            return;
        }
        const int slot = cur - 1;
        auto theme = [&]() -> ThemeRecord& { return m1.ThemeTable(slot, v); };
        switch (index) {
        case 0: {
            // The menu item is enabled only under shape edit; a call that reaches it otherwise would
            // copy whatever SPTEMP holds over the theme's files.
            if (theme().EditState != 1) return;
            if (editing::EndsWithoutQuestion(theme(), cx.io)) {
                // A theme created new: its working copy goes to its chosen path unasked.
                if (editing::endBySaving(*this, theme())) focusTabs(*this);
                return;
            }
            const int answer = cx.dialogs->MsgBox(
                QStringLiteral("編集内容を上書き保存しますか。:") + theme().ThemeName + QStringLiteral(".shp?"),
                ::ui::vbYesNoCancel + ::ui::vbQuestion + ::ui::vbDefaultButton2, QStringLiteral("編集の終了"));
            if (answer == ::ui::vbYes) {
                // A click queued meanwhile finds the theme out of edit already; one that picked another
                // view or theme, or moved this one in its list, does not make the save another's.
                const core::ThemeHold edited(m1, v, slot);
                theme().EditState = 0;
                vb::doEvents();
                if (!editing::makeCurrent(*this, edited)) return;
                ThemeRecord& t = *edited.record(m1);
                if (editing::endBySaving(*this, t)) focusTabs(*this);
            } else if (answer == ::ui::vbNo) {
                gis::MapControl* map = mapOf(m1, v);
                // The map is drawn once, with the theme shown again from its own file.
                const gis::MapControl::DrawsHeld oneDraw(map);
                if (map) map->setExtent(map->Extent());
                theme().EditState = 0;
                focusTabs(*this);
                // Hidden under the name its layer bears, shown again from its own file.
                editing::reshowTheme(*this, [&] {
                    themes::backOnOwnFile(m1, v, slot);
                    // The selection numbered the working copy's records, which the theme's own
                    // file does not hold in that order: it goes with the edit.
                    theme().SelFlags.clear();
                    return true;
                });
                editing::endEditTools(*this);
            }
            return;
        }
        case 1:
            if (theme().EditState != 1) return;
            theme().EditState = 0;
            if (!HENEND2()) {
                // Cancelled, declined or failed: nothing was saved, so the edit goes on.
                editing::editGoesOn(*this, theme());
                return;
            }
            m1.MapEditMode(v) = 0;
            editing::endEditTools(*this);
            return;
        case 2:
            // The selection as the map highlights it.
            if (Selection_OnScreen(false)) CRT_SHP();
            return;
        case 3: ThemeTool_Click(5); return;
        case 4: ThemeTool_Click(8); return;
        case 5: ThemeTool_Click(10); return;
        case 6: ThemeTool_Click(7); return;
        case 7: MapTool_Click(7); return;
        case 9:
            if (Selection_OnScreen(false)) core::Buf_Copy(m1, v);
            return;
        case 10: {
            if (!editing::CanPasteFeatures(m1, v) || editing::refusesShapeEdit(cx, theme())) return;
            MAPF* window = m1.ViewWindows(v - 1);
            if (!window) return;
            // After a selection the buffer holds the selected features only (of this theme or of
            // another); the rewrite below writes the whole working copy from it, so every feature of
            // the theme is loaded again first, as the edit toolbar loads them.
            if (!loadWholeTheme(*window, slot)) return;
            const int16_t kind = theme().ShapeKind;
            editing::PasteFeatures(m1, kind);
            // The working copy rewritten by the writer of the theme's kind.
            if (kind == 0) window->Point_Draw3();
            else if (kind == 1) window->Line_Draw3();
            else window->Text1.setText(QStringLiteral("DRAW3"));
            return;
        }
        default: return;
        }
    });
    if (!ran) unsetCursor();
}
