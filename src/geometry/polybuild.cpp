/*
 * Moves RingList's rings into the vertex buffer, clears the buffer, and runs the preparation steps
 * in their order. The helper zero clears entries within both arrays' bounds and does nothing on
 * unallocated arrays.
 */
#include "geometry/polybuild.h"

#include <QString>
#include <algorithm>

#include "core/velmm1.h"
#include "geometry/network.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace geometry::cleaning {

namespace {

void zero(VELMM1& m1, int64_t from, int64_t through) {
    if (!m1.VertexX.allocated() || !m1.VertexY.allocated()) return;
    const int64_t last = std::min({through, m1.VertexX.UBound(), m1.VertexY.UBound()});
    for (int64_t i = std::max<int64_t>(from, 0); i <= last; ++i) {
        m1.VertexX(i) = 0;
        m1.VertexY(i) = 0;
    }
}

}  // namespace

bool RingsToBuffer(VELMM1& m1) {
    if (m1.RingCount < 1) {
        zero(m1, 0, m1.VertexCount);
        return false;
    }
    // Example: two rings of five points plus a mark each give RingCount 12; entries 0 to 10 keep
    // their values, entry 11 becomes (0, 0), VertexCount becomes 11.
    const int64_t entries = m1.RingCount;  // the last FeatureMark's place takes the closing (0, 0)
    if (entries - 1 > m1.VertexX.UBound() || entries - 1 > m1.VertexY.UBound())
        vb::raise(vb::err::SubscriptOutOfRange, QStringLiteral("リングが頂点バッファに入りきりません。"));
    const int64_t old = m1.VertexCount;
    for (int64_t i = 0; i < entries; ++i) {
        m1.VertexX(i) = m1.RingX(i);
        m1.VertexY(i) = m1.RingY(i);
    }
    m1.VertexX(entries - 1) = 0;
    m1.VertexY(entries - 1) = 0;
    zero(m1, entries, old);
    m1.VertexCount = static_cast<int32_t>(entries - 1);
    return true;
}

void ClearBuffer(VELMM1& m1) { zero(m1, 0, m1.VertexCount); }

int16_t PrepareBuild(VELMM1& m1, const std::function<void()>& dblCheck) {
    // Pending events run before and after duplicate removal, and noding starts only after both.
    vb::doEvents();
    dblCheck();
    vb::doEvents();
    return PrepareNetwork(m1);
}

}  // namespace geometry::cleaning
