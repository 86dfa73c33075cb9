#pragma once
// A packed R-tree built once by sort-tile-recursive over the feature boxes of a layer (16 entries a
// node). Queries return the items whose closed boxes meet a rectangle.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/map/shapes.h"

namespace gis {

namespace detail {
// Storage for the large arrays of a layer and its index. Blocks of a megabyte and more are mapped from the
// system in 2 MB aligned runs marked for huge pages: a million-feature layer then fills its arrays
// with a few hundred page faults instead of tens of thousands. Smaller blocks come from the heap.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* p, std::size_t bytes) noexcept;

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
}  // namespace detail

class SpatialIndex {
public:
    // boxes: four doubles an item (xmin, ymin, xmax, ymax); items with NaN boxes are left out.
    explicit SpatialIndex(std::span<const double> boxes);
    // Appends the matching item numbers to out, in no particular order.
    void query(const Rectangle& r, std::vector<int>& out) const;
    // The same, those whose boxes lie in r (sides included) to inside, the others to meeting.
    void query(const Rectangle& r, std::vector<int>& inside, std::vector<int>& meeting) const;
    int size() const { return static_cast<int>(items_.size()); }

private:
    template <class Take>
    void visit(const Rectangle& r, Take&& take) const;

    struct Node {
        double x0, y0, x1, y1;
        uint32_t begin, end;  // children: nodes of the level below, or items_ for the leaves
    };
    detail::LargeVector<int> items_;
    detail::LargeVector<double> itemBoxes_;  // in items_ order
    std::vector<std::vector<Node>> levels_;  // levels_[0]: leaves; back(): the root level
};

// How the rings of a polygon nest, by the even-odd rule: depth[i] counts the rings around ring i
// (even: it adds area; odd: a hole), parent[i] is the innermost ring around it (-1 for none).
// Rings with fewer than three points are left at depth 0 without parent. Ring boxes go through a
// spatial index when there are many rings, so a feature of many islands costs n log n, not n².
struct RingSpan {
    const Point* p;
    int n;
};
void nestRings(const std::vector<RingSpan>& rings, std::vector<int>& depth, std::vector<int>& parent);

}  // namespace gis
