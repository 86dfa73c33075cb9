// Labels placed by the user on the map: a click of the label tool labels the top layer's feature
// under the mouse; the labels are drawn after each draw while the tool is on.
#include "mapview/ui/mapf.h"

#include "platform/map/layers.h"

void MAPF::Label_Place(const gis::Point& p) {
    if (!PlacedLabels) PlacedLabels = std::make_unique<mapview::LabelLayer>(cx);
    PlacedLabels->Add(*Map1->Layers().Item(0), QStringLiteral("NAME"), p);
}

void MAPF::Labels_Draw() {
    if (PlacedLabels) PlacedLabels->Draw();
}
