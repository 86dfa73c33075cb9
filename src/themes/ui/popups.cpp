// The theme tree's popup menus: POP1 on a hidden theme, POP2 on a shown one.
#include <QFrame>

#include "core/selfiles.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "themes/themetable.h"
#include "themes/ui/themeui.h"

using namespace themes::ui;

namespace {

// Renames the current theme, its layer with it. An empty name or one another theme of the view
// carries is refused: the map and the tree find a theme by its name, and "" marks a free slot. So is
// a name the program keeps for its own layers, which it removes from the map by name.
void renameCurrent(VELMF& main, int16_t v) {
    ThemeRecord* t = currentTheme(main, v);
    if (!t) return;
    const QString name = main.cx.dialogs->inputBox(
        {QStringLiteral("テーマ名称を入力"), QStringLiteral("Velms Pro Ver2.00"), t->ThemeName});
    if (name.isEmpty() || name == t->ThemeName) return;
    if (const QString why = core::ReservedThemeName(main.cx.m1, name); !why.isEmpty()) {
        main.cx.dialogs->MsgBox(why, ::ui::vbOKOnly | ::ui::vbExclamation);
        return;
    }
    const int16_t other = themes::findTheme(main.cx.m1, v, name);
    if (other >= 0 && other != main.cx.m1.CurTheme(v) - 1) {
        main.cx.dialogs->MsgBox(QStringLiteral("テーマ名「%1」は既に使われています").arg(name),
                                ::ui::vbOKOnly | ::ui::vbExclamation);
        return;
    }
    if (t->Shown == 1)
        if (auto layers = themeLayers(main, v)) layers->rename(t->ThemeName, name);
    t->ThemeName = name;
    main.LayLstDraw();
    main.cx.m1.ThemeAddQueue.Mode = 0;
    main.ViewP->setVisible(false);
    main.ThemeP->setVisible(true);
    main.ThemePChg(name);
}

}  // namespace

void VELMF::ThemePop_Hidden(int16_t item) {
    vb::trapSilently("ThemePop_Hidden", [&] {
        const int16_t v = ActiveView();
        ThemeRecord* t = currentTheme(*this, v);
        if (!t) return;
        switch (item) {
        case 1:
            if (t->Shown != 0) return;
            // LayDraw marks the theme shown once its layer is on the map; a theme that the user
            // puts onto an empty map shows its whole extent.
            LayDraw(gis::Layers::BringsExtent);
            LayLstDraw();
            break;
        case 2:
            if (deleteCurrentTheme(*this, v, false)) afterListChange(*this);
            break;
        case 3: renameCurrent(*this, v); break;
        default: break;
        }
    });
}

void VELMF::ThemePop_Shown(int16_t item) {
    vb::trapSilently("ThemePop_Shown", [&] {
        const int16_t v = ActiveView();
        ThemeRecord* t = currentTheme(*this, v);
        if (!t) return;
        switch (item) {
        case 1: {
            if (t->Shown != 1) return;
            t->Shown = 0;
            const QString name = t->ThemeName;
            Layer_Del2(t->SelLayer);
            Layer_Del2(name);
            LayLstDraw();
            break;
        }
        case 2:
            if (deleteCurrentTheme(*this, v, true)) afterListChange(*this);
            break;
        case 3: renameCurrent(*this, v); break;
        case 4:
            if (Picture6->isVisible()) {
                Picture6->setVisible(false);
            } else {
                Picture6->setVisible(true);
                Class_DSP(static_cast<int16_t>(cx.m1.CurTheme(v) - 1), v);
            }
            break;
        default: break;
        }
    });
}
