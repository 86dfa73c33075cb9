/*
 * Copies record numbers from SelList into the fixed-size DelList, either replacing the list
 * (fillDelList) or appending behind DelCount (appendDelList), and reads them back with listed.
 * Every reader clamps DelCount into 0 .. capacity, so a stray count never indexes past DelList.
 */
#include "editing/delete.h"

#include <algorithm>

#include "core/velmm1.h"

namespace editing {

int32_t delListCapacity(const VELMM1& m1) { return static_cast<int32_t>(m1.DelList.size()); }

bool fillDelList(VELMM1& m1) {
    clearDelList(m1);
    const int32_t n = std::max<int32_t>(m1.SelCount, 0);
    if (n > delListCapacity(m1) || n > m1.SelList.size()) return false;
    for (int32_t i = 0; i < n; ++i) m1.DelList(m1.DelCount++) = m1.SelList(i);
    return true;
}

bool appendDelList(VELMM1& m1) {
    const int32_t from = std::clamp<int32_t>(m1.DelCount, 0, delListCapacity(m1));
    const int32_t n = std::max<int32_t>(m1.SelCount, 0);
    // The sum is checked in 64 bits before DelCount moves, so a refusal leaves the list as it was;
    // for example, capacity 10 with 8 listed and 3 selected is refused.
    if (int64_t(from) + n > delListCapacity(m1) || n > m1.SelList.size()) return false;
    m1.DelCount = from;
    for (int32_t i = 0; i < n; ++i) m1.DelList(m1.DelCount++) = m1.SelList(i);
    return true;
}

std::vector<int32_t> listed(const VELMM1& m1) {
    const int32_t n = std::clamp<int32_t>(m1.DelCount, 0, delListCapacity(m1));
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(m1.DelList(i));
    return out;
}

void clearDelList(VELMM1& m1) {
    m1.DelList.Erase();
    m1.DelCount = 0;
}

}  // namespace editing
