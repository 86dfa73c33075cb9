#pragma once
// Spatial search over a layer's features with GEOS: the relations of MapLayer::SearchShape, the
// distance search and Identify. Results are 0-based record numbers, ascending.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/map/shapes.h"

namespace gis {

class FeatureGeometries;
class LayerData;
class SpatialIndex;

// The search of one layer: its spatial index, and the GEOS geometries of the features that queries
// have tested, built once (rings nested) and prepared, with the repair of any that GEOS has failed on
// (made once, when it first fails). A feature that many queries meet is neither built nor repaired
// again, and the indexes GEOS builds on its prepared geometry are made once. The geometries kept are
// bounded by a budget of estimated bytes: past it, those used least recently are let go (and built
// again when needed). Not for use by several threads at once.
class LayerSearch {
public:
    // Bytes of feature geometry, prepared indexes included, that a layer keeps at most.
    static constexpr std::size_t kGeometryBudget = std::size_t(256) << 20;

    explicit LayerSearch(std::shared_ptr<const LayerData> data, std::size_t geometryBudget = kGeometryBudget);
    ~LayerSearch();
    LayerSearch(const LayerSearch&) = delete;
    LayerSearch& operator=(const LayerSearch&) = delete;

    const SpatialIndex& index() const { return *index_; }

    // relation: a SearchRelation code (maplayer.h, where each is defined). Raises
    // InvalidProcedureCall (5) for another code.
    std::vector<int> searchShape(const Shape& shape, int relation);
    // Features at most `distance` map units from the shape (boundaries and insides count: a
    // polygon around the shape is at distance 0).
    std::vector<int> searchByDistance(const Shape& shape, double distance);
    // The feature nearest the point within the tolerance, the lowest record number on a tie; -1
    // for none.
    int identify(const Point& point, double tolerance);

    // The feature geometries kept now, and their estimated bytes.
    int keptFeatures() const;
    std::size_t keptBytes() const;

private:
    // The features whose boxes meet the box, in no order (a buffer kept between queries, so a
    // search over most of a large layer does not grow a new one each time). With inside, those
    // whose boxes lie in the box go there instead.
    std::vector<int>& candidates(const Rectangle& box, std::vector<int>* inside = nullptr);

    std::shared_ptr<const LayerData> data_;
    std::unique_ptr<SpatialIndex> index_;
    std::unique_ptr<FeatureGeometries> geometries_;
    std::vector<int> candidates_;
};

// Where the label of a polygon stands: inside the polygon, on its largest part (by area, its holes
// taken out), at GEOS's point on the surface of that part. The rings nest by the even-odd rule, as
// a search takes them; an outline that GEOS finds unsound (crossing itself) is repaired first. False
// when the rings enclose no area. The second form takes feature i (0-based) of a layer's data.
bool polygonLabelPoint(const Parts& rings, Point& at);
bool polygonLabelPoint(const LayerData& data, int i, Point& at);

// GEOS geometries for tests and tools: the shape as WKT ("" for an empty shape).
QString toWkt(const Shape& shape);

}  // namespace gis
