/*
 * Holds graduated-colour classes in a table allocated on demand: the outer vector has one block
 * per (slot, view) pair, and a pair's 101 classes come into being on its first write through
 * operator(). at, SwapSlots and ClearSlot never allocate, so until the first write they find
 * nothing and read as zero.
 */
#include "core/velmm1.h"

#include <utility>

namespace {
void checkSlot(int64_t slot, int64_t view) {
    if (slot < 0 || slot > 120 || view < 0 || view > 100) vb::raise(vb::err::SubscriptOutOfRange);
}
}  // namespace

ClassBreakRecord& ClassBreakTableType::operator()(int64_t slot, int64_t view, int64_t cls) {
    checkSlot(slot, view);
    if (cls < 0 || cls > 100) vb::raise(vb::err::SubscriptOutOfRange);
    // The first write after construction or Erase sizes the outer vector to all 121 × 101 pairs at
    // once.
    if (blocks_.empty()) blocks_.resize(121 * 101);
    // The block index is slot × 101 + view. For example, slot 2 of view 5 gives 207.
    auto& block = blocks_[static_cast<size_t>(slot * 101 + view)];
    if (!block) block = std::make_unique<ClassBreakRecord[]>(101);
    return block[cls];
}

ClassBreakRecord ClassBreakTableType::at(int64_t slot, int64_t view, int64_t cls) const {
    checkSlot(slot, view);
    if (cls < 0 || cls > 100) vb::raise(vb::err::SubscriptOutOfRange);
    if (blocks_.empty()) return {};
    const auto& block = blocks_[static_cast<size_t>(slot * 101 + view)];
    return block ? block[cls] : ClassBreakRecord{};
}

void ClassBreakTableType::SwapSlots(int64_t slotA, int64_t slotB, int64_t view) {
    checkSlot(slotA, view);
    checkSlot(slotB, view);
    if (blocks_.empty()) return;
    // The two blocks trade owners as they stand. A never-used block is a null pointer, so swapping
    // it in leaves that slot reading as zero.
    std::swap(blocks_[static_cast<size_t>(slotA * 101 + view)], blocks_[static_cast<size_t>(slotB * 101 + view)]);
}

void ClassBreakTableType::ClearSlot(int64_t slot, int64_t view) {
    checkSlot(slot, view);
    if (!blocks_.empty()) blocks_[static_cast<size_t>(slot * 101 + view)].reset();
}
