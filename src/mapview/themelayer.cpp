#include "mapview/themelayer.h"

#include <QFont>
#include <vector>

#include "core/appcontext.h"
#include "core/selfiles.h"
#include "core/selflags.h"
#include "core/themefiles.h"
#include "core/velmm1.h"
#include "platform/map/imagelayer.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "themes/gradation.h"

namespace mapview {

namespace {

constexpr int16_t ImageKind = 4;
constexpr int16_t PolygonKind = 2;

// The theme's labels: every feature labelled with its label field, over the features, in the label
// font (LabelSize points, 8 when it is 0), bold and italic as the record says, in LabelColor. Null
// without a label field.
std::shared_ptr<gis::LabelRenderer> labelsOf(const ThemeRecord& theme) {
    if (theme.LabelField.isEmpty()) return nullptr;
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
    return labels;
}

}  // namespace

ThemeLayers::ThemeLayers(AppContext& cx, int16_t v, gis::Layers& layers)
    : m1_(cx.m1), v_(v), layers_(layers), cx_(&cx) {}

ThemeLayers::ThemeLayers(const VELMM1& m1, int16_t v, gis::Layers& layers) : m1_(m1), v_(v), layers_(layers) {}

gis::LayerPtr ThemeLayers::build(int slot, const QString& file) {
    if (!cx_) vb::raise(vb::err::ObjectRequired);
    const ThemeRecord& theme = m1_.ThemeTable(slot, v_);
    if (theme.ShapeKind == ImageKind) {
        auto image = std::make_shared<gis::ImageLayer>(cx_->io);
        image->setFile(file.isEmpty() ? theme.FilePath : file);
        image->setName(theme.ThemeName);
        return image;
    }
    auto layer = std::make_shared<gis::MapLayer>(cx_->io);
    const QString themeFile = core::themeShapefile(cx_->programFolder, theme);
    const QString shp = file.isEmpty() ? themeFile : file;
    layer->setFile(shp);
    layer->setName(theme.ThemeName);
    dress(slot, *layer);
    // The flags number the theme's files; a working copy written for an edit that the theme is not
    // on yet holds their records as they are.
    if (shp.compare(themeFile, Qt::CaseInsensitive) == 0) {
        bool dropped = false;
        if (!core::selFlagsNumber(theme, layer->version())) {
            dropped = theme.SelFlags.contains(u'1');
            dropSelection(*cx_, v_, slot, &layers_);
        }
        // The other layers and selections of the file, in every view, follow what was read.
        if (cx_->themeFilesRead) cx_->themeFilesRead(*cx_, v_, slot, shp, dropped);
        else if (dropped) tellSelectionDropped(*cx_, shp);
    }
    return layer;
}

void ThemeLayers::dress(int slot, gis::MapLayer& layer) {
    if (!cx_) vb::raise(vb::err::ObjectRequired);
    const ThemeRecord& theme = m1_.ThemeTable(slot, v_);
    // One rule for a theme under shape edit, whichever procedure built its layer: its working copy is
    // drawn in the edit colour, with the theme's own size and style. The layer of the working copy
    // that the start of an edit writes is that copy's before the theme has gone onto it.
    const QString workingCopy = core::workCopyBase(cx_->programFolder, theme) + QStringLiteral(".shp");
    const bool underEdit = layer.File().compare(workingCopy, Qt::CaseInsensitive) == 0;
    gis::Symbol& s = layer.Symbol();
    s.setColor(static_cast<gis::ColorRef>(underEdit ? m1_.GlobalColors(EditColorIndex) : theme.SymColor));
    s.setStyle(theme.SymStyle);
    if (theme.ShapeKind == PolygonKind) {
        s.setOutline(theme.SymSize != 0);
        if (theme.SymSize != 0) s.setOutlineColor(static_cast<gis::ColorRef>(theme.OutColor));
    } else {
        s.setSize(theme.SymSize);
    }
    layer.setRenderer(nullptr);
    themes::Grad_Restore(*cx_, v_, slot, layer);
    layer.setLabels(labelsOf(theme));
}

gis::LayerPtr ThemeLayers::put(int slot, const QString& file, gis::Layers::ExtentRule rule) {
    gis::LayerPtr layer = build(slot, file);
    remove(m1_.ThemeTable(slot, v_).ThemeName, Qt::CaseInsensitive);
    layers_.Add(layer, rule);
    place(slot, *layer);
    return layer;
}

void ThemeLayers::place(int slot, const gis::Layer& layer) {
    // The nearest theme above that is on the map.
    const gis::Layer* above = nullptr;
    for (int s = slot - 1; s >= 0 && !above; --s) {
        const ThemeRecord& t = m1_.ThemeTable(s, v_);
        if (t.Shown == 1 && !t.ThemeName.isEmpty()) above = layerOf(t.ThemeName).get();
    }
    const int from = layers_.indexOf(&layer);
    int to = 0;
    if (above) {
        const int a = layers_.indexOf(above);
        to = from < a ? a : a + 1;
    }
    if (from != to) layers_.MoveTo(from, to);
    // Its highlight comes along: the list keeps it above the layer, here directly above.
    std::vector<const gis::Layer*> riders;
    for (const gis::LayerPtr& l : layers_)
        if (l->RidesOn() == layer.Serial()) riders.push_back(l.get());
    for (const gis::Layer* rider : riders) {
        const int r = layers_.indexOf(rider), base = layers_.indexOf(&layer);
        if (r < base - 1) layers_.MoveTo(r, base - 1);
    }
}

void ThemeLayers::order() {
    const int count = m1_.ThemeCount(v_);
    for (int s = 0; s < count; ++s) {
        const ThemeRecord& t = m1_.ThemeTable(s, v_);
        if (t.Shown != 1 || t.ThemeName.isEmpty()) continue;
        if (const gis::LayerPtr layer = layerOf(t.ThemeName)) place(s, *layer);
    }
}

int ThemeLayers::remove(const QString& name, Qt::CaseSensitivity cs) {
    int removed = 0;
    for (int i = layers_.indexOf(name, cs); i >= 0; i = layers_.indexOf(name, cs)) {
        layers_.Remove(i);
        ++removed;
    }
    return removed;
}

bool ThemeLayers::removeTheme(const QString& themeName) {
    const gis::LayerPtr layer = layerOf(themeName);
    if (!layer) return false;
    layers_.Remove(layers_.indexOf(layer.get()));
    return true;
}

gis::LayerPtr ThemeLayers::layerOf(const gis::Layers& layers, const QString& themeName) {
    if (themeName.isEmpty()) return nullptr;
    const int i = layers.indexOf(themeName, Qt::CaseInsensitive);
    return i >= 0 ? layers.Item(i) : nullptr;
}

bool ThemeLayers::rename(const QString& themeName, const QString& newName) {
    const gis::LayerPtr layer = layerOf(themeName);
    if (!layer) return false;
    layer->setName(newName);
    return true;
}

gis::MapLayer* ThemeLayers::vectorOf(int slot) const {
    return dynamic_cast<gis::MapLayer*>(layerOf(m1_.ThemeTable(slot, v_).ThemeName).get());
}

bool ThemeLayers::restyle(int slot) {
    gis::MapLayer* layer = vectorOf(slot);
    if (!layer) return false;
    dress(slot, *layer);
    return true;
}

bool ThemeLayers::changedOnDisk(int slot) const {
    const gis::MapLayer* layer = vectorOf(slot);
    return layer && layer->filesChanged();
}

void dropSelection(AppContext& cx, int16_t v, int slot, gis::Layers* layers) {
    ThemeRecord& t = cx.m1.ThemeTable(slot, v);
    t.SelFlags.clear();
    if (layers && !t.SelLayer.isEmpty()) ThemeLayers(cx.m1, v, *layers).remove(t.SelLayer, Qt::CaseSensitive);
    core::DeleteSelLayerFiles(cx.m1, cx.io, cx.programFolder, t.SelLayer);
}

void tellSelectionDropped(AppContext& cx, const QString& shpPath) {
    cx.dialogs->MsgBox(changedOnDiskText(shpPath), ::ui::vbOKOnly | ::ui::vbInformation);
}

QString changedOnDiskText(const QString& shpPath) {
    return QStringLiteral("ファイルが外部で書き換えられました、読み直して選択を解除しました：\n") + vb::displayPath(shpPath);
}

}  // namespace mapview
