/*
 * Keeps the labels a user places on one map in a list capped at MaxLabels. Add finds the clicked
 * feature on a shapefile layer and takes the chosen field's value as the label text. It places the
 * label at a polygon's centroid or on the found shape itself, then appends it. Draw paints every
 * label with one shared text symbol. Load and Store move the list through a label file via the
 * context's io.
 */
#include "mapview/ui/labellayer.h"

#include "core/appcontext.h"
#include "platform/map/maplayer.h"
#include "platform/map/records.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace mapview {

namespace {

const gis::MapLayer& shapefileLayer(const gis::Layer& layer) {
    const auto* map = dynamic_cast<const gis::MapLayer*>(&layer);
    if (!map) vb::raise(vb::err::TypeMismatch);
    return *map;
}

// The field's value as the label's text; a blank value labels with nothing.
QString labelText(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) return vb::numToText(value.toDouble());
    return value.toString();
}

}  // namespace

LabelLayer::LabelLayer(AppContext& context) : cx(context) {
    QFont font(QStringLiteral("Times"));
    font.setBold(false);
    LabelSymbol.setFont(font);
}

// Fields 0 and 1 are never chosen. A name found below index 2, or not found, falls to the scan for
// the first text field, so a table without text fields gives -1 and Add places nothing.
int LabelLayer::FindLabelField(const gis::Layer& lyrLabel, const QString& fldName) {
    const gis::FeatureRecordset fields(shapefileLayer(lyrLabel).data(), {});
    const int named = fields.fieldIndex(fldName);
    // FeatureId and the geometry come before the table's own fields.
    if (named >= 2) return named;
    for (int i = 2; i < fields.FieldCount(); ++i)
        if (fields.Fields(i).Type() == gis::fieldtype::Text) return i;
    return -1;
}

void LabelLayer::Add(const gis::Layer& lyrLabel, const QString& fldName, const gis::Point& pntLocation) {
    if (!Map) return;
    const gis::MapLayer& layer = shapefileLayer(lyrLabel);
    const int field = FindLabelField(layer, fldName);
    if (field < 0) return;
    const bool polygon = layer.ShapeType() == gis::ShapeTypePolygon;
    // A polygon layer needs the point inside the feature; other layers take features within 100
    // control units, converted to map distance by the map.
    const gis::Recordset found =
        polygon ? layer.SearchShape(pntLocation, gis::SearchPointInPolygon)
                : layer.SearchByDistance(pntLocation, Map->ToMapDistance(100.0));
    if (!found || found->Count() == 0) return;
    // The label is complete before it joins the list: a failing step leaves the list as it was.
    FeatureLabel label;
    label.Text = labelText(found->value(field));
    label.Height = TextHeight;
    label.ShapeType = static_cast<int16_t>(layer.ShapeType());
    const gis::Shape shape = found->shape();
    if (polygon) {
        const gis::Polygon* area = shape.polygon();
        if (!area) vb::raise(vb::err::InvalidProcedureCall);
        label.Shape = area->Centroid();
    } else {
        label.Shape = shape;
    }
    label.FixLine();
    append(std::move(label));
    Map->Refresh();
}

void LabelLayer::append(FeatureLabel label) {
    // Raising before the push means the list never holds more than MaxLabels labels.
    if (Count() >= MaxLabels) vb::raise(vb::err::Overflow);
    LabelList.push_back(std::move(label));
}

void LabelLayer::DeleteAll() { LabelList.clear(); }

void LabelLayer::Draw() {
    if (!Map) return;
    for (const FeatureLabel& label : LabelList) {
        // One symbol serves every label, so its height is set again before each label is drawn.
        LabelSymbol.setHeight(label.Height);
        Map->DrawText(label.Text, label.Shape, LabelSymbol);
    }
}

void LabelLayer::Load(const QString& path) {
    const bool replace = cx.dialogs->MsgBox(QStringLiteral("Remove current labels from Map?"),
                                            ui::vbYesNo + ui::vbDefaultButton1 + ui::vbNoIcon,
                                            QStringLiteral("Delete All Labels?")) == ui::vbYes;
    // The file is read before any change, so a read error leaves the list as it was, although the
    // question has already been asked.
    std::vector<FeatureLabel> read = readLabels(cx.io, path);
    const int kept = replace ? 0 : Count();
    // The capacity is checked before DeleteAll, so an overflowing file keeps the current labels.
    // kept is 0 when replacing: keeping 3 labels and reading 5 needs MaxLabels of at least 8.
    if (kept + static_cast<int>(read.size()) > MaxLabels) vb::raise(vb::err::Overflow);
    if (replace) DeleteAll();
    for (FeatureLabel& label : read) append(std::move(label));
    if (Map) Map->Refresh();
}

void LabelLayer::Store(const QString& path) const { storeLabels(cx.io, path, LabelList); }

}  // namespace mapview
