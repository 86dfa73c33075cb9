#include "platform/map/spatialindex.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace gis {

namespace {

constexpr size_t kNodeCapacity = 16;

struct Entry {
    double x0, y0, x1, y1;
    uint32_t begin, end;
    double cx() const { return x0 + x1; }
    double cy() const { return y0 + y1; }
};

// Sort-tile-recursive packing of one level: slices by x, runs by y within each slice.
std::vector<Entry> packLevel(std::vector<Entry>& in, std::vector<uint32_t>* order) {
    const size_t n = in.size();
    const size_t nodes = (n + kNodeCapacity - 1) / kNodeCapacity;
    const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const size_t perSlice = slices * kNodeCapacity;
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
    std::sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) { return in[a].cx() < in[b].cx(); });
    for (size_t s = 0; s < n; s += perSlice) {
        auto first = idx.begin() + static_cast<ptrdiff_t>(s);
        auto last = idx.begin() + static_cast<ptrdiff_t>(std::min(n, s + perSlice));
        std::sort(first, last, [&](uint32_t a, uint32_t b) { return in[a].cy() < in[b].cy(); });
    }
    std::vector<Entry> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = in[idx[i]];
    if (order) *order = std::move(idx);
    in = std::move(sorted);
    std::vector<Entry> out;
    out.reserve(nodes);
    for (size_t i = 0; i < n; i += kNodeCapacity) {
        const size_t end = std::min(n, i + kNodeCapacity);
        Entry e{in[i].x0, in[i].y0, in[i].x1, in[i].y1, static_cast<uint32_t>(i), static_cast<uint32_t>(end)};
        for (size_t k = i + 1; k < end; ++k) {
            e.x0 = std::min(e.x0, in[k].x0);
            e.y0 = std::min(e.y0, in[k].y0);
            e.x1 = std::max(e.x1, in[k].x1);
            e.y1 = std::max(e.y1, in[k].y1);
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace

SpatialIndex::SpatialIndex(const std::vector<double>& boxes) {
    std::vector<Entry> entries;
    std::vector<int> ids;
    const size_t n = boxes.size() / 4;
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double* b = &boxes[i * 4];
        if (std::isnan(b[0]) || std::isnan(b[1]) || std::isnan(b[2]) || std::isnan(b[3])) continue;
        entries.push_back({b[0], b[1], b[2], b[3], 0, 0});
        ids.push_back(static_cast<int>(i));
    }
    if (entries.empty()) return;
    std::vector<uint32_t> order;
    std::vector<Entry> level = packLevel(entries, &order);
    items_.resize(ids.size());
    itemBoxes_.resize(ids.size() * 4);
    for (size_t i = 0; i < order.size(); ++i) {
        items_[i] = ids[order[i]];
        itemBoxes_[i * 4] = entries[i].x0;
        itemBoxes_[i * 4 + 1] = entries[i].y0;
        itemBoxes_[i * 4 + 2] = entries[i].x1;
        itemBoxes_[i * 4 + 3] = entries[i].y1;
    }
    auto toNodes = [](const std::vector<Entry>& es) {
        std::vector<Node> nodes;
        nodes.reserve(es.size());
        for (const Entry& e : es) nodes.push_back({e.x0, e.y0, e.x1, e.y1, e.begin, e.end});
        return nodes;
    };
    levels_.push_back(toNodes(level));
    while (level.size() > 1) {
        // Packing the level reorders it; the level below must follow that order.
        std::vector<uint32_t> ord;
        std::vector<Entry> upper = packLevel(level, &ord);
        std::vector<Node>& below = levels_.back();
        std::vector<Node> reordered(below.size());
        for (size_t i = 0; i < ord.size(); ++i) reordered[i] = below[ord[i]];
        below = std::move(reordered);
        levels_.push_back(toNodes(upper));
        level = std::move(upper);
    }
}

void SpatialIndex::query(const Rectangle& r, std::vector<int>& out) const {
    if (levels_.empty() || !r.IsValid()) return;
    const double qx0 = r.Left(), qy0 = r.Bottom(), qx1 = r.Right(), qy1 = r.Top();
    auto meets = [&](double x0, double y0, double x1, double y1) {
        return x0 <= qx1 && qx0 <= x1 && y0 <= qy1 && qy0 <= y1;
    };
    struct Item {
        size_t level;
        uint32_t node;
    };
    std::vector<Item> stack;
    const size_t top = levels_.size() - 1;
    for (uint32_t i = 0; i < levels_[top].size(); ++i) stack.push_back({top, i});
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        const Node& nd = levels_[it.level][it.node];
        if (!meets(nd.x0, nd.y0, nd.x1, nd.y1)) continue;
        if (it.level == 0) {
            for (uint32_t k = nd.begin; k < nd.end; ++k) {
                const double* b = &itemBoxes_[size_t(k) * 4];
                if (meets(b[0], b[1], b[2], b[3])) out.push_back(items_[k]);
            }
        } else {
            for (uint32_t k = nd.begin; k < nd.end; ++k) stack.push_back({it.level - 1, k});
        }
    }
}

namespace {

bool insideRingSpan(const RingSpan& r, double x, double y) {
    bool in = false;
    for (int i = 0, j = r.n - 1; i < r.n; j = i++) {
        const double xi = r.p[i].X(), yi = r.p[i].Y(), xj = r.p[j].X(), yj = r.p[j].Y();
        if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) in = !in;
    }
    return in;
}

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
            if (!insideRingSpan(rings[u], px, py)) continue;
            ++depth[i];
            if (parent[i] < 0 || boxArea[u] < best) {
                parent[i] = j;
                best = boxArea[u];
            }
        }
    }
}

}  // namespace gis
