#pragma once
// Spatial search over a layer's features with GEOS: the relations of MapLayer::SearchShape, the
// distance search and Identify. Results are 0-based record numbers, ascending.
#include <vector>

#include "platform/map/shapes.h"

namespace gis {

class LayerData;
class SpatialIndex;

// relation: a SearchRelation code (maplayer.h, where each is defined). Raises
// InvalidProcedureCall (5) for another code.
std::vector<int> searchShape(const LayerData& data, const SpatialIndex& index, const Shape& shape, int relation);
// Features at most `distance` map units from the shape (boundaries and insides count: a polygon
// around the shape is at distance 0).
std::vector<int> searchByDistance(const LayerData& data, const SpatialIndex& index, const Shape& shape,
                                  double distance);
// The feature nearest the point within the tolerance, the lowest record number on a tie; -1 for none.
int identify(const LayerData& data, const SpatialIndex& index, const Point& point, double tolerance);

// GEOS geometries for tests and tools: the shape as WKT ("" for an empty shape).
QString toWkt(const Shape& shape);

}  // namespace gis
