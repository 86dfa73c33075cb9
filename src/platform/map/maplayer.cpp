/*
 * Gives every layer a serial from one process-wide counter and counts edits to any layer's name,
 * tag or base in a second shared counter. A MapLayer opens its shapefile through io into a
 * LayerData and draws it with its own symbol, an optional renderer and optional labels. Searches,
 * box queries and polygon label points are built lazily from that data, and setFile drops them so
 * they are rebuilt for the new file. Properties are read and written by trimmed, case-insensitive
 * name: label keys go to the label renderer, the rest to the layer and its symbol.
 */
#include "platform/map/maplayer.h"

#include <atomic>
#include <QFileInfo>
#include <QFont>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/map/search.h"
#include "platform/map/shapefile.h"
#include "platform/map/spatialindex.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace gis {

namespace {

// The symbol a freshly opened layer draws with, by shape type: grey markers of size 5, grey lines
// one pixel wide, grey fills with a black outline.
gis::Symbol defaultSymbol(int shapeType) {
    gis::Symbol s;
    switch (shapeType) {
    case ShapeTypePoint: case ShapeTypeMultipoint:
        s.setSymbolType(PointSymbol);
        s.setStyle(MarkerCircle);
        s.setSize(5);
        break;
    case ShapeTypeLine:
        s.setSymbolType(LineSymbol);
        s.setStyle(LineSolid);
        s.setSize(1);
        break;
    // Polygons, and any other type including 0 for no file, get a fill.
    default:
        s.setSymbolType(FillSymbol);
        s.setStyle(FillSolid);
        s.setSize(1);
        break;
    }
    // Colour and outline apply to every type, so markers and lines get the black outline flag too.
    s.setColor(color::Gray);
    s.setOutline(true);
    s.setOutlineColor(color::Black);
    return s;
}

// Keys are lowered before this test, so any key beginning with "label" takes the label branch,
// unknown ones included, where setProperty raises NoSuchMethod.
bool isLabelProperty(const QString& key) { return key.startsWith(QLatin1String("label")); }

}  // namespace

uint64_t Layer::nextSerial() {
    // Serials start at 1 and never repeat within a run, leaving 0 free to mean "rides on none".
    static std::atomic<uint64_t> last{0};
    return ++last;
}

namespace {
// One counter for all layers: edits() tells that some layer's name, tag or base changed, not which
// one. Relaxed order suffices because only the count is read through it.
std::atomic<uint64_t> layerEdits{0};
}

uint64_t Layer::edits() { return layerEdits.load(std::memory_order_relaxed); }

void Layer::setName(const QString& n) {
    name_ = n;
    layerEdits.fetch_add(1, std::memory_order_relaxed);
}

void Layer::setTag(const QStringList& t) {
    tag_ = t;
    layerEdits.fetch_add(1, std::memory_order_relaxed);
}

void Layer::setRidesOn(const Layer& base) {
    // Only the serial is kept, so the base may leave the map or be destroyed; Layers finds it
    // again by serial.
    ridesOn_ = base.Serial();
    layerEdits.fetch_add(1, std::memory_order_relaxed);
}

// Until setFile gives the real shape type, the layer holds the polygon fill symbol.
MapLayer::MapLayer(vb::Io& io) : io_(&io), symbol_(defaultSymbol(ShapeTypePolygon)) {}
MapLayer::~MapLayer() = default;

void MapLayer::setFile(const QString& path) {
    // Everything that can raise comes before any member changes, so a failed open leaves the layer
    // as it was.
    if (path.isEmpty()) vb::raise(vb::err::FileNotFound, QStringLiteral("ファイル名がありません"));
    vb::Io& io = *io_;
    const ShapefileFiles files = shapefileFiles(path, io);
    if (files.shp.isEmpty()) vb::raise(vb::err::FileNotFound, path + QStringLiteral("：") + vb::osCauseText(ENOENT));
    std::shared_ptr<LayerData> data = LayerData::open(files.shp, files.shx, files.dbf, io);

    const QString file = vb::displayPath(files.shp);
    const QString oldBase = file_.isEmpty() ? QString() : QFileInfo(file_).completeBaseName();
    // The name follows the file only when empty or still equal to the old file's base name: a
    // layer named "roads" from roads.shp becomes "rivers" with rivers.shp, while a name set by
    // hand stays.
    if (Name().isEmpty() || Name() == oldBase) setName(QFileInfo(file).completeBaseName());
    // A reopened file of the same shape type keeps the symbol the user set.
    if (!data_ || data_->shapeType() != data->shapeType()) symbol_ = defaultSymbol(data->shapeType());
    file_ = file;
    data_ = std::move(data);
    // Both were built from the old data; they are rebuilt on next use.
    search_.reset();
    polygonLabels_.clear();
}

bool MapLayer::filesChanged() const { return data_ && data_->filesChanged(); }

ShapefileVersion MapLayer::version() const { return data_ ? data_->version() : ShapefileVersion{}; }

int MapLayer::ShapeType() const { return data_ ? data_->shapeType() : 0; }

// Half the widest marker in pixels plus one, for point and multipoint layers only; a widest marker
// 10 pixels across gives 6.
double MapLayer::markerReach(double dpi) const {
    const int type = ShapeType();
    if (type != ShapeTypePoint && type != ShapeTypeMultipoint) return 0;
    double across = 0;
    // Labels drawn without their features leave no marker.
    if (labels_ && !labels_->DrawBackground()) return 0;
    // k runs to BreakCount inclusive, so BreakCount + 1 class symbols are measured.
    if (renderer_)
        for (int k = 0; k <= renderer_->BreakCount(); ++k) across = std::max(across, markerPixels(renderer_->Symbol(k), dpi));
    // A feature without a class (no number in the field) keeps the layer's own symbol.
    across = std::max(across, markerPixels(symbol_, dpi));
    return across / 2 + 1;
}

Rectangle MapLayer::Extent() const { return data_ ? data_->extent() : Rectangle::invalid(); }

int MapLayer::featureCount() const { return data_ ? data_->count() : 0; }

LayerSearch& MapLayer::search() const {
    // Built on first use from the data of that moment; setFile resets it.
    if (!search_) search_ = std::make_unique<LayerSearch>(data_);
    return *search_;
}

std::vector<int> MapLayer::featuresInBox(const Rectangle& box) const {
    std::vector<int> out;
    if (!data_) return out;
    // Normalising lets an inverted box find features; the result is sorted by feature number.
    search().index().query(box.normalized(), out);
    std::sort(out.begin(), out.end());
    return out;
}

// Lines take the middle vertex of the first part, polygons a cached inner point, other types the
// first point. False for no data, an index out of range, a null shape, an empty first part or a
// non-finite point.
bool MapLayer::labelPoint(int i, Point& at) const {
    if (!data_ || i < 0 || i >= data_->count() || data_->isNull(i)) return false;
    int n = 0;
    const Point* pts = data_->partPoints(i, 0, n);
    if (!pts || n == 0) return false;
    switch (data_->shapeType()) {
    case ShapeTypeLine: at = pts[n / 2]; break;
    case ShapeTypePolygon: {
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        // Sized to the feature count on first use; NaN marks a point not yet worked out.
        if (polygonLabels_.empty()) polygonLabels_.assign(static_cast<size_t>(data_->count()), Point(none, none));
        Point& kept = polygonLabels_[static_cast<size_t>(i)];
        // A polygon whose inner point cannot be found falls back to its box centre, and that is
        // cached as well.
        if (std::isnan(kept.X()) && !polygonLabelPoint(*data_, i, kept)) kept = data_->box(i).Center();
        at = kept;
        break;
    }
    default: at = pts[0]; break;
    }
    return std::isfinite(at.X()) && std::isfinite(at.Y());
}

Recordset MapLayer::Records() const {
    // All features 0 to count - 1; without data the list is empty.
    std::vector<int> ids(static_cast<size_t>(featureCount()));
    std::iota(ids.begin(), ids.end(), 0);
    return std::make_shared<FeatureRecordset>(data_, std::move(ids));
}

namespace {
void checkSearch(const std::shared_ptr<const LayerData>& data, const QString& expression) {
    if (!data) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("レイヤにファイルがありません"));
    // Only an empty or all-whitespace expression passes; any other raises InvalidProcedureCall.
    if (!expression.trimmed().isEmpty())
        vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("検索式は使えません"));
}
}  // namespace

Recordset MapLayer::SearchShape(const Shape& shape, int relation, const QString& expression) const {
    checkSearch(data_, expression);
    return std::make_shared<FeatureRecordset>(data_, search().searchShape(shape, relation));
}

Recordset MapLayer::SearchByDistance(const Shape& shape, double distance, const QString& expression) const {
    checkSearch(data_, expression);
    return std::make_shared<FeatureRecordset>(data_, search().searchByDistance(shape, distance));
}

IdentifyResult MapLayer::Identify(const Point& point, double tolerance) const {
    IdentifyResult result;
    if (!data_) return result;
    const int i = search().identify(point, tolerance);
    if (i < 0) return result;
    // A one-feature recordset supplies the field names and values in field order.
    FeatureRecordset rs(data_, {i});
    for (int f = 0; f < rs.FieldCount(); ++f) result.add(rs.Fields(f).Name(), rs.value(f));
    return result;
}

void MapLayer::setProperty(const QString& name, const QVariant& value) {
    const QString key = name.trimmed().toLower();
    if (isLabelProperty(key)) {
        // Labels set by name go into the layer's labels, made when there are none; what colours the
        // features stays.
        if (key != QLatin1String("labelfield") && key != QLatin1String("labelcolor") &&
            !key.startsWith(QLatin1String("labelfont")))
            vb::raise(vb::err::NoSuchMethod, vb::standardText(vb::err::NoSuchMethod) + QStringLiteral("：") + name);
        // Setting any label key creates labels when there are none.
        if (!labels_) labels_ = std::make_shared<LabelRenderer>();
        LabelRenderer* label = labels_.get();
        TextSymbol& ts = label->Symbol(0);
        // The font is copied, changed and written back for every label key, so labelfield and
        // labelcolor write it back unchanged.
        QFont font = ts.Font();
        if (key == QLatin1String("labelfield")) label->setField(value.toString());
        else if (key == QLatin1String("labelcolor")) ts.setColor(static_cast<ColorRef>(value.toLongLong()));
        else if (key == QLatin1String("labelfont")) {
            // Only a real QFont replaces the whole font; any other value, such as a string, sets
            // just the family.
            if (value.canConvert<QFont>() && value.metaType() == QMetaType::fromType<QFont>()) font = value.value<QFont>();
            else font.setFamily(value.toString());
        } else if (key == QLatin1String("labelfont.name")) font.setFamily(value.toString());
        else if (key == QLatin1String("labelfont.size")) font.setPointSizeF(std::max(1.0, value.toDouble()));
        else if (key == QLatin1String("labelfont.bold")) font.setBold(value.toBool());
        else if (key == QLatin1String("labelfont.italic")) font.setItalic(value.toBool());
        else vb::raise(vb::err::NoSuchMethod, vb::standardText(vb::err::NoSuchMethod) + QStringLiteral("：") + name);
        ts.setFont(font);
        return;
    }
    if (key == QLatin1String("name")) setName(value.toString());
    else if (key == QLatin1String("visible")) setVisible(value.toBool());
    else if (key == QLatin1String("file")) setFile(value.toString());
    else if (key == QLatin1String("symbol.color")) symbol_.setColor(static_cast<ColorRef>(value.toLongLong()));
    else if (key == QLatin1String("symbol.size")) symbol_.setSize(value.toInt());
    else if (key == QLatin1String("symbol.style")) symbol_.setStyle(value.toInt());
    else if (key == QLatin1String("symbol.outline")) symbol_.setOutline(value.toBool());
    else if (key == QLatin1String("symbol.outlinecolor")) symbol_.setOutlineColor(static_cast<ColorRef>(value.toLongLong()));
    else vb::raise(vb::err::NoSuchMethod, vb::standardText(vb::err::NoSuchMethod) + QStringLiteral("：") + name);
}

QVariant MapLayer::property(const QString& name) const {
    const QString key = name.trimmed().toLower();
    if (isLabelProperty(key)) {
        const LabelRenderer* label = labels_.get();
        // Without labels, labelfield reads as an empty string and the other label keys as an
        // invalid QVariant.
        if (key == QLatin1String("labelfield")) return label ? label->Field() : QString();
        if (!label) return {};
        const TextSymbol& ts = label->Symbol(0);
        if (key == QLatin1String("labelcolor")) return static_cast<qlonglong>(ts.Color());
        if (key == QLatin1String("labelfont")) return ts.Font();
        if (key == QLatin1String("labelfont.name")) return ts.Font().family();
        if (key == QLatin1String("labelfont.size")) return ts.Font().pointSizeF();
        if (key == QLatin1String("labelfont.bold")) return ts.Font().bold();
        if (key == QLatin1String("labelfont.italic")) return ts.Font().italic();
    }
    if (key == QLatin1String("name")) return Name();
    if (key == QLatin1String("visible")) return Visible();
    if (key == QLatin1String("file")) return file_;
    if (key == QLatin1String("shapetype")) return ShapeType();
    if (key == QLatin1String("layertype")) return LayerType();
    if (key == QLatin1String("symbol.color")) return static_cast<qlonglong>(symbol_.Color());
    if (key == QLatin1String("symbol.size")) return symbol_.Size();
    if (key == QLatin1String("symbol.style")) return symbol_.Style();
    if (key == QLatin1String("symbol.outline")) return symbol_.Outline();
    if (key == QLatin1String("symbol.outlinecolor")) return static_cast<qlonglong>(symbol_.OutlineColor());
    vb::raise(vb::err::NoSuchMethod, vb::standardText(vb::err::NoSuchMethod) + QStringLiteral("：") + name);
}

}  // namespace gis
