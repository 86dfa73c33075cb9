#include "core/velmm1.h"

ClassBreakRecord& ClassBreakTableType::operator()(int64_t slot, int64_t view, int64_t cls) {
    if (slot < 0 || slot > 120 || view < 0 || view > 100 || cls < 0 || cls > 100)
        vb::raise(vb::err::SubscriptOutOfRange);
    if (blocks_.empty()) blocks_.resize(121 * 101);
    auto& block = blocks_[static_cast<size_t>(slot * 101 + view)];
    if (!block) block = std::make_unique<ClassBreakRecord[]>(101);
    return block[cls];
}
