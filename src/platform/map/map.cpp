#include "platform/map/map.h"

#include <algorithm>
#include <cmath>

namespace gis {

namespace {

bool finite(const Rectangle& r) {
    return std::isfinite(r.Left()) && std::isfinite(r.Right()) && std::isfinite(r.Top()) &&
           std::isfinite(r.Bottom());
}

// A rectangle that can be shown: finite, not inverted, with some area or at least some length.
bool showable(const Rectangle& r) {
    return finite(r) && r.Width() >= 0 && r.Height() >= 0 && (r.Width() > 0 || r.Height() > 0);
}

// The resolution of the images the map is drawn into, which marker sizes in points are drawn at.
constexpr double kImageDpi = 96;

double markerReach(const Layer& layer) {
    const auto* ml = dynamic_cast<const MapLayer*>(&layer);
    return ml ? ml->markerReach(kImageDpi) : 0;
}

}  // namespace

MapTransform::MapTransform(const Rectangle& extent, double widthPx, double heightPx)
    : left_(extent.Left()), top_(extent.Top()), w_(std::max(widthPx, 1.0)), h_(std::max(heightPx, 1.0)) {
    double upp = extent.Width() / (w_ * coverage(w_, h_));
    if (!(upp > 0) || !std::isfinite(upp)) upp = 1;
    upp_ = upp;
    ppu_ = 1 / upp;
}

double MapTransform::coverage(double widthPx, double heightPx) {
    const double n = std::max({widthPx, heightPx, 1.0});
    return n >= 2 ? (n - 1) / n : 0.5;
}

Map::Map() {
    layers_.setAddedToEmptyHandler([this](const Layer& layer) { layerAddedToEmpty(layer); });
}

void Map::layerAddedToEmpty(const gis::Layer& layer) {
    Rectangle e = layer.Extent();
    if (!e.IsValid()) return;
    if (e.Width() <= 0 && e.Height() <= 0) {
        // One point: keep the present size about it.
        Rectangle cur = requested_;
        e = Rectangle(e.Left() - cur.Width() / 2, e.Bottom() - cur.Height() / 2,
                      e.Left() + cur.Width() / 2, e.Bottom() + cur.Height() / 2);
    } else {
        e = withMarkersWhole(e, markerReach(layer));
    }
    // As an assigned extent: one whose width or aspect fitting overflows would show nothing at all.
    if (!fits(e)) return;
    requested_ = e;
    ++generation_;
}

bool Map::fits(const Rectangle& r) const {
    if (!showable(r)) return false;
    const Rectangle fitted = fitToAspect(r, size_.width(), size_.height());
    return finite(fitted) && fitted.Width() > 0;
}

Rectangle Map::fitToAspect(const Rectangle& r, double w, double h) {
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);
    const double ew = r.Width();
    const double eh = r.Height();
    // A rectangle of the map's shape to well within a pixel is shown as it is, so that an extent
    // read back and assigned again (a saved project opened) shows the very same rectangle.
    const double across = ew * h, down = eh * w;
    if (std::isfinite(across) && std::isfinite(down) && std::abs(across - down) <= 1e-9 * std::max(across, down))
        return r;
    // The side that is long enough keeps its bounds; the other one widens about its centre.
    if (across > down) {
        const double cy = (r.Bottom() + r.Top()) / 2;
        const double half = ew * h / w / 2;
        return {r.Left(), cy - half, r.Right(), cy + half};
    }
    const double cx = (r.Left() + r.Right()) / 2;
    const double half = eh * w / h / 2;
    return {cx - half, r.Bottom(), cx + half, r.Top()};
}

Rectangle Map::Extent() const { return fitToAspect(requested_, size_.width(), size_.height()); }

bool Map::setExtent(const Rectangle& r) {
    ++generation_;  // an assignment redraws even when it changes nothing
    if (!fits(r)) return false;
    requested_ = r;
    return true;
}

Rectangle Map::withMarkersWhole(const Rectangle& box, double reachPx) const {
    // The pixels the extent is laid onto (MapTransform).
    const double share = MapTransform::coverage(size_.width(), size_.height());
    const double w = size_.width() * share, h = size_.height() * share;
    if (!(reachPx > 0) || w <= 2 * reachPx || h <= 2 * reachPx) return box;
    // A margin of d map units on every side; shown on the surface at u units a pixel it must be at
    // least reachPx * u, where u is the larger of (width + 2d) / w and (height + 2d) / h.
    const double d = std::max(reachPx * box.Width() / (w - 2 * reachPx), reachPx * box.Height() / (h - 2 * reachPx));
    const Rectangle wide(box.Left() - d, box.Bottom() - d, box.Right() + d, box.Top() + d);
    return d > 0 && finite(wide) ? wide : box;
}

Rectangle Map::FullExtent() const {
    Rectangle all;
    bool any = false;
    double reach = 0;
    for (const LayerPtr& l : layers_) {
        Rectangle e = l->Extent();
        if (!e.IsValid()) continue;
        reach = std::max(reach, markerReach(*l));
        if (!any) {
            all = e;
            any = true;
        } else {
            all.Union(e);
        }
    }
    if (!any) return Extent();
    if (all.Width() <= 0 && all.Height() <= 0) {
        const Rectangle cur = Extent();
        const Point c = all.Center();
        return {c.X() - cur.Width() / 2, c.Y() - cur.Height() / 2, c.X() + cur.Width() / 2,
                c.Y() + cur.Height() / 2};
    }
    return withMarkersWhole(all, reach);
}

void Map::setBackColor(ColorRef c) {
    backColor_ = c;
    ++generation_;
}

void Map::setSize(QSize s) {
    s = s.expandedTo(QSize(1, 1));
    if (s == size_) return;
    size_ = s;
    ++generation_;
}

Map::Scene Map::scene() const {
    Scene sc;
    sc.layers = layers_.items();
    for (const LayerPtr& l : sc.layers) {
        const auto* ml = dynamic_cast<const MapLayer*>(l.get());
        sc.symbols.push_back(ml ? ml->Symbol() : Symbol());
        sc.renderers.push_back(ml ? ml->Renderer().get() : nullptr);
        sc.renderers.push_back(ml ? ml->Labels().get() : nullptr);
        sc.data.push_back(ml ? ml->data().get() : nullptr);
        sc.files.push_back(l->File());
        sc.visible.push_back(l->Visible());
    }
    sc.extent = requested_;
    sc.size = size_;
    sc.back = backColor_;
    return sc;
}

MapTransform Map::transform() const { return {Extent(), double(size_.width()), double(size_.height())}; }

MapTransform Map::transformFor(double widthPx, double heightPx) const {
    return {fitToAspect(Extent(), widthPx, heightPx), widthPx, heightPx};
}

}  // namespace gis
