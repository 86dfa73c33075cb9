#include "platform/map/shapefile.h"

#include "platform/vb/error.h"

namespace gis {

std::unique_ptr<AttributeTable> openAttributeTable(const QString&) { return nullptr; }

Rectangle LayerData::extent() const { return Rectangle::invalid(); }
bool LayerData::isNull(int) const { return true; }
Rectangle LayerData::box(int) const { return Rectangle::invalid(); }
int LayerData::partCount(int) const { return 0; }
const Point* LayerData::partPoints(int, int, int& n) const {
    n = 0;
    return nullptr;
}
Shape LayerData::shape(int) const { return {}; }
const std::vector<double>& LayerData::boxes() const { return boxes_; }
std::shared_ptr<LayerData> LayerData::open(const QString& shp, const QString&, const QString&, vb::Io&) {
    vb::raise(vb::err::FileNotFound, shp);
}
void LayerData::ensureLoaded() const {}
void LayerData::load() const {}

}  // namespace gis
