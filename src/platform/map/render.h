#pragma once
// Draws the map's state with QPainter, with no widget: the layers bottom-up in their symbols,
// renderers and images, and the shapes and texts drawn on top. Tests and benchmarks call it
// directly; the map widget draws its cache with it and the print path a page.
//
// Large layers stay interactive because features far below a pixel are not drawn as shapes: a
// feature whose box covers less than two pixels each way is one block of the pixels its box
// touches, and vertices of a larger feature that fall in the pixel of the vertex before are
// skipped.
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>

#include "platform/map/map.h"
#include "platform/map/records.h"
#include "platform/map/shapes.h"
#include "platform/map/symbol.h"

namespace gis {

class MapLayer;
class ImageLayer;

class MapRenderer {
public:
    // Fills the image with the map's background and draws every visible layer from the bottom
    // (the last position) to the top (position 0). afterLayer(index) runs after each layer,
    // invisible ones included, with no painter open on the image, so it may draw on it. The
    // image is made anew when its size differs from the map's.
    static void render(const Map& map, QImage& image, const std::function<void(int)>& afterLayer = {});

    // The same on any painter (a printed page): the layers of the map through the transform,
    // the background first.
    static void renderTo(QPainter& painter, const Map& map, const MapTransform& t);

    // One layer. raster: the painter's image when it paints on one (enables direct pixel writes
    // for the features below a pixel), else null.
    static void drawLayer(QPainter& painter, QImage* raster, const gis::Layer& layer, const MapTransform& t);

    static void drawShape(QPainter& painter, const MapTransform& t, const Shape& shape, const Symbol& symbol);
    static void drawRecordset(QPainter& painter, const MapTransform& t, const FeatureRecordset& records,
                              const Symbol& symbol);
    // Text at a point (or the centre of a rectangle or ellipse, or inside a polygon where its
    // layer's label would stand: polygonLabelPoint, search.h), or along the first segment of a
    // line. A symbol Height of 0 uses the font's own point size.
    static void drawText(QPainter& painter, const MapTransform& t, const QString& text, const Shape& shape,
                         const TextSymbol& symbol);
};

// Clears the upper halves of the vector registers (vzeroupper) where the processor has them. Qt's
// drawing (a bare QImage::fill among it) runs code built for wider registers and may leave them
// dirty; until they are cleared, code built for the plain 128-bit instructions (as ours is) runs
// several times slower on some processors. The renderer calls it before its own loops, and every
// drawing call of the map leaves them clean when it returns (VectorStateGuard), so that the ordinary
// code that runs next in the thread (a search, a table read after a redraw) does not pay for it.
void clearUpperVectorState();

// Clears them when it goes out of scope, however the scope ends (the drawing call returns or
// raises).
class VectorStateGuard {
public:
    VectorStateGuard() = default;
    ~VectorStateGuard() { clearUpperVectorState(); }
    VectorStateGuard(const VectorStateGuard&) = delete;
    VectorStateGuard& operator=(const VectorStateGuard&) = delete;
};

}  // namespace gis
