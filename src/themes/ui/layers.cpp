// The theme layers of the active view's map, as the main window handles them: a theme is always
// drawn in its own view's map window, whichever child window is active (an attribute window, or
// the map window of another view, may be).
#include <QFont>
#include <QFrame>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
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

// The map layer of that name (without regard to case), or null.
std::shared_ptr<gis::MapLayer> namedLayer(gis::MapControl& map, const QString& name) {
    const int i = map.Layers().indexOf(name, Qt::CaseInsensitive);
    if (i < 0) return nullptr;
    return std::dynamic_pointer_cast<gis::MapLayer>(map.Layers().Item(i));
}

void labelLayer(gis::MapControl& map, const ThemeRecord& theme) {
    if (theme.LabelField.isEmpty() || theme.Shown == 0) return;
    const auto layer = namedLayer(map, theme.ThemeName);
    if (!layer) return;
    auto labels = std::make_shared<gis::LabelRenderer>();
    labels->setDrawBackground(true);
    labels->setField(theme.LabelField);
    labels->setHeightField(QString());
    QFont font(theme.LabelFont);
    font.setPointSize(theme.LabelSize > 0 ? theme.LabelSize : 8);
    font.setBold(theme.LabelBold != 0);
    font.setItalic(theme.LabelItalic != 0);
    labels->Symbol(0).setFont(font);
    labels->Symbol(0).setColor(static_cast<gis::ColorRef>(theme.LabelColor));
    layer->setRenderer(labels);
    map.Refresh();
}

}  // namespace themes::ui

using namespace themes::ui;

void VELMF::LayDraw(gis::Layers::ExtentRule rule) {
    vb::trapSilently("LayDraw", [&] {
        const int16_t v = ActiveView();
        ThemeRecord* theme = currentTheme(*this, v);
        MAPF* w = viewWindow(*this, v);
        if (!theme || !w) return;
        // A layer of the name, in any case, means the theme is drawn already.
        if (w->Map1->Layers().indexOf(theme->ThemeName, Qt::CaseInsensitive) >= 0) return;
        // The map window puts the layer at its place and marks the theme shown only once the
        // layer is on its map.
        w->LayDraw(cx.m1.CurTheme(v) - 1, rule);
        if (theme->Shown == 1 && !theme->LabelField.isEmpty()) AUTO_LAB();
    });
}

void VELMF::Layer_Del2(const QString& name) {
    vb::trapSilently("Layer_Del2", [&] {
        const int16_t v = ActiveView();
        // The legend panel goes when it lists the theme whose layers go.
        Legend_HideFor(name, Qt::CaseInsensitive);
        gis::MapControl* map = viewMap(*this, v);
        if (!map) return;
        const ThemeRecord* theme = currentTheme(*this, v);
        const QString sel = theme ? theme->SelLayer : QString();
        bool removed = false;
        gis::Layers& layers = map->Layers();
        for (int i = layers.Count() - 1; i >= 0; --i) {
            const QString n = layers.Item(i)->Name();
            if (n.compare(name, Qt::CaseInsensitive) == 0 || (!sel.isEmpty() && n.compare(sel, Qt::CaseInsensitive) == 0)) {
                layers.Remove(i);
                removed = true;
            }
        }
        if (removed) map->Refresh();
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

void VELMF::DRW_CHG() {
    vb::trapSilently("DRW_CHG", [&] {
        const int16_t v = ActiveView();
        const ThemeRecord* theme = currentTheme(*this, v);
        gis::MapControl* map = viewMap(*this, v);
        if (!theme || !map) return;
        const auto layer = namedLayer(*map, theme->ThemeName);
        if (!layer) return;
        gis::Symbol& sym = layer->Symbol();
        sym.setColor(static_cast<gis::ColorRef>(theme->SymColor));
        if (theme->ShapeKind == 2) sym.setOutlineColor(static_cast<gis::ColorRef>(theme->OutColor));
        else sym.setSize(theme->SymSize);
        map->Refresh();
    });
}

void VELMF::AUTO_LAB() {
    vb::trapSilently("AUTO_LAB", [&] {
        const int16_t v = ActiveView();
        const ThemeRecord* theme = currentTheme(*this, v);
        gis::MapControl* map = viewMap(*this, v);
        if (theme && map) labelLayer(*map, *theme);
    });
}

void VELMF::DEL_LAB() {
    vb::trapSilently("DEL_LAB", [&] {
        const int16_t v = ActiveView();
        const ThemeRecord* theme = currentTheme(*this, v);
        gis::MapControl* map = viewMap(*this, v);
        if (!theme || !map || theme->Shown == 0) return;
        const auto layer = namedLayer(*map, theme->ThemeName);
        // The labels go; a layer drawn in classes keeps its classes.
        if (!layer || !std::dynamic_pointer_cast<gis::LabelRenderer>(layer->Renderer())) return;
        layer->setRenderer(nullptr);
        map->Refresh();
    });
}

void VELMF::ALL_Theme() {
    vb::trapSilently("ALL_Theme", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        gis::MapControl* map = viewMap(*this, v);
        if (!map) return;
        map->setVisible(false);
        for (int16_t s = 0; s < m1.ThemeCount(v); ++s) {
            if (m1.ThemeTable(s, v).Shown != 0) continue;
            // Shown only once the layer is on the map: a theme that cannot be drawn stays hidden.
            m1.CurTheme(v) = static_cast<int16_t>(s + 1);
            LayDraw(gis::Layers::BringsExtent);
            LayLstDraw();
        }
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
        const int16_t v = SheetView;
        gis::MapControl* map = viewMap(*this, v);
        const gis::Rectangle extent = map ? map->Extent() : gis::Rectangle();
        const QString name = theme->ThemeName;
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
                ThemeTool_Click(7);
            }
        } else {
            box->setText(QStringLiteral("未使用"));
            if (index == 2) {
                theme->LabelField.clear();
                DEL_LAB();
            } else if (index == 0) {
                // The layer comes back with its single symbol, in its place and with its labels:
                // the gradation is off before the layer is built again (a layer built while it is
                // on is drawn in its classes).
                theme->GradOn = 0;
                Layer_Del2(name);
                LayDraw();
                if (map) map->setExtent(extent);
            }
        }
    });
}

void VELMF::map2Layer_Del() {}
