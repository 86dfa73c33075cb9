#include "geometry/stringpath.h"

#include <algorithm>

#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace geometry::cleaning {

namespace {

const std::string Dead = "9999";
const std::string Closed = "9998";

constexpr double Unavailable = 999;

bool isDead(const std::string& entries) { return entries == Dead || entries == Closed; }

// A number as its digits, with leading zeros to four.
std::string group(int64_t n) {
    std::string s = std::to_string(n);
    if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
    return s;
}

// The number written from 0-based position `from` of the text, `length` characters at most.
int32_t number(const std::string& text, size_t from, size_t length = std::string::npos) {
    if (from >= text.size()) return 0;
    const std::string s = text.substr(from, length);
    int64_t n = 0;
    for (const char ch : s) {
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
        if (n > INT32_MAX) vb::raise(vb::err::Overflow);
    }
    return static_cast<int32_t>(n);
}

// Group g (from 1) of a path text.
int32_t groupAt(const std::string& text, int64_t g) { return g < 1 ? 0 : number(text, static_cast<size_t>(4 * (g - 1)), 4); }

// The number of groups of a path text, its length divided by four.
int64_t groupCount(const std::string& text) { return vb::CLng(static_cast<double>(text.size()) / 4); }

// The last group of a path text: from its start to the end of the text.
int32_t lastGroup(const std::string& text) {
    const int64_t c = groupCount(text);
    return c < 1 ? 0 : number(text, static_cast<size_t>(4 * (c - 1)));
}

// The branch taken at one occurrence of the node: f is 0 none, 1 the other line forward, 2 the own
// line forward, 3 the other line backward, 4 the own line backward; o, u, t the turns of the own
// line, the other line forward and backward, Unavailable where there is no such branch.
int chooseBranch(bool forwardFamily, double o, double u, double t, int f) {
    if (forwardFamily) {
        // The smallest turn wins; an unavailable branch is larger than any turn.
        if (o == Unavailable) return u < t ? 1 : 3;
        if (u < t) return u < o ? 1 : f;
        return t < o ? 3 : f;
    }
    // The largest available turn wins.
    const bool hasU = u != Unavailable, hasT = t != Unavailable;
    if (o == Unavailable) {
        if (hasU && hasT) return u > t ? 1 : 3;
        return hasU ? 1 : 3;
    }
    if (!hasU && !hasT) return f;
    if (!hasU) return t > o ? 3 : f;
    if (!hasT) return u > o ? 1 : f;
    if (u > t) return u > o ? 1 : f;
    return t > o ? 3 : f;
}

}  // namespace

QString StringPathRefusal(const VELMM1& m1) {
    if (m1.VertexCount <= StringPathLimit) return {};
    return QStringLiteral("線のネットワークが %1 点あり、%2 点を超えるため、この方法ではポリゴンを作成できません。")
        .arg(m1.VertexCount)
        .arg(StringPathLimit);
}

StringPathTracer::StringPathTracer(VELMM1& m) : m1(m), count_(std::max(m.VertexCount, 0)), groups_(static_cast<size_t>(count_)), checks_(m) {
    const QString refusal = StringPathRefusal(m1);
    if (!refusal.isEmpty()) vb::raise(vb::err::Overflow, refusal);
    group_.resize(static_cast<size_t>(count_));
    for (int32_t x = 0; x < count_; ++x) {
        int32_t& g = groups_.at(XY{m1.VertexX(x), m1.VertexY(x)}, static_cast<int32_t>(members_.size()));
        const int32_t id = g;
        if (static_cast<size_t>(id) == members_.size()) members_.emplace_back();
        members_[static_cast<size_t>(id)].push_back(x);
        group_[static_cast<size_t>(x)] = id;
    }
}

int32_t StringPathTracer::NodeId(int32_t entry) const {
    if (entry < 0 || entry > count_) vb::raise(vb::err::SubscriptOutOfRange);
    if (entry == count_) return entry;
    return members_[static_cast<size_t>(group_[static_cast<size_t>(entry)])].front();
}

int32_t StringPathTracer::flag(int64_t entry) const {
    if (!m1.VertexFlag.allocated() || entry < m1.VertexFlag.LBound() || entry > m1.VertexFlag.UBound()) return FlagRemoved;
    return m1.VertexFlag(entry);
}

bool StringPathTracer::available(int64_t entry) const {
    const int32_t f = flag(entry);
    return f != FlagMark && f != FlagRemoved;
}

double StringPathTracer::turn(int32_t from, int32_t at, int32_t to) const {
    return CLN(m1.VertexX(from), m1.VertexY(from), m1.VertexX(at), m1.VertexY(at), m1.VertexX(to), m1.VertexY(to));
}

bool StringPathTracer::samePoint(int32_t a, int32_t b) const {
    return m1.VertexX(a) == m1.VertexX(b) && m1.VertexY(a) == m1.VertexY(b);
}

const std::vector<int32_t>& StringPathTracer::occurrences(int32_t entry) const {
    static const std::vector<int32_t> none;
    const int32_t* g = groups_.find(XY{m1.VertexX(entry), m1.VertexY(entry)});
    return g ? members_[static_cast<size_t>(*g)] : none;
}

void StringPathTracer::add(std::string nodes, std::string entries) {
    // The lists hold 10 x VertexCount + 1 paths.
    if (static_cast<int64_t>(nodes_.size()) > 10 * static_cast<int64_t>(count_))
        vb::raise(vb::err::SubscriptOutOfRange, QStringLiteral("経路の表が一杯です。"));
    nodes_.push_back(std::move(nodes));
    entries_.push_back(std::move(entries));
}

void StringPathTracer::trace(int32_t start) {
    nodes_.clear();
    entries_.clear();
    if (flag(start) != FlagNode) return;
    const int32_t i = start;

    // The dead path along the start's own feature, from the mark before it (or entry 0): it only
    // stops extensions that come back onto it.
    int32_t g = 0;
    for (int32_t x = i; x >= 0; --x) {
        if (m1.VertexX(x) == FeatureMarkX) {
            g = x;
            break;
        }
    }
    if (i > g) {
        std::string nodes;
        for (int32_t x = g; x <= i; ++x) nodes += group(NodeId(x));
        add(std::move(nodes), Dead);
    }

    // The seeds: the forward neighbour of every other occurrence of the start, then its own.
    for (const int32_t n : occurrences(i)) {
        if (n == i || flag(n + 1) == FlagRemoved) continue;
        add(group(NodeId(i)) + group(NodeId(n + 1)), group(i) + group(n + 1));
    }
    if (flag(i + 1) != FlagRemoved) add(group(NodeId(i)) + group(NodeId(i + 1)), group(i) + group(i + 1));

    // Generations: the paths appended while one is processed form the next.
    size_t s = 0;
    bool done = false;
    while (!done) {
        done = true;
        const size_t e = entries_.size();
        for (size_t k = s; k < e; ++k) {
            if (!isDead(entries_[k])) {
                done = false;
                extend(k, i);
            }
            revisit();
        }
        s = e;
    }
}

void StringPathTracer::extend(size_t k, int32_t start) {
    const std::string path = entries_[k];
    const int64_t c = groupCount(path);
    const int32_t p = number(path, static_cast<size_t>(4 * (c - 1)));
    const int32_t o0 = groupAt(path, c - 1);
    const bool forwardFamily = groupAt(path, 2) == start + 1;

    // The own line goes on away from the entry the path came from: forward unless that entry shares
    // an X or a Y with the entry after the last one.
    const bool forward = m1.VertexX(o0) != m1.VertexX(p + 1) && m1.VertexY(o0) != m1.VertexY(p + 1);
    double o = Unavailable;
    int f = 0;
    if (forward) {
        if (available(p + 1)) {
            o = turn(o0, p, p + 1);
            f = 2;
        }
    } else if (available(p - 1)) {
        o = turn(o0, p, p - 1);
        f = 4;
    }

    // The other lines through the node. A branch chosen at one occurrence stays chosen at the next
    // ones that do not choose anew, so a path can branch into several.
    for (const int32_t v : occurrences(p)) {
        if (v == p) continue;
        const double u = available(v + 1) ? turn(o0, p, v + 1) : Unavailable;
        const double t = available(v - 1) ? turn(o0, p, v - 1) : Unavailable;
        f = chooseBranch(forwardFamily, o, u, t, f);
        if (f == 1 && available(v + 1)) extendTo(k, v + 1, Target::OtherForward);
        if (f == 3 && available(v - 1)) extendTo(k, v - 1, Target::OtherBackward);
    }
    if (forward && f == 2 && available(p + 1)) extendTo(k, p + 1, Target::OwnForward);
    if (!forward && f == 4 && available(p - 1)) extendTo(k, p - 1, Target::OwnBackward);
}

void StringPathTracer::extendTo(size_t k, int32_t target, Target kind) {
    const int32_t node = NodeId(target);
    const int32_t firstStep = groupAt(nodes_[k], 2);
    // A target on the start's own feature before it ends the path.
    bool onPrefix = false;
    for (int64_t g = 1; 4 * g <= static_cast<int64_t>(nodes_[0].size()) && !onPrefix; ++g) onPrefix = groupAt(nodes_[0], g) == node;

    bool dup = false, closed = false;
    const size_t n = nodes_.size();
    for (size_t j = 0; j < n; ++j) {
        const int32_t a = groupAt(nodes_[j], 2);
        const int32_t z = lastGroup(nodes_[j]);
        const bool same = firstStep == a;
        // A path that left the start the same way and reached the node already: both end.
        if (same && z == node && (kind != Target::OtherBackward || !isDead(entries_[j]))) {
            entries_[j] = Dead;
            dup = true;
            break;
        }
        if (onPrefix) dup = true;
        // A path that left the start another way and ends at the node: the two close a ring.
        if (!same && z == node && (kind == Target::OtherBackward || !isDead(entries_[j]))) {
            closed = true;
            closeRing(k, target, j);
            entries_[j] = Closed;
            break;
        }
    }
    std::string nodes = nodes_[k] + group(node);
    add(std::move(nodes), dup ? Dead : closed ? Closed : entries_[k] + group(target));
}

void StringPathTracer::revisit() {
    if (entries_.empty() || isDead(entries_.back())) return;
    std::string& path = entries_.back();
    const size_t length = path.size();
    for (size_t a = 0; a + 8 <= length; a += 4) {
        const int32_t ea = number(path, a, 4);
        for (size_t b = a + 4; b + 4 <= length; b += 4) {
            if (!samePoint(ea, number(path, b, 4))) continue;
            path = Dead;
            return;
        }
    }
}

void StringPathTracer::closeRing(size_t k, int32_t target, size_t j) {
    std::vector<int32_t> ring;
    const std::string& own = entries_[k];
    for (int64_t g = 1; g <= groupCount(own); ++g) ring.push_back(groupAt(own, g));
    ring.push_back(target);
    const std::string& other = entries_[j];
    for (int64_t g = groupCount(other) - 1; g >= 1; --g) ring.push_back(groupAt(other, g));

    const int64_t need = static_cast<int64_t>(m1.TraceCount) + static_cast<int64_t>(ring.size()) + 1;
    if (!m1.TraceX.allocated() || m1.TraceX.UBound() < need) m1.TraceX.ReDimPreserve(std::max(need, 2 * m1.TraceX.size()));
    if (!m1.TraceY.allocated() || m1.TraceY.UBound() < need) m1.TraceY.ReDimPreserve(std::max(need, 2 * m1.TraceY.size()));
    auto put = [&](double x, double y) {
        m1.TraceX(m1.TraceCount) = x;
        m1.TraceY(m1.TraceCount) = y;
        ++m1.TraceCount;
    };
    Polyline points;
    bool throughMark = false;
    for (const int32_t e : ring) {
        const XY p{m1.VertexX(e), m1.VertexY(e)};
        put(p.x, p.y);
        points.push_back(p);
        throughMark = throughMark || IsMark(p.x, p.y);
    }
    put(FeatureMarkX, 0);

    // A path may step onto a mark, and every mark is one node, so a ring can pass through the
    // marks' point: that is no ring of the network, and written out it would break into pieces at
    // the mark. It is refused like a ring the checks refuse.
    if (!throughMark && checks_.CLEAN_CHK() == 0) {
        // A ring that runs counter-clockwise would read as a hole: it is kept turned.
        if (SignedArea2(points) > 0) Sort_Clean(m1);
        checks_.CNV_CLEANTBL();
    }
    CLEAN_TBLCLS(m1);
}

void StringPathRings(VELMM1& m1, const std::function<void(int32_t)>& progress) {
    StringPathTracer tracer(m1);
    const int32_t n = std::max(m1.VertexCount, 0);
    for (int32_t i = 0; i < n; ++i) {
        if (progress) progress(i);
        tracer.trace(i);
    }
}

}  // namespace geometry::cleaning
