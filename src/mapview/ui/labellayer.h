#pragma once
// LabelLayer: the labels a user places on one map window's map by clicking features, drawn on the
// map after each of its draws while the window's label tool is on. The labels live in memory;
// Store and Load keep them in a label file (featurelabel.h).
#include <QString>
#include <vector>

#include "mapview/featurelabel.h"
#include "platform/map/shapes.h"
#include "platform/map/symbol.h"

struct AppContext;
namespace gis {
class Layer;
class MapControl;
}  // namespace gis

namespace mapview {

class LabelLayer {
public:
    explicit LabelLayer(AppContext& context);

    // The map whose layers are searched and on which the labels are drawn; without one, Add and
    // Draw do nothing.
    gis::MapControl* Map = nullptr;
    // The height of every new label, in map units.
    double TextHeight = 0;

    // Labels the feature of the layer at the point with its field fldName (the first text field
    // when the layer has no such field; no label without a text field): a polygon layer's feature
    // that holds the point, else the nearest feature within 100 twips of the map. The map is then
    // refreshed. A layer that is no shapefile layer raises TypeMismatch (13); finding nothing
    // changes nothing.
    void Add(const gis::Layer& lyrLabel, const QString& fldName, const gis::Point& pntLocation);
    void DeleteAll();
    // Each label's text on its shape, in the order of the list, at its own height.
    void Draw();
    // Asks whether the labels on the map go first, then appends those of the file. A file that
    // cannot be read raises its error and changes nothing, the labels on the map included.
    void Load(const QString& path);
    void Store(const QString& path) const;

    int Count() const { return static_cast<int>(LabelList.size()); }
    const FeatureLabel& Label(int index) const { return LabelList.at(static_cast<size_t>(index)); }

private:
    // The index of the field to label by among the recordset's fields, -1 for none.
    static int FindLabelField(const gis::Layer& lyrLabel, const QString& fldName);
    void append(FeatureLabel label);

    AppContext& cx;
    std::vector<FeatureLabel> LabelList;
    gis::TextSymbol LabelSymbol;
};

}  // namespace mapview
