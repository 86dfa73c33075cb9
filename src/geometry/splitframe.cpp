/*
 * Finds which theme records hold the clipboard's features, merges cut pieces back into a theme,
 * and copies the vertex buffer into the clipboard. The split operations call clipboardFeatures to
 * learn which records to replace, cut those features, then pass the pieces to mergePieces.
 * BunL1_sec fills the clipboard that clipboardFeatures later reads.
 */
#include "geometry/splitframe.h"

#include <algorithm>

#include "core/velmm1.h"
#include "platform/vb/error.h"

namespace geometry {

std::vector<Edited> clipboardFeatures(const VELMM1& m1, const Features& theme) {
    std::vector<Edited> out;
    if (m1.ClipCount <= 0 || !m1.ClipX.allocated() || !m1.ClipY.allocated()) return out;
    // The count is the least of ClipCount and what the two arrays hold, so a ClipCount beyond
    // their bounds reads no further than they reach.
    const int64_t count = std::min<int64_t>({m1.ClipCount, m1.ClipX.UBound() + 1, m1.ClipY.UBound() + 1});
    const Features clip = featuresFromMarks(m1.ClipX.data(), m1.ClipY.data(), count);
    std::vector<bool> taken(theme.size(), false);
    // Clamping up to 1 means a SelCount of 0 still searches SelList(0).
    const int32_t selected = std::clamp<int32_t>(m1.SelCount, 1, static_cast<int32_t>(m1.SelList.size()));
    auto holds = [&](int32_t record, const Feature& f) {
        return record >= 1 && static_cast<size_t>(record) <= theme.size() && !taken[static_cast<size_t>(record - 1)] &&
               theme[static_cast<size_t>(record - 1)] == f;
    };
    for (const Feature& f : clip) {
        int32_t found = 0;
        for (int32_t i = 0; i < selected && found == 0; ++i)
            if (holds(m1.SelList(i), f)) found = m1.SelList(i);
        for (int32_t r = 1; r <= static_cast<int32_t>(theme.size()) && found == 0; ++r)
            if (holds(r, f)) found = r;
        if (found == 0) continue;
        // Marking the record taken makes two identical clipboard features go to two different
        // records.
        taken[static_cast<size_t>(found - 1)] = true;
        out.push_back({found, f});
    }
    return out;
}

Merged mergePieces(Features theme, const std::vector<Replacement>& replacements) {
    Merged out;
    Features tail;
    for (const Replacement& r : replacements) {
        if (r.record < 1 || static_cast<size_t>(r.record) > theme.size()) vb::raise(vb::err::SubscriptOutOfRange);
        Feature& place = theme[static_cast<size_t>(r.record - 1)];
        if (r.pieces.empty()) {
            place = Feature{};
            continue;
        }
        place = r.pieces.front();
        // Further pieces wait in tail until every replacement is made. Appending them earlier
        // would not shift records, but keeping the theme's size fixed keeps the bounds check above
        // about the original records only.
        tail.insert(tail.end(), r.pieces.begin() + 1, r.pieces.end());
    }
    out.appended = static_cast<int32_t>(tail.size());
    theme.insert(theme.end(), tail.begin(), tail.end());
    out.theme = std::move(theme);
    return out;
}

void BunL1_sec(VELMM1& m1) {
    const int32_t n = m1.VertexCount;
    m1.ClipX.ReDim(0, n);
    m1.ClipY.ReDim(0, n);
    m1.CutLineX.ReDim(0, 2);
    m1.CutLineY.ReDim(0, 2);
    m1.CutCount = 0;
    m1.ClipCount = n;
    // The loop runs to n inclusive, so entry VertexCount is copied too, and the arrays are sized 0
    // .. n to hold it.
    for (int32_t i = 0; i <= n; ++i) {
        m1.ClipX(i) = m1.VertexX(i);
        m1.ClipY(i) = m1.VertexY(i);
    }
}

}  // namespace geometry
