// The theme layers of the active view's map, as the main window handles them: a theme is always
// drawn in its own view's map window, whichever child window is active (an attribute window, or
// the map window of another view, may be).
#include <QFont>
#include <QFrame>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "mapview/themelayer.h"
#include "mapview/ui/filefollow.h"
#include "platform/map/maplayer.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "themes/gradation.h"
#include "themes/ui/themeui.h"

namespace themes::ui {

MAPF* viewWindow(VELMF& main, int16_t v) { return MAPF::ofView(main.cx.m1, v); }

gis::MapControl* viewMap(VELMF& main, int16_t v) {
    MAPF* w = viewWindow(main, v);
    return w ? w->Map1 : nullptr;
}

ThemeRecord* currentTheme(VELMF& main, int16_t v) {
    VELMM1& m1 = main.cx.m1;
    if (v < 1) return nullptr;
    const int16_t c = m1.CurTheme(v);
    if (c < 1 || c > m1.ThemeCount(v)) return nullptr;
    return &m1.ThemeTable(c - 1, v);
}

std::optional<mapview::ThemeLayers> themeLayers(VELMF& main, int16_t v) {
    gis::MapControl* map = viewMap(main, v);
    if (!map) return std::nullopt;
    return std::optional<mapview::ThemeLayers>(std::in_place, main.cx, v, map->Layers());
}

}  // namespace themes::ui

using namespace themes::ui;

namespace {

// The current theme's layer drawn as its record now says (mapview::ThemeLayers::restyle). Nothing
// happens to a hidden theme.
void restyleCurrent(VELMF& main) {
    const int16_t v = main.ActiveView();
    const ThemeRecord* theme = currentTheme(main, v);
    auto layers = themeLayers(main, v);
    if (!theme || !layers || theme->Shown == 0) return;
    if (layers->restyle(main.cx.m1.CurTheme(v) - 1)) viewMap(main, v)->Refresh();
}

}  // namespace

void VELMF::LayDraw(gis::Layers::ExtentRule rule) {
    vb::trapSilently("LayDraw", [&] {
        const int16_t v = ActiveView();
        ThemeRecord* theme = currentTheme(*this, v);
        MAPF* w = viewWindow(*this, v);
        if (!theme || !w) return;
        // A layer of the name, in any case, means the theme is drawn already.
        if (mapview::ThemeLayers::layerOf(w->Map1->Layers(), theme->ThemeName)) return;
        // The map window puts the layer at its place, with its classes and labels, and marks the
        // theme shown only once the layer is on its map.
        w->LayDraw(cx.m1.CurTheme(v) - 1, rule);
    });
}

void VELMF::Layer_Del2(const QString& name) {
    vb::trapSilently("Layer_Del2", [&] {
        const int16_t v = ActiveView();
        auto layers = themeLayers(*this, v);
        if (!layers) return;
        const ThemeRecord* theme = currentTheme(*this, v);
        const QString sel = theme ? theme->SelLayer : QString();
        int removed = layers->remove(name, Qt::CaseInsensitive);
        if (!sel.isEmpty()) removed += layers->remove(sel, Qt::CaseInsensitive);
        if (removed > 0) viewMap(*this, v)->Refresh();
    });
}

void VELMF::Layer_Del() {
    vb::trapSilently("Layer_Del", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        gis::MapControl* map = viewMap(*this, v);
        if (!map) return;
        map->Layers().Clear();
        for (int16_t s = 0; s < m1.ThemeCount(v); ++s) m1.ThemeTable(s, v).Shown = 0;
    });
}

// The sheet's colours and size (DRW_CHG), its labels (AUTO_LAB, with the label field stored; DEL_LAB,
// with it emptied) reach the layer as the rest of its look: whatever the record says, the edit colour
// of a theme under edit, its classes and its labels, are drawn together.
void VELMF::DRW_CHG() {
    vb::trapSilently("DRW_CHG", [&] { restyleCurrent(*this); });
}

void VELMF::AUTO_LAB() {
    vb::trapSilently("AUTO_LAB", [&] { restyleCurrent(*this); });
}

void VELMF::DEL_LAB() {
    vb::trapSilently("DEL_LAB", [&] { restyleCurrent(*this); });
}

void VELMF::ALL_Theme() {
    vb::trapSilently("ALL_Theme", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        gis::MapControl* map = viewMap(*this, v);
        if (!map) return;
        map->setVisible(false);
        // The other layers of the files read follow them once every theme is shown.
        mapview::ui::followReadsTogether(cx, [&] {
            for (int16_t s = 0; s < m1.ThemeCount(v); ++s) {
                if (m1.ThemeTable(s, v).Shown != 0) continue;
                // Shown only once the layer is on the map: a theme that cannot be drawn stays hidden.
                m1.CurTheme(v) = static_cast<int16_t>(s + 1);
                LayDraw(gis::Layers::BringsExtent);
                LayLstDraw();
            }
        });
        map->setVisible(true);
    });
}

void VELMF::ALLDEL_Theme() {
    vb::trapSilently("ALLDEL_Theme", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        gis::MapControl* map = viewMap(*this, v);
        if (!map) return;
        map->setVisible(false);
        for (int16_t s = 0; s < m1.ThemeCount(v); ++s) {
            ThemeRecord& t = m1.ThemeTable(s, v);
            if (t.Shown != 1) continue;
            t.Shown = 0;
            m1.CurTheme(v) = static_cast<int16_t>(s + 1);
            Layer_Del2(t.ThemeName);
        }
        LayLstDraw();
        map->setVisible(true);
    });
}

// A box of the theme sheet changed (also when the user picks another label field): labels and
// gradation of the sheet's theme follow it at once. The box is the sheet's, whatever theme another
// step made current meanwhile: the sheet's theme becomes the current one for the layer procedures.
void VELMF::ThemeChk_Toggle(int16_t index) {
    vb::trapSilently("ThemeChk_Toggle", [&] {
        QPushButton* box = index >= 0 && index <= 2 ? Check1[static_cast<size_t>(index)] : nullptr;
        if (!box) return;
        DISTN->setFocus();
        ThemeRecord* theme = &SheetTheme_Current();
        if (box->isChecked()) {
            box->setText(QStringLiteral("使用"));
            if (index == 2) {
                // Labels by the field picked in the list. With none picked (the table cannot be read,
                // or lacks the field) the theme keeps its field: a fill of the sheet ticks the box for
                // a labelled theme, and must not store an empty field for it.
                if (Combo1->currentIndex() >= 0) theme->LabelField = Combo1->currentText();
                theme->LabelFont = Label5[11]->text();
                if (theme->LabelSize == 0) theme->LabelSize = 8;
                AUTO_LAB();
            } else if (index == 0) {
                // The theme's classes are drawn again (those applied, those of its break file, or
                // those expanded from its field and count), and the panel opens to change them. The
                // box says 使用 only while they are drawn: a theme that has none yet is graded in the
                // panel first.
                const int16_t was = theme->GradOn;
                theme->GradOn = 1;
                if (!themes::Grad_Known(cx, SheetView, SheetSlot)) {
                    theme->GradOn = was;
                    box->setChecked(false);
                    box->setText(QStringLiteral("未使用"));
                }
                DRW_CHG();
                ThemeTool_Click(7);
            }
        } else {
            box->setText(QStringLiteral("未使用"));
            if (index == 2) {
                theme->LabelField.clear();
                DEL_LAB();
            } else if (index == 0) {
                // The layer is drawn in its single symbol, where it is, with its labels and its
                // selection.
                theme->GradOn = 0;
                DRW_CHG();
            }
        }
    });
}

void VELMF::map2Layer_Del() {}
