#include "geometry/network.h"

#include <algorithm>
#include <array>
#include <climits>
#include <bit>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "core/velmm1.h"
#include "geometry/network_geos.h"
#include "platform/vb/error.h"

namespace geometry::cleaning {

namespace {

// Exact point keys: -0 and 0 are one coordinate, as the comparisons of the buffer see them.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v == 0 ? 0.0 : v); }

uint64_t mix(uint64_t h, uint64_t v) {
    v *= 0x9E3779B97F4A7C15ull;
    v ^= v >> 32;
    return (h ^ v) * 0x100000001B3ull + 0x7F4A7C15ull;
}

// Whole and other round coordinates leave the low bits of a mix alike; the final scramble spreads
// every bit over the low ones that a table takes.
uint64_t scramble(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

struct Segment {
    XY a, b;  // a before b in point order, so a segment and its reverse are one key
    bool operator==(const Segment&) const = default;
};

Segment segmentKey(const XY& p, const XY& q) {
    const bool pFirst = p.x < q.x || (p.x == q.x && p.y < q.y);
    return pFirst ? Segment{p, q} : Segment{q, p};
}

// A 64-bit key of the segment between p and q, the same either way round.
uint64_t segmentBits(const XY& p, const XY& q) {
    const Segment s = segmentKey(p, q);
    return mix(mix(mix(bits(s.a.x), bits(s.a.y)), bits(s.b.x)), bits(s.b.y));
}

// A segment of one feature, either way round.
struct FeatureSegment {
    Segment s;
    int32_t feature;
    bool operator==(const FeatureSegment&) const = default;
};

struct FeatureSegmentHash {
    size_t operator()(const FeatureSegment& k) const {
        return static_cast<size_t>(scramble(mix(segmentBits(k.s.a, k.s.b), static_cast<uint64_t>(k.feature))));
    }
};

}  // namespace

size_t PointHash::operator()(const XY& p) const { return static_cast<size_t>(scramble(mix(bits(p.x), bits(p.y)))); }

PointIndex::PointIndex(size_t expected) {
    size_t n = 16;
    while (n < 2 * expected) n *= 2;
    slots_.resize(n);
}

size_t PointIndex::slotOf(const XY& p) const {
    const size_t mask = slots_.size() - 1;
    size_t k = PointHash{}(p) & mask;
    while (slots_[k].used && !(slots_[k].p.x == p.x && slots_[k].p.y == p.y)) k = (k + 1) & mask;
    return k;
}

void PointIndex::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.used) slots_[slotOf(s.p)] = s;
}

int32_t& PointIndex::at(const XY& p, int32_t fresh) {
    size_t k = slotOf(p);
    if (!slots_[k].used) {
        if (2 * (used_ + 1) > slots_.size()) {
            grow();
            k = slotOf(p);
        }
        slots_[k] = {p, fresh, true};
        ++used_;
    }
    return slots_[k].value;
}

const int32_t* PointIndex::find(const XY& p) const {
    const size_t k = slotOf(p);
    return slots_[k].used ? &slots_[k].value : nullptr;
}

bool IsFeatureMark(double x, double y) { return x == FeatureMarkX && y == 0; }
bool IsPartMark(double x, double y) { return x == PartMarkX && y == 0; }

std::vector<Polyline> ReadLines(const double* x, const double* y, int64_t count) {
    std::vector<Polyline> lines;
    Polyline line;
    auto close = [&] {
        if (line.size() >= 2) lines.push_back(std::move(line));
        line.clear();
    };
    for (int64_t i = 0; i < count; ++i) {
        if (IsMark(x[i], y[i])) {
            close();
            continue;
        }
        const XY p{x[i], y[i]};
        if (line.empty() || !(line.back() == p)) line.push_back(p);
    }
    close();
    return lines;
}

int32_t DropDuplicateFeatures(VELMM1& m1) {
    const int64_t count = std::clamp<int64_t>(m1.VertexCount, 0, std::min(m1.VertexX.size(), m1.VertexY.size()));
    const double* x = m1.VertexX.data();
    const double* y = m1.VertexY.data();

    // Feature f holds entries first .. next - 1: its vertices and its FeatureMark, or for the last
    // feature whatever follows the last mark (a selection's buffer ends its last feature without
    // one). The mark takes no part in the comparison: entries first .. end - 1 are compared.
    struct Feature {
        int64_t first, next, end;
    };
    std::vector<Feature> features;
    int64_t start = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (!IsFeatureMark(x[i], y[i])) continue;
        features.push_back({start, i + 1, i});
        start = i + 1;
    }
    features.push_back({start, count, count});

    // For each point, the features whose compared entries hold it: a list through `links` from
    // heads[point], and their number.
    struct Link {
        int32_t feature, next;
    };
    PointIndex points(static_cast<size_t>(count));
    std::vector<int32_t> heads, holders;
    std::vector<Link> links;
    links.reserve(static_cast<size_t>(count));
    // The segments of each feature: each pair of neighbouring entries at two points, either way round.
    std::unordered_set<FeatureSegment, FeatureSegmentHash> segments;
    segments.reserve(static_cast<size_t>(count));
    auto segmentAt = [&](int64_t i) { return segmentKey(XY{x[i], y[i]}, XY{x[i + 1], y[i + 1]}); };
    auto isSegment = [&](int64_t i) { return !(x[i] == x[i + 1] && y[i] == y[i + 1]); };
    for (size_t f = 0; f < features.size(); ++f) {
        for (int64_t i = features[f].first; i + 1 < features[f].end; ++i)
            if (isSegment(i)) segments.insert({segmentAt(i), static_cast<int32_t>(f)});
        for (int64_t i = features[f].first; i < features[f].end; ++i) {
            const int32_t id = points.at(XY{x[i], y[i]}, static_cast<int32_t>(heads.size()));
            if (static_cast<size_t>(id) == heads.size()) {
                heads.push_back(-1);
                holders.push_back(0);
            }
            int32_t& head = heads[static_cast<size_t>(id)];
            if (head >= 0 && links[static_cast<size_t>(head)].feature == static_cast<int32_t>(f)) continue;
            links.push_back({static_cast<int32_t>(f), head});
            head = static_cast<int32_t>(links.size() - 1);
            ++holders[static_cast<size_t>(id)];
        }
    }
    auto pointId = [&](int64_t i) { return static_cast<size_t>(*points.find(XY{x[i], y[i]})); };
    auto holds = [&](size_t id, int32_t u) {
        for (int32_t l = heads[id]; l >= 0; l = links[static_cast<size_t>(l)].next)
            if (links[static_cast<size_t>(l)].feature == u) return true;
        return false;
    };

    // Feature by feature in buffer order, a feature that runs along another feature not dropped
    // before it is dropped: every entry occurs in the other and every segment is one of the other's.
    // Features still to come count too, so of two equal features the first goes. An empty feature
    // goes whenever another feature stays. A line that only joins entries of another (a diagonal
    // between two corners of a ring, a cut line snapped to two of its vertices) divides it and stays.
    std::vector<char> dropped(features.size(), 0);
    int32_t droppedCount = 0;
    for (size_t f = 0; f < features.size(); ++f) {
        const Feature& ft = features[f];
        const auto self = static_cast<int32_t>(f);
        bool drop = false;
        if (ft.end == ft.first) {
            for (size_t u = 0; u < features.size() && !drop; ++u) drop = u != f && !dropped[u];
        } else {
            // The candidates are the features that hold the entry fewest features hold; an entry
            // that no other feature holds keeps the feature.
            size_t fewest = pointId(ft.first);
            for (int64_t i = ft.first; i < ft.end && holders[fewest] > 1; ++i) {
                const size_t id = pointId(i);
                if (holders[id] < holders[fewest]) fewest = id;
            }
            for (int32_t l = heads[fewest]; l >= 0 && !drop && holders[fewest] > 1; l = links[static_cast<size_t>(l)].next) {
                const int32_t u = links[static_cast<size_t>(l)].feature;
                if (u == self || dropped[static_cast<size_t>(u)]) continue;
                bool along = true;
                for (int64_t i = ft.first; i < ft.end && along; ++i) along = holds(pointId(i), u);
                for (int64_t i = ft.first; i + 1 < ft.end && along; ++i)
                    along = !isSegment(i) || segments.contains({segmentAt(i), u});
                drop = along;
            }
        }
        if (drop) {
            dropped[f] = 1;
            if (ft.end > ft.first) ++droppedCount;
        }
    }

    std::vector<double> px, py;
    px.reserve(static_cast<size_t>(count));
    py.reserve(static_cast<size_t>(count));
    for (size_t f = 0; f < features.size(); ++f) {
        if (dropped[f]) continue;
        for (int64_t i = features[f].first; i < features[f].next; ++i) {
            px.push_back(x[i]);
            py.push_back(y[i]);
        }
    }
    const int64_t packed = static_cast<int64_t>(px.size());
    std::copy(px.begin(), px.end(), m1.VertexX.data());
    std::copy(py.begin(), py.end(), m1.VertexY.data());
    std::fill(m1.VertexX.data() + packed, m1.VertexX.data() + count, 0.0);
    std::fill(m1.VertexY.data() + packed, m1.VertexY.data() + count, 0.0);
    m1.VertexCount = static_cast<int32_t>(packed);
    return droppedCount;
}

int16_t PrepareNetwork(VELMM1& m1) {
    const int64_t count = std::clamp<int64_t>(m1.VertexCount, 0, std::min(m1.VertexX.size(), m1.VertexY.size()));
    const std::vector<Polyline> lines = ReadLines(m1.VertexX.data(), m1.VertexY.data(), count);

    // Noding.
    std::vector<Polyline> edges;
    if (!lines.empty()) {
        const ngeos::Geom noded = ngeos::checked(GEOSNode_r(ngeos::handle(), ngeos::multiLine(lines).get()), "GEOSNode");
        const int parts = GEOSGetNumGeometries_r(ngeos::handle(), noded.get());
        edges.reserve(static_cast<size_t>(std::max(parts, 0)));
        for (int k = 0; k < parts; ++k) {
            Polyline e = ngeos::points(GEOSGetGeometryN_r(ngeos::handle(), noded.get(), k));
            if (e.size() >= 2) edges.push_back(std::move(e));
        }
    }

    // A segment of the network that is no segment of the line work was cut by the noding. The
    // segments are compared by a 64-bit key of their two points, either way round.
    int16_t kouHasei = 0;
    {
        std::vector<uint64_t> input;
        for (const Polyline& l : lines)
            for (size_t k = 0; k + 1 < l.size(); ++k) input.push_back(segmentBits(l[k], l[k + 1]));
        std::sort(input.begin(), input.end());
        for (const Polyline& e : edges) {
            for (size_t k = 0; k + 1 < e.size() && kouHasei == 0; ++k)
                if (!std::binary_search(input.begin(), input.end(), segmentBits(e[k], e[k + 1]))) kouHasei = 1;
            if (kouHasei) break;
        }
    }

    // Dangles: an edge with an end that no other edge reaches goes, and so, in turn, does every
    // edge that its removal leaves hanging.
    std::unordered_map<XY, int32_t, PointHash> nodeIds;
    std::vector<std::vector<int32_t>> atNode;
    std::vector<std::array<int32_t, 2>> ends(edges.size());
    auto nodeOf = [&](const XY& p) {
        auto [it, fresh] = nodeIds.try_emplace(p, static_cast<int32_t>(atNode.size()));
        if (fresh) atNode.emplace_back();
        return it->second;
    };
    for (size_t e = 0; e < edges.size(); ++e) {
        ends[e] = {nodeOf(edges[e].front()), nodeOf(edges[e].back())};
        atNode[static_cast<size_t>(ends[e][0])].push_back(static_cast<int32_t>(e));
        atNode[static_cast<size_t>(ends[e][1])].push_back(static_cast<int32_t>(e));
    }
    std::vector<int32_t> degree(atNode.size());
    for (size_t n = 0; n < atNode.size(); ++n) degree[n] = static_cast<int32_t>(atNode[n].size());
    std::vector<char> removed(edges.size(), 0);
    std::deque<int32_t> loose;
    for (size_t n = 0; n < atNode.size(); ++n)
        if (degree[n] == 1) loose.push_back(static_cast<int32_t>(n));
    while (!loose.empty()) {
        const auto n = static_cast<size_t>(loose.front());
        loose.pop_front();
        if (degree[n] != 1) continue;
        for (int32_t e : atNode[n]) {
            if (removed[static_cast<size_t>(e)]) continue;
            removed[static_cast<size_t>(e)] = 1;
            for (int32_t end : ends[static_cast<size_t>(e)]) {
                if (--degree[static_cast<size_t>(end)] == 1) loose.push_back(end);
            }
            break;
        }
    }

    // Rebuild: the buffer takes the network only when all of it fits, with the (0, 0) after it.
    int64_t total = 0;
    for (const Polyline& e : edges) total += static_cast<int64_t>(e.size()) + 1;
    if (total > m1.VertexX.UBound() || total > m1.VertexY.UBound() || total > INT32_MAX - 1)
        vb::raise(vb::err::SubscriptOutOfRange, QStringLiteral("線のネットワークが頂点バッファに入りきりません。"));
    m1.VertexFlag.ReDim(0, total);
    double* x = m1.VertexX.data();
    double* y = m1.VertexY.data();
    int64_t m = 0;
    for (size_t e = 0; e < edges.size(); ++e) {
        const Polyline& edge = edges[e];
        for (size_t k = 0; k < edge.size(); ++k) {
            x[m] = edge[k].x;
            y[m] = edge[k].y;
            m1.VertexFlag(m) = removed[e] ? FlagRemoved : (k == 0 || k + 1 == edge.size()) ? FlagNode : FlagPlain;
            ++m;
        }
        x[m] = FeatureMarkX;
        y[m] = 0;
        m1.VertexFlag(m) = FlagMark;
        ++m;
    }
    const int64_t clearTo = std::max<int64_t>(count, m + 1);
    std::fill(x + m, x + std::min(clearTo, m1.VertexX.size()), 0.0);
    std::fill(y + m, y + std::min(clearTo, m1.VertexY.size()), 0.0);
    m1.VertexCount = static_cast<int32_t>(m);
    return kouHasei;
}

std::vector<Polyline> NetworkEdges(const VELMM1& m1) {
    const int64_t count = std::clamp<int64_t>(m1.VertexCount, 0, std::min(m1.VertexX.size(), m1.VertexY.size()));
    const bool flagged = m1.VertexFlag.allocated();
    auto flag = [&](int64_t i) { return flagged && i <= m1.VertexFlag.UBound() ? m1.VertexFlag(i) : FlagPlain; };
    std::vector<Polyline> edges;
    Polyline edge;
    bool dropped = false;
    auto close = [&] {
        if (!dropped && edge.size() >= 2) edges.push_back(std::move(edge));
        edge.clear();
        dropped = false;
    };
    const double* x = m1.VertexX.data();
    const double* y = m1.VertexY.data();
    for (int64_t i = 0; i < count; ++i) {
        const int32_t f = flag(i);
        if (f == FlagMark || IsMark(x[i], y[i])) {
            close();
            continue;
        }
        if (f == FlagRemoved) dropped = true;
        const XY p{x[i], y[i]};
        if (edge.empty() || !(edge.back() == p)) edge.push_back(p);
    }
    close();
    return edges;
}

}  // namespace geometry::cleaning
