#include "editing/clipboard.h"

#include <algorithm>

#include "core/velmm1.h"
#include "platform/vb/error.h"

namespace editing {

namespace {

bool isMark(double x, double y) { return y == 0 && (x == FeatureMarkX || x == PartMarkX); }

// Grows a dynamic array to hold index `upper`, keeping its contents.
template <class T>
void room(VbArray<T>& a, int64_t upper) {
    if (a.size() == 0)
        a.ReDim(0, upper);
    else if (a.UBound() < upper)
        a.ReDimPreserve(upper);
}

// The features of the first n entries: runs of vertices between FeatureMarks, and the records
// without shape (a PartMark alone between them, isNullRecordEntry), which the writers keep too.
int32_t featuresIn(const VbArray<double>& x, const VbArray<double>& y, int32_t n) {
    int32_t features = 0;
    bool open = false;
    for (int32_t i = 0; i < n; ++i) {
        if (x(i) == FeatureMarkX && y(i) == 0) {
            open = false;
        } else if (!open) {
            open = true;
            ++features;
        }
    }
    return features;
}

}  // namespace

void copyToClipboard(VELMM1& m1) {
    const int32_t n = std::max<int32_t>(m1.VertexCount, 0);
    const int32_t m = std::max<int32_t>(m1.SelCount, 0);
    m1.ClipX.ReDim(0, n);
    m1.ClipY.ReDim(0, n);
    m1.ClipRecs.ReDim(0, m);
    m1.PasteX.ReDim(0, n);
    m1.PasteY.ReDim(0, n);
    m1.PasteRecs.ReDim(0, m);
    for (int32_t i = 0; i <= n && i <= m1.VertexX.UBound(); ++i) {
        m1.ClipX(i) = m1.VertexX(i);
        m1.ClipY(i) = m1.VertexY(i);
    }
    for (int32_t j = 0; j <= m; ++j) m1.ClipRecs(j) = m1.SelList(j);
    m1.ClipCount = n;
    m1.ClipRecCount = m;
    m1.ClipBaseX = m1.ClipX(0);
    m1.ClipBaseY = m1.ClipY(0);
}

void clearClipboard(VELMM1& m1) {
    m1.ClipX.ReDim(0, 0);
    m1.ClipY.ReDim(0, 0);
    m1.ClipRecs.ReDim(0, 0);
    m1.ClipCount = 0;
    m1.ClipRecCount = 0;
    m1.ClipBaseX = 0;
    m1.ClipBaseY = 0;
}

bool queuePaste(VELMM1& m1, double x, double y, bool marks) {
    const int32_t clip = std::clamp<int32_t>(m1.ClipCount, 0, static_cast<int32_t>(std::min(m1.ClipX.size(), m1.ClipY.size())));
    const int32_t recs = std::clamp<int32_t>(m1.ClipRecCount, 0, static_cast<int32_t>(m1.ClipRecs.size()));
    if (clip == 0) return true;
    const int64_t start = std::max<int32_t>(m1.PasteCount, 0);
    const int64_t need = start + (start > 0 && marks ? 1 : 0) + clip;
    if (need > int64_t(m1.VertexCapacity) + 1) return false;
    const double dx = x - m1.ClipBaseX, dy = y - m1.ClipBaseY;
    room(m1.PasteX, need);
    room(m1.PasteY, need);
    int32_t at = static_cast<int32_t>(start);
    if (at > 0 && marks) {
        m1.PasteX(at) = FeatureMarkX;
        m1.PasteY(at) = 0;
        ++at;
    }
    for (int32_t i = 0; i < clip; ++i) {
        const double cx = m1.ClipX(i), cy = m1.ClipY(i);
        const bool mark = isMark(cx, cy);
        m1.PasteX(at) = mark ? cx : cx + dx;
        m1.PasteY(at) = mark ? cy : cy + dy;
        ++at;
    }
    m1.PasteCount = at;
    // One record number per pasted feature, whatever the clip's list says: the rewrite adds one blank
    // row per number, and rows pair with features by position.
    const int32_t features = marks ? featuresIn(m1.ClipX, m1.ClipY, clip) : clip;
    room(m1.PasteRecs, int64_t(std::max<int32_t>(m1.PasteRecCount, 0)) + features);
    for (int32_t j = 0; j < features; ++j) m1.PasteRecs(m1.PasteRecCount++) = j < recs ? m1.ClipRecs(j) : 0;
    return true;
}

void clearPaste(VELMM1& m1) {
    const int32_t n = std::max<int32_t>(m1.ClipCount, 0);
    m1.PasteX.ReDim(0, n);
    m1.PasteY.ReDim(0, n);
    m1.PasteRecs.ReDim(0, n);
    m1.PasteCount = 0;
    m1.PasteRecCount = 0;
}

}  // namespace editing
