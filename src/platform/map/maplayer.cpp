#include "platform/map/maplayer.h"

#include "platform/map/shapefile.h"
#include "platform/vb/error.h"

namespace gis {

class SpatialIndex {};

MapLayer::MapLayer() = default;
MapLayer::~MapLayer() = default;

void MapLayer::setFile(const QString& path) { vb::raise(vb::err::FileNotFound, path); }
int MapLayer::ShapeType() const { return data_ ? data_->shapeType() : 0; }
Rectangle MapLayer::Extent() const { return data_ ? data_->extent() : Rectangle::invalid(); }
Recordset MapLayer::Records() const { return std::make_shared<FeatureRecordset>(data_, std::vector<int>{}); }
Recordset MapLayer::SearchShape(const Shape&, int, const QString&) const {
    return std::make_shared<FeatureRecordset>(data_, std::vector<int>{});
}
Recordset MapLayer::SearchByDistance(const Shape&, double, const QString&) const {
    return std::make_shared<FeatureRecordset>(data_, std::vector<int>{});
}
IdentifyResult MapLayer::Identify(const Point&, double) const { return {}; }
void MapLayer::setProperty(const QString&, const QVariant&) {}
QVariant MapLayer::property(const QString&) const { return {}; }
int MapLayer::featureCount() const { return data_ ? data_->count() : 0; }
std::vector<int> MapLayer::featuresInBox(const Rectangle&) const { return {}; }
void MapLayer::ensureIndex() const {}

}  // namespace gis
