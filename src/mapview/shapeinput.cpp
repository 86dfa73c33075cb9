#include "mapview/shapeinput.h"

#include <algorithm>
#include <cmath>

#include "core/velmm1.h"
#include "platform/vb/error.h"

namespace mapview {
namespace {

bool isMark(const VELMM1& m1, int64_t i, double markX) { return m1.VertexX(i) == markX && m1.VertexY(i) == 0; }

// Twice the signed area of a closed ring: positive when it turns counter-clockwise (Y up).
double signedArea2(const std::vector<XY>& ring) {
    double a = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) a += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return a;
}

}  // namespace

QString TooFewPoints(bool polygon, const std::vector<XY>& points) {
    const size_t needed = polygon ? 3 : 2;
    std::vector<XY> distinct;
    for (const XY& p : points) {
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
        if (distinct.size() >= needed) return {};
    }
    return polygon ? QStringLiteral("ポリゴンには位置の違う３点以上が必要です、図形は書き込まれません")
                   : QStringLiteral("ラインには位置の違う２点以上が必要です、図形は書き込まれません");
}

void AppendShape(VELMM1& m1, const std::vector<XY>& points, bool featureMark) {
    const int64_t n = static_cast<int64_t>(points.size()) + (featureMark ? 1 : 0);
    const int64_t start = m1.VertexCount;
    // The buffer holds entries 0 .. its upper bound; the whole shape must fit before any of it goes in.
    if (!m1.VertexX.allocated() || start + n - 1 > std::min(m1.VertexX.UBound(), m1.VertexY.UBound()))
        vb::raise(vb::err::SubscriptOutOfRange);
    int64_t i = start;
    for (const XY& p : points) {
        m1.VertexX(i) = p.x;
        m1.VertexY(i) = p.y;
        ++i;
    }
    if (featureMark) {
        m1.VertexX(i) = FeatureMarkX;
        m1.VertexY(i) = 0;
    }
    m1.VertexCount = static_cast<int32_t>(start + n);
}

void AppendRing(VELMM1& m1, std::vector<XY> ring) {
    if (!ring.empty() && !(ring.back() == ring.front())) ring.push_back(ring.front());
    // A PartMark after a vertex starts a further ring of that feature; after a FeatureMark (or at
    // the start) it opens no ring, and what follows is a feature of its own.
    const int64_t n = m1.VertexCount;
    const bool hole = n > 1 && isMark(m1, n - 1, PartMarkX) && !isMark(m1, n - 2, FeatureMarkX) && !isMark(m1, n - 2, PartMarkX);
    const double area = signedArea2(ring);
    if ((hole && area < 0) || (!hole && area > 0)) std::reverse(ring.begin(), ring.end());
    AppendShape(m1, ring, true);
}

std::vector<XY> CirclePoints(double top, double left, double bottom, double) {
    const double r = std::abs(bottom - top) / 2;
    std::vector<XY> points;
    points.reserve(359);
    for (int n = 360; n >= 2; --n) {
        const double a = n * 3.14159265358979 / 180;
        points.push_back({left + r + r * std::cos(a), top + r * std::sin(a) - r});
    }
    return points;
}

std::vector<XY> RectangleRing(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
}

void RingBreak(VELMM1& m1, bool polygonInput) {
    if (polygonInput) {
        if (m1.RingStart >= 0 && m1.RingStart < m1.VertexCount) {
            const XY first{m1.VertexX(m1.RingStart), m1.VertexY(m1.RingStart)};
            AppendShape(m1, {first}, false);
        }
        m1.RingStartSet = 0;
    }
    if (m1.VertexCount == 0) return;
    const int64_t last = m1.VertexCount - 1;
    if (!isMark(m1, last, FeatureMarkX) && !isMark(m1, last, PartMarkX)) {
        m1.VertexX(last) = PartMarkX;
        m1.VertexY(last) = 0;
    }
}

void NoteRingStart(VELMM1& m1) {
    if (m1.RingStartSet != 0) return;
    m1.RingStart = m1.VertexCount;
    m1.RingStartSet = 1;
}

}  // namespace mapview
