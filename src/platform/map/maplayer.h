#pragma once
// Layers of the map control. MapLayer shows a shapefile; ImageLayer (imagelayer.h) a raster placed
// by a world file. The map's Layers collection holds them by shared pointer, so a symbol changed
// through Layers.Item(i) changes what is drawn.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/map/records.h"
#include "platform/map/renderers.h"
#include "platform/map/shapes.h"
#include "platform/map/shapeversion.h"
#include "platform/map/symbol.h"
#include "platform/vb/io.h"

namespace gis {

enum LayerTypeCode { MapLayerType = 0, ImageLayerType = 1 };

// Shape types a map layer reports.
enum ShapeTypeCode { ShapeTypePoint = 21, ShapeTypeLine = 22, ShapeTypePolygon = 23,
                     ShapeTypeMultipoint = 24 };

// Relation codes of SearchShape. Each is decided on GEOS predicates, between the search shape S
// (a rectangle or an ellipse is taken as its area) and a feature F; null features never match.
enum SearchRelation {
    // The bounding boxes of S and F share a point (closed boxes: touching counts).
    SearchExtentOverlap = 0,
    // The outlines share a point: GEOSIntersects(outline(S), outline(F)), where the outline of a
    // polygon is its boundary and a point or line is its own outline.
    SearchOutlinesCross = 2,
    // S and F share at least one point, boundaries included: GEOSIntersects(S, F).
    SearchAreaIntersect = 6,
    // S contains F: GEOSContains(S, F) (no point of F outside S, an interior point in common).
    SearchContainedByShape = 8,
    // F contains S: GEOSContains(F, S).
    SearchContainingShape = 9,
    // F covers the first point of S (its boundary counts as inside): GEOSCovers(F, firstPoint(S)).
    SearchPointInPolygon = 12,
};

class Layer {
public:
    virtual ~Layer() = default;
    virtual int LayerType() const = 0;
    const QString& Name() const { return name_; }
    void setName(const QString& n);
    bool Visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Texts the program keeps with the layer for its own use; the control never reads them.
    const QStringList& Tag() const { return tag_; }
    void setTag(const QStringList& t);
    // A number that no other layer of the process bears (a layer made anew from a rewritten file
    // has a new one); never 0.
    uint64_t Serial() const { return serial_; }
    // The layer this one is drawn directly above (a theme's highlight above the theme): that very
    // layer, by its serial, whatever it is named later; 0 for a layer that rides on none. A layer
    // made anew in the base's place is another layer. The map's layer list keeps a rider above its
    // base whenever a layer is added or moved (Layers).
    uint64_t RidesOn() const { return ridesOn_; }
    void setRidesOn(const Layer& base);
    // The bounding box of the layer's content; an invalid rectangle (IsValid false) when empty.
    virtual Rectangle Extent() const = 0;
    virtual QString File() const = 0;

    // Changes with every change of a layer's name, tag or base anywhere in the process: with the
    // generation of a layer list (Layers::generation), the same count tells that the list's layers
    // are still found under the same names, marked as they were.
    static uint64_t edits();

private:
    static uint64_t nextSerial();
    QString name_;
    QStringList tag_;
    uint64_t ridesOn_ = 0;
    bool visible_ = true;
    uint64_t serial_ = nextSerial();
};

class LayerData;
class LayerSearch;

class MapLayer : public Layer {
public:
    // Files are found and read through io (the disk unless a test gives another); it must outlive
    // the layer and what it read.
    explicit MapLayer(vb::Io& io = vb::Io::disk());
    ~MapLayer() override;

    int LayerType() const override { return MapLayerType; }

    // Opens the shapefile (.shp with its .shx and .dbf, names resolved without regard to case).
    // A file that is missing or cannot be read raises a vb::Error (53 not found, 75 unreadable)
    // and leaves the layer as it was. Name becomes the file's base name when it is empty or still
    // the base name of the previous file; Symbol gets the defaults of the shape type. File gives
    // the name as stored, read as CP932 when it is not UTF-8 (vb::displayPath).
    void setFile(const QString& path);
    QString File() const override { return file_; }
    // Whether the files the layer read have changed on disk since it read them: written, replaced or
    // gone (LayerData::filesChanged); its features are then those of the file as it was. False
    // before a file is set.
    bool filesChanged() const;
    // The version of the files the layer read, as they were just before it read them
    // (LayerData::version); none before a file is set.
    ShapefileVersion version() const;

    gis::Symbol& Symbol() { return symbol_; }
    const gis::Symbol& Symbol() const { return symbol_; }
    void setSymbol(const gis::Symbol& s) { symbol_ = s; }

    // What colours the features: their classes, or null for the layer's symbol.
    std::shared_ptr<gis::ClassBreaksRenderer> Renderer() const { return renderer_; }
    void setRenderer(std::shared_ptr<gis::ClassBreaksRenderer> r) { renderer_ = std::move(r); }
    // The labels drawn over the features, whatever colours them; null for none.
    std::shared_ptr<gis::LabelRenderer> Labels() const { return labels_; }
    void setLabels(std::shared_ptr<gis::LabelRenderer> l) { labels_ = std::move(l); }

    // 21 point, 22 line, 23 polygon, 24 multipoint; 0 before a file is set.
    int ShapeType() const;
    // How far, in pixels of a surface of dpi dots per inch, the largest marker the layer draws
    // reaches from its point: half the marker and a pixel for its outline and smoothing. 0 for a
    // layer of lines or areas, and for one that draws only labels.
    double markerReach(double dpi) const;
    Rectangle Extent() const override;

    // All features, null shapes included.
    Recordset Records() const;
    // Features in relation to the shape (SearchRelation codes); ascending FeatureId. The
    // expression must be empty (no attribute filter is offered); another one raises
    // InvalidProcedureCall (5), as does an unknown relation code or no file.
    Recordset SearchShape(const Shape& shape, int relation, const QString& expression = {}) const;
    // Features whose distance to the shape is at most the distance (map units); ascending FeatureId.
    Recordset SearchByDistance(const Shape& shape, double distance, const QString& expression = {}) const;
    // The feature nearest the point within the tolerance (map units; a containing polygon is at
    // distance 0); on a tie the lowest FeatureId. Count() 0 when there is none.
    IdentifyResult Identify(const Point& point, double tolerance) const;

    // Properties set by name: "LabelField", "LabelColor", "LabelFont" (a QFont),
    // "LabelFont.Name", "LabelFont.Size", "LabelFont.Bold", "LabelFont.Italic" label the layer
    // through its labels (created when the layer has none), leaving what colours its features;
    // "Name", "Visible",
    // "Symbol.Color", "Symbol.Size", "Symbol.Style", "Symbol.Outline", "Symbol.OutlineColor".
    // Names compare without regard to case; another name raises NoSuchMethod (438).
    void setProperty(const QString& name, const QVariant& value);
    QVariant property(const QString& name) const;

    // For the renderer and the search: the features as read (null when no file is set).
    std::shared_ptr<const LayerData> data() const { return data_; }
    // Number of records (features, null ones included).
    int featureCount() const;
    // Where the label of feature i (0-based) stands, in map units: a point's at the point (the
    // first of a multipoint), a line's at the middle vertex of its first part, a polygon's inside it
    // on its largest part (polygonLabelPoint, search.h; found once per file), or at the centre of
    // its box when its rings enclose no area. False for a null feature or one out of range.
    bool labelPoint(int i, Point& at) const;
    // The 0-based record numbers of the non-null features whose boxes meet the rectangle,
    // ascending; through the layer's spatial index (built on first use, once per file).
    std::vector<int> featuresInBox(const Rectangle& box) const;

private:
    // The layer's search: its spatial index and the features' geometries kept between queries
    // (made on first use, once per file).
    LayerSearch& search() const;

    vb::Io* io_;
    QString file_;
    gis::Symbol symbol_;
    std::shared_ptr<gis::ClassBreaksRenderer> renderer_;
    std::shared_ptr<gis::LabelRenderer> labels_;
    std::shared_ptr<const LayerData> data_;
    mutable std::unique_ptr<LayerSearch> search_;
    // The label points of the polygons found so far; x is NaN until found.
    mutable std::vector<Point> polygonLabels_;
};

}  // namespace gis
