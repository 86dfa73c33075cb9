#include "mapview/themelayer.h"

#include "core/themefiles.h"
#include "core/velmm1.h"
#include "platform/map/imagelayer.h"
#include "platform/map/maplayer.h"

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

}  // namespace mapview
