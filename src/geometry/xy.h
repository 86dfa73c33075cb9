#pragma once
// A point of the geometry operations, in map units.

namespace geometry {

struct XY {
    double x = 0, y = 0;
    bool operator==(const XY&) const = default;
};

}  // namespace geometry
