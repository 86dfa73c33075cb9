#include "shpwrite/sketch.h"

#include <algorithm>

#include "core/velmm1.h"

namespace shpwrite {

int64_t sketchEntries(const VELMM1& m1, GenKind kind) {
    if (!m1.VertexX.allocated() || !m1.VertexY.allocated()) return 0;
    int64_t n = std::clamp<int64_t>(m1.VertexCount, 0, std::min(m1.VertexX.size(), m1.VertexY.size()));
    if (kind != GenKind::Point && n > 0 && m1.VertexX(n - 1) == FeatureMarkX && m1.VertexY(n - 1) == 0) --n;
    return n;
}

void printSketch(vb::Io& io, const QString& genPath, GenKind kind, const VELMM1& m1) {
    printGen(io, genPath, kind, m1.VertexX.data(), m1.VertexY.data(), sketchEntries(m1, kind));
}

}  // namespace shpwrite
