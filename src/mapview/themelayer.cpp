#include "mapview/themelayer.h"

#include "core/themefiles.h"
#include "core/velmm1.h"
#include "platform/map/imagelayer.h"
#include "platform/map/maplayer.h"
#include "themes/gradation.h"

namespace mapview {

namespace {
constexpr int16_t ImageKind = 4;
constexpr int16_t PolygonKind = 2;
}  // namespace

gis::LayerPtr ThemeLayer(const QString& programFolder, const ThemeRecord& theme, int32_t editColor) {
    if (theme.ShapeKind == ImageKind) {
        auto image = std::make_shared<gis::ImageLayer>();
        image->setFile(theme.FilePath);
        image->setName(theme.ThemeName);
        return image;
    }
    auto layer = std::make_shared<gis::MapLayer>();
    layer->setFile(core::themeShapefile(programFolder, theme));
    gis::Symbol& s = layer->Symbol();
    s.setColor(static_cast<gis::ColorRef>(theme.EditState == 1 ? editColor : theme.SymColor));
    layer->setName(theme.ThemeName);
    s.setStyle(theme.SymStyle);
    if (theme.ShapeKind == PolygonKind) {
        s.setOutline(theme.SymSize != 0);
        if (theme.SymSize != 0) s.setOutlineColor(static_cast<gis::ColorRef>(theme.OutColor));
    } else {
        s.setSize(theme.SymSize);
    }
    return layer;
}

void PutThemeLayer(const VELMM1& m1, int16_t v, int slot, gis::Layers& layers, const gis::LayerPtr& layer,
                   gis::Layers::ExtentRule rule) {
    if (auto* vector = dynamic_cast<gis::MapLayer*>(layer.get()))
        themes::Grad_Restore(m1, v, slot, *vector);
    // The nearest theme above that is on the map, found by its layer's name (the map names a
    // theme's layer by the theme).
    const gis::Layer* above = nullptr;
    for (int s = slot - 1; s >= 0 && !above; --s) {
        const ThemeRecord& t = m1.ThemeTable(s, v);
        if (t.Shown != 1 || t.ThemeName.isEmpty()) continue;
        if (const int i = layers.indexOf(t.ThemeName); i >= 0) above = layers.Item(i).get();
    }
    layers.Add(layer, rule);
    if (above) layers.MoveTo(layers.indexOf(layer.get()), layers.indexOf(above));
}

}  // namespace mapview
