#include "platform/map/spatialindex.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace gis {

namespace detail {

namespace {
constexpr std::size_t kLargeBlock = 1u << 20;
constexpr std::size_t kHugePage = 2u << 20;
std::size_t mappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes);
    const std::size_t len = mappedLength(bytes);
    if (len < bytes || len + kHugePage < len) throw std::bad_alloc();
    // One huge page more than needed, so the block can start on a huge page boundary.
    void* raw = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (const std::size_t tail = (start + len + kHugePage) - (aligned + len)) ::munmap(reinterpret_cast<void*>(aligned + len), tail);
    void* p = reinterpret_cast<void*>(aligned);
    ::madvise(p, len, MADV_HUGEPAGE);  // a hint; without huge pages the block works all the same
    return p;
}

void freeLarge(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kLargeBlock) {
        ::operator delete(p);
        return;
    }
    ::munmap(p, mappedLength(bytes));
}

}  // namespace detail

namespace {

constexpr size_t kNodeCapacity = 16;

struct Key {
    double v;
    uint32_t i;
};

// Orders [first, last) into runs of `group` keys, every key of a run at most every key of the next
// (the order inside a run is left as it falls): what the packing needs, for less than a full sort.
void groupBy(Key* first, Key* last, size_t group) {
    while (size_t(last - first) > group) {
        const size_t runs = (size_t(last - first) + group - 1) / group;
        Key* mid = first + (runs / 2) * group;
        std::nth_element(first, mid, last, [](const Key& a, const Key& b) { return a.v < b.v; });
        groupBy(first, mid, group);
        first = mid;
    }
}

// Twice the centre of a box side (a NaN from infinite sides counts as 0, so the keys stay ordered).
double centre(double lo, double hi) {
    const double c = lo + hi;
    return c == c ? c : 0;
}

struct Sides {
    double x0, y0, x1, y1;
};

// Sort-tile-recursive order of n boxes (box(k) gives the sides of box k): slices by x, runs of
// kNodeCapacity by y within each slice. Returns the boxes' numbers in that order.
template <class Box>
detail::LargeVector<Key> strOrder(size_t n, Box box) {
    const size_t nodes = (n + kNodeCapacity - 1) / kNodeCapacity;
    const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const size_t perSlice = slices * kNodeCapacity;
    detail::LargeVector<Key> keys;
    keys.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const Sides b = box(k);
        keys.push_back({centre(b.x0, b.x1), static_cast<uint32_t>(k)});
    }
    groupBy(keys.data(), keys.data() + n, perSlice);
    for (size_t s = 0; s < n; s += perSlice) {
        const size_t end = std::min(n, s + perSlice);
        for (size_t k = s; k < end; ++k) {
            const Sides b = box(keys[k].i);
            keys[k].v = centre(b.y0, b.y1);
        }
        groupBy(keys.data() + s, keys.data() + end, kNodeCapacity);
    }
    return keys;
}

// Nodes over runs of kNodeCapacity consecutive boxes.
template <class Node, class Box>
std::vector<Node> nodesOver(size_t n, Box box) {
    std::vector<Node> out;
    out.reserve((n + kNodeCapacity - 1) / kNodeCapacity);
    for (size_t i = 0; i < n; i += kNodeCapacity) {
        const size_t end = std::min(n, i + kNodeCapacity);
        Sides b = box(i);
        Node e{b.x0, b.y0, b.x1, b.y1, static_cast<uint32_t>(i), static_cast<uint32_t>(end)};
        for (size_t k = i + 1; k < end; ++k) {
            b = box(k);
            e.x0 = std::min(e.x0, b.x0);
            e.y0 = std::min(e.y0, b.y0);
            e.x1 = std::max(e.x1, b.x1);
            e.y1 = std::max(e.y1, b.y1);
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace

SpatialIndex::SpatialIndex(std::span<const double> boxes) {
    detail::LargeVector<uint32_t> ids;
    const size_t n = boxes.size() / 4;
    ids.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double* b = &boxes[i * 4];
        if (std::isnan(b[0]) || std::isnan(b[1]) || std::isnan(b[2]) || std::isnan(b[3])) continue;
        ids.push_back(static_cast<uint32_t>(i));
    }
    if (ids.empty()) return;
    auto sidesAt = [](const double* b) { return Sides{b[0], b[1], b[2], b[3]}; };
    const detail::LargeVector<Key> order =
        strOrder(ids.size(), [&](size_t k) { return sidesAt(&boxes[size_t(ids[k]) * 4]); });
    items_.reserve(ids.size());
    itemBoxes_.reserve(ids.size() * 4);
    for (const Key& k : order) {
        const uint32_t id = ids[k.i];
        items_.push_back(static_cast<int>(id));
        itemBoxes_.insert(itemBoxes_.end(), &boxes[size_t(id) * 4], &boxes[size_t(id) * 4] + 4);
    }
    levels_.push_back(nodesOver<Node>(items_.size(), [&](size_t k) { return sidesAt(&itemBoxes_[k * 4]); }));
    while (levels_.back().size() > 1) {
        // Packing a level reorders it; the nodes above point into the new order.
        std::vector<Node>& below = levels_.back();
        auto nodeSides = [&](size_t k) { return Sides{below[k].x0, below[k].y0, below[k].x1, below[k].y1}; };
        const detail::LargeVector<Key> ord = strOrder(below.size(), nodeSides);
        std::vector<Node> reordered;
        reordered.reserve(below.size());
        for (const Key& k : ord) reordered.push_back(below[k.i]);
        below = std::move(reordered);
        std::vector<Node> upper = nodesOver<Node>(below.size(), nodeSides);
        levels_.push_back(std::move(upper));
    }
}

template <class Take>
void SpatialIndex::visit(const Rectangle& r, Take&& take) const {
    if (levels_.empty() || !r.IsValid()) return;
    const double qx0 = r.Left(), qy0 = r.Bottom(), qx1 = r.Right(), qy1 = r.Top();
    auto meets = [&](double x0, double y0, double x1, double y1) {
        return x0 <= qx1 && qx0 <= x1 && y0 <= qy1 && qy0 <= y1;
    };
    auto inside = [&](double x0, double y0, double x1, double y1) {
        return qx0 <= x0 && x1 <= qx1 && qy0 <= y0 && y1 <= qy1;
    };
    struct Item {
        size_t level;
        uint32_t node;
        bool inside;  // the node's box lies in r, and so does every box under it
    };
    std::vector<Item> stack;
    const size_t top = levels_.size() - 1;
    for (uint32_t i = 0; i < levels_[top].size(); ++i) stack.push_back({top, i, false});
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        const Node& nd = levels_[it.level][it.node];
        const bool in = it.inside || inside(nd.x0, nd.y0, nd.x1, nd.y1);
        if (!in && !meets(nd.x0, nd.y0, nd.x1, nd.y1)) continue;
        if (it.level == 0) {
            for (uint32_t k = nd.begin; k < nd.end; ++k) {
                const double* b = &itemBoxes_[size_t(k) * 4];
                if (in || inside(b[0], b[1], b[2], b[3])) take(items_[k], true);
                else if (meets(b[0], b[1], b[2], b[3])) take(items_[k], false);
            }
        } else {
            for (uint32_t k = nd.begin; k < nd.end; ++k) stack.push_back({it.level - 1, k, in});
        }
    }
}

void SpatialIndex::query(const Rectangle& r, std::vector<int>& out) const {
    visit(r, [&](int item, bool) { out.push_back(item); });
}

void SpatialIndex::query(const Rectangle& r, std::vector<int>& inside, std::vector<int>& meeting) const {
    visit(r, [&](int item, bool in) { (in ? inside : meeting).push_back(item); });
}

namespace {

bool crosses(const Point& a, const Point& b, double x, double y) {
    return (b.Y() > y) != (a.Y() > y) && x < a.X() + (y - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y());
}

bool insideRingSpan(const RingSpan& r, double x, double y) {
    bool in = false;
    for (int i = 0, j = r.n - 1; i < r.n; j = i++)
        if (crosses(r.p[j], r.p[i], x, y)) in = !in;
    return in;
}

// The even-odd test of one ring for many points: the ring's edges sorted into horizontal bands, so a
// test walks the edges of one band instead of the whole ring. An edge a horizontal ray can cross
// spans the ray's height, so it is in the ray's band; the crossing arithmetic is insideRingSpan's,
// and both give the same answer.
class RingBands {
public:
    RingBands(const RingSpan& r, double y0, double y1) : r_(r), y0_(y0) {
        const size_t n = static_cast<size_t>(r.n);
        // About four edges a band; fewer bands when long edges would fill too many.
        for (size_t bands = std::max<size_t>(1, n / 4);; bands = std::max<size_t>(1, bands / 2)) {
            bands_ = bands;
            scale_ = y1 > y0 ? static_cast<double>(bands) / (y1 - y0) : 0;
            size_t entries = 0;
            for (size_t i = 0; i < n; ++i) entries += span(i).second - span(i).first + 1;
            if (entries <= 8 * n || bands == 1) break;
        }
        start_.assign(bands_ + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            const auto [b0, b1] = span(i);
            for (size_t b = b0; b <= b1; ++b) ++start_[b + 1];
        }
        for (size_t b = 0; b < bands_; ++b) start_[b + 1] += start_[b];
        edges_.resize(start_[bands_]);
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const auto [b0, b1] = span(i);
            for (size_t b = b0; b <= b1; ++b) edges_[fill[b]++] = static_cast<uint32_t>(i);
        }
    }

    bool inside(double x, double y) const {
        const size_t b = band(y);
        bool in = false;
        for (uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
            const int i = static_cast<int>(edges_[k]);
            if (crosses(r_.p[i == 0 ? r_.n - 1 : i - 1], r_.p[i], x, y)) in = !in;
        }
        return in;
    }

private:
    size_t band(double y) const {
        const double f = std::floor((y - y0_) * scale_);
        if (!(f > 0)) return 0;
        return f >= static_cast<double>(bands_) ? bands_ - 1 : static_cast<size_t>(f);
    }
    // The bands of edge i, from the point before it to point i.
    std::pair<size_t, size_t> span(size_t i) const {
        const double ya = r_.p[i == 0 ? r_.n - 1 : i - 1].Y(), yb = r_.p[i].Y();
        return {band(std::min(ya, yb)), band(std::max(ya, yb))};
    }

    RingSpan r_;
    double y0_, scale_ = 0;
    size_t bands_ = 1;
    std::vector<uint32_t> start_;  // bands_ + 1 entries, into edges_
    std::vector<uint32_t> edges_;
};

// Rings of more points than this are tested through their bands.
constexpr int kBandedRing = 64;

}  // namespace

void nestRings(const std::vector<RingSpan>& rings, std::vector<int>& depth, std::vector<int>& parent) {
    const size_t n = rings.size();
    depth.assign(n, 0);
    parent.assign(n, -1);
    if (n < 2) return;
    std::vector<double> boxes(n * 4, std::nan(""));
    std::vector<double> boxArea(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (rings[i].n < 3) continue;
        double x0 = rings[i].p[0].X(), x1 = x0, y0 = rings[i].p[0].Y(), y1 = y0;
        for (int k = 1; k < rings[i].n; ++k) {
            x0 = std::min(x0, rings[i].p[k].X());
            x1 = std::max(x1, rings[i].p[k].X());
            y0 = std::min(y0, rings[i].p[k].Y());
            y1 = std::max(y1, rings[i].p[k].Y());
        }
        boxes[i * 4] = x0;
        boxes[i * 4 + 1] = y0;
        boxes[i * 4 + 2] = x1;
        boxes[i * 4 + 3] = y1;
        boxArea[i] = (x1 - x0) * (y1 - y0);
    }
    std::unique_ptr<SpatialIndex> index;
    if (n > 32) index = std::make_unique<SpatialIndex>(boxes);
    // A large ring around many others (a mainland among its islands) is tested once for each of
    // them: banded on its first test.
    std::vector<std::unique_ptr<RingBands>> banded(n);
    std::vector<int> cand;
    for (size_t i = 0; i < n; ++i) {
        if (rings[i].n < 3) continue;
        // The middle of the first edge: a vertex shared with another ring would count ambiguously.
        const double px = (rings[i].p[0].X() + rings[i].p[1].X()) / 2, py = (rings[i].p[0].Y() + rings[i].p[1].Y()) / 2;
        cand.clear();
        if (index) {
            index->query(Rectangle(px, py, px, py), cand);
        } else {
            for (size_t j = 0; j < n; ++j) cand.push_back(static_cast<int>(j));
        }
        double best = 0;
        for (int j : cand) {
            const size_t u = static_cast<size_t>(j);
            if (u == i || rings[u].n < 3) continue;
            const double* b = &boxes[u * 4];
            if (px < b[0] || px > b[2] || py < b[1] || py > b[3]) continue;
            if (rings[u].n > kBandedRing) {
                if (!banded[u]) banded[u] = std::make_unique<RingBands>(rings[u], b[1], b[3]);
                if (!banded[u]->inside(px, py)) continue;
            } else if (!insideRingSpan(rings[u], px, py)) {
                continue;
            }
            ++depth[i];
            if (parent[i] < 0 || boxArea[u] < best) {
                parent[i] = j;
                best = boxArea[u];
            }
        }
    }
}

}  // namespace gis
