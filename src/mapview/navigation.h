#pragma once
// The map window's navigation arithmetic without a widget: the extent history that the zoom and
// pan tools keep, and the extent the zoom-out tool shows.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/map/shapes.h"

namespace mapview {

// ZoomHist and ZoomCount of a map window: the extent after each zoom box in, zoom out and pan,
// oldest first. Of the eleven places (0 to 10) ten are in use at most: the step after the tenth
// moves every entry one place down, dropping the oldest, before the new extent goes in.
class ExtentHistory {
public:
    static constexpr int Places = 11;
    static constexpr int16_t Kept = 10;

    void push(const gis::Rectangle& extent);
    int16_t count() const { return count_; }
    // Places 0 to 10; another raises SubscriptOutOfRange (9). A place not yet written is empty.
    const gis::Rectangle& at(int place) const;

private:
    std::array<gis::Rectangle, Places> places_{};
    int16_t count_ = 0;
};

// The extent the zoom-out tool shows, given the extent shown `e`, the rectangle `r` tracked from
// the press and the map point `p` of the press:
// - a click (r without width and height): e one and a half times as wide and high, centred on p;
// - a box: e scaled by the larger of e.Height / r.Height and e.Width / r.Width, so that the whole
//   former extent fits the box's size on screen, centred on p (the corner where the drag began).
// A box without height or without width gives no extent: the press changes nothing.
std::optional<gis::Rectangle> ZoomOutExtent(const gis::Rectangle& e, const gis::Rectangle& r, const gis::Point& p);

}  // namespace mapview
