#pragma once
// The map's state as a value, without a widget: the layer list, the area shown, the background and
// the size of the drawing surface in pixels. The widget (widget/mapcontrol.h) shows it and the
// renderer (render.h) draws it.
#include <QPointF>
#include <QSize>
#include <cstdint>
#include <vector>

#include "platform/map/layers.h"
#include "platform/map/shapes.h"
#include "platform/map/symbol.h"

namespace gis {

// Map units <-> pixels of a drawing surface: pixel (0, 0) is the top left corner of the extent,
// x grows to the right, y downwards; map Y grows upwards.
//
// A drawing surface of w pixels runs from 0 to w, and what lies at w belongs to no pixel of it (the
// painter puts a coordinate x in pixel floor(x)). So that the extent's right and bottom edges are
// drawn too, the extent is laid onto the first n - 1 pixels of the surface's longer side n (one
// pixel's length less than the whole surface, both ways at one scale): its right and bottom edges
// fall in the last column and row. The mouse, the tracks, the printed page and the drawing all go
// through this one transform.
class MapTransform {
public:
    MapTransform() = default;
    // extent must already have the surface's aspect (Map::Extent() gives such a one).
    MapTransform(const Rectangle& extent, double widthPx, double heightPx);
    // The share of a surface of w x h pixels that the extent covers along each side: (n - 1) / n
    // for the longer side n (a half for a surface of one pixel).
    static double coverage(double widthPx, double heightPx);
    double left() const { return left_; }
    double top() const { return top_; }
    double unitsPerPixel() const { return upp_; }
    double pixelsPerUnit() const { return ppu_; }
    double widthPx() const { return w_; }
    double heightPx() const { return h_; }
    QPointF toPixel(double x, double y) const { return {(x - left_) * ppu_, (top_ - y) * ppu_}; }
    Point toMap(const QPointF& px) const { return {left_ + px.x() * upp_, top_ - px.y() * upp_}; }
    // The map area of the surface: the extent and the strip (a pixel wide at most) right of and
    // below it.
    Rectangle extent() const { return {left_, top_ - h_ * upp_, left_ + w_ * upp_, top_}; }

private:
    double left_ = 0, top_ = 1, upp_ = 1, ppu_ = 1, w_ = 1, h_ = 1;
};

class Map {
public:
    Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    gis::Layers& Layers() { return layers_; }
    const gis::Layers& Layers() const { return layers_; }

    // The area shown: the last assigned extent widened in one direction about its centre to the
    // aspect of the surface. An empty map shows (0, 0)-(100, 100) until something is assigned; the
    // first layer added to an empty map brings its own extent (with the margin that FullExtent
    // gives a layer of markers), unless it is added as one that keeps the extent (Layers::Add).
    Rectangle Extent() const;
    // Shows the rectangle. A rectangle that shows no area (zero width and height, a point), an
    // inverted one or one with a non-finite side is ignored: the map keeps what it shows. Returns
    // whether the rectangle was taken.
    bool setExtent(const Rectangle& r);
    // The union of the extents of the layers (layers without a valid extent, such as an empty
    // shapefile with its inverted box, do not count). A map without such layers gives its current
    // extent; a union without area (one point) gives the current extent's size about that point.
    // Where layers draw markers, the union is widened so that, shown on the present surface, a
    // marker centred on its edge is drawn whole: the map shows every feature, not half of some.
    Rectangle FullExtent() const;

    ColorRef BackColor() const { return backColor_; }
    void setBackColor(ColorRef c);

    // The drawing surface in pixels (at least 1 x 1).
    QSize size() const { return size_; }
    void setSize(QSize s);

    MapTransform transform() const;
    // A transform of the shown extent onto another surface (a printed page), keeping the area
    // shown whole: the extent is widened to that surface's aspect.
    MapTransform transformFor(double widthPx, double heightPx) const;

    // Changes whenever something that a drawing shows changes: the layer list, the extent, the
    // size, the background.
    uint64_t generation() const { return generation_ + layers_.generation(); }

    // What a drawing shows, to tell whether a map changed between two moments: the layers in
    // order with their files, symbols, renderers and visibility, the extent, the size, the
    // background.
    struct Scene {
        std::vector<LayerPtr> layers;
        std::vector<Symbol> symbols;
        std::vector<const void*> renderers;
        std::vector<const void*> data;    // what a vector layer read from its file
        std::vector<QString> files;
        std::vector<bool> visible;
        Rectangle extent;
        QSize size;
        ColorRef back = 0;
        bool operator==(const Scene&) const = default;
    };
    Scene scene() const;

    // The rectangle widened about its centre to the aspect w : h; one of that aspect already comes
    // back as it is.
    static Rectangle fitToAspect(const Rectangle& r, double w, double h);

private:
    void layerAddedToEmpty(const gis::Layer& layer);
    // The box widened on every side so that, shown on the present surface, a margin of reachPx
    // pixels surrounds it; the box itself when there is no room for one.
    Rectangle withMarkersWhole(const Rectangle& box, double reachPx) const;
    // Whether the rectangle can be shown on the surface (see setExtent).
    bool fits(const Rectangle& r) const;

    gis::Layers layers_;
    Rectangle requested_{0, 0, 100, 100};
    ColorRef backColor_ = color::White;
    QSize size_{1, 1};
    uint64_t generation_ = 0;
};

}  // namespace gis
