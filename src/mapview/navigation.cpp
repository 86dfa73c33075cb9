/*
 * Keeps the zoom and pan history as a fixed array with a count, and works out the zoom-out extent
 * from the extent shown, the tracked rectangle and the press point.
 */
#include "mapview/navigation.h"

#include "platform/vb/error.h"

namespace mapview {

void ExtentHistory::push(const gis::Rectangle& extent) {
    if (count_ == Kept) {
        // Copies place i+1 into place i for i from 0 to 9, moving all ten entries down one place.
        for (int i = 0; i < Kept; ++i) places_[i] = places_[i + 1];
        count_ = Kept - 1;
    }
    places_[count_] = extent;
    ++count_;
}

const gis::Rectangle& ExtentHistory::at(int place) const {
    if (place < 0 || place >= Places) vb::raise(vb::err::SubscriptOutOfRange);
    return places_[place];
}

std::optional<gis::Rectangle> ZoomOutExtent(const gis::Rectangle& e, const gis::Rectangle& r, const gis::Point& p) {
    gis::Rectangle out = e;
    const gis::Point c = e.Center();
    if (r.Width() == 0 && r.Height() == 0) {
        out.ScaleRectangle(1.5);
    } else {
        if (r.Height() == 0 || r.Width() == 0) return std::nullopt;
        const double a = e.Height() / r.Height();
        const double b = e.Width() / r.Width();
        out.ScaleRectangle(a > b ? a : b);
    }
    out.Offset(p.X() - c.X(), p.Y() - c.Y());
    return out;
}

}  // namespace mapview
