// The shared state's arrays: every place the arrays hand out reads zero until it is written, whatever
// storage it comes from (a fresh allocation, storage an earlier shrink left behind, a row of a table
// made on first use), and written values stay where they were put.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/vbarray.h"
#include "support/errors.h"

using testsupport::errorOf;

namespace {

template <class T>
void expectZeros(const VbArray<T>& a, int64_t from, int64_t to) {
    for (int64_t i = from; i <= to; ++i) ASSERT_EQ(a(i), T{}) << "index " << i;
}

}  // namespace

// Numbers: ReDim (small and past the size the allocator takes from the system, anew and to the
// array's own size), ReDim Preserve that shrinks and grows again in the same storage, Erase and
// growth after it, and a copy.
TEST(VbArrayZeros, EveryPlaceReadsZeroUntilWritten) {
    for (int64_t upper : {3, 100000, 1000000}) {
        SCOPED_TRACE(upper);
        VbArray<double> a;
        a.ReDim(0, upper);
        expectZeros(a, 0, upper);
        for (int64_t i = 0; i <= upper; ++i) a(i) = double(i) + 0.5;
        a.ReDimPreserve(upper / 2);
        a.ReDimPreserve(upper);
        for (int64_t i = 0; i <= upper / 2; ++i) ASSERT_EQ(a(i), double(i) + 0.5) << i;
        expectZeros(a, upper / 2 + 1, upper);
        a.ReDim(1, upper);  // anew: every element zero again
        expectZeros(a, 1, upper);
        a(upper) = 7;
        VbArray<double> copy = a;
        copy.ReDimPreserve(1);
        copy.ReDimPreserve(upper);
        expectZeros(copy, 1, upper);
        // A ReDim to its own size keeps the storage: every place written, through operator() or
        // data(), is zero again, under the new bounds.
        a(upper / 2) = 3;
        a.ReDim(0, upper - 1);
        expectZeros(a, 0, upper - 1);
        std::fill_n(a.data(), a.size(), 2.5);
        a.ReDim(1, upper);
        expectZeros(a, 1, upper);
        a.Erase();
        EXPECT_FALSE(a.allocated());
        a.ReDimPreserve(upper);
        expectZeros(a, 0, upper);
    }
    VbArray<int32_t> fixed{0, 100000};
    expectZeros(fixed, 0, 100000);
    fixed(5) = 9;
    fixed.Erase();
    expectZeros(fixed, 0, 100000);
    VbArray<QString> texts;
    texts.ReDim(0, 2);
    texts(1) = QStringLiteral("x");
    texts.ReDimPreserve(0);
    texts.ReDimPreserve(2);
    expectZeros(texts, 1, 2);
}

// A table reads zero everywhere from the start, through a const view too; a reference to an element
// stays that element while other rows are made; Erase zeroes every element it holds.
TEST(VbTableZeros, RowsMadeOnFirstUseReadZeroAndStayPut) {
    VbTable<QString> t{0, 120, 0, 100};
    const VbTable<QString>& view = t;
    for (int64_t i : {0, 60, 120})
        for (int64_t j : {0, 50, 100}) EXPECT_TRUE(view(i, j).isEmpty()) << i << "," << j;
    QString& kept = t(3, 7);
    kept = QStringLiteral("kept");
    for (int64_t i = 0; i <= 120; ++i) t(i, 100) = QString::number(i);
    EXPECT_EQ(&t(3, 7), &kept);
    EXPECT_EQ(view(3, 7), QStringLiteral("kept"));
    EXPECT_EQ(view(119, 100), QStringLiteral("119"));
    EXPECT_TRUE(view(3, 8).isEmpty());
    t.Erase();
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_TRUE(view(119, 100).isEmpty());
    EXPECT_EQ(errorOf([&] { (void)t(121, 0); }), 9);
    EXPECT_EQ(errorOf([&] { (void)view(0, -1); }), 9);

    VbTable<int32_t> numbers{1, 3, 0, 50};
    EXPECT_EQ(numbers(2, 50), 0);
    numbers(2, 50) = 4;
    numbers.Erase();
    EXPECT_EQ(numbers(2, 50), 0);
}

// The count of changes moves with every way an element may change (a place handed out for writing,
// data(), fill, the bounds, Erase, an assignment) and not with a read through a const array: the same
// count tells that the array holds what it held. An array assigned another one of the same count
// holds other elements: its count moves all the same.
TEST(VbArrayChanges, EveryChangeMovesTheCountAndNoReadDoes) {
    VbArray<int32_t> a{0, 10};
    const VbArray<int32_t>& reader = a;
    VbArray<int32_t> dynamic;
    dynamic.ReDim(0, 3);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a place written", [&] { a(3) = 4; }},
        {"data()", [&] { a.data()[5] = 1; }},
        {"fill", [&] { a.fill(0); }},
        {"Erase of a fixed array", [&] { a.Erase(); }},
        {"assigned", [&] { a = VbArray<int32_t>{0, 10}; }},
        {"ReDim", [&] { dynamic.ReDim(0, 3); }},
        {"ReDim Preserve", [&] { dynamic.ReDimPreserve(5); }},
        {"Erase", [&] { dynamic.Erase(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const uint64_t before = a.changes(), dynamicBefore = dynamic.changes();
        int64_t sum = 0;
        for (int64_t i = reader.LBound(); i <= reader.UBound(); ++i) sum += reader(i);
        EXPECT_GE(sum, 0);
        EXPECT_EQ(reader.data(), std::as_const(a).data());
        ASSERT_EQ(a.changes(), before) << "a read";
        change();
        EXPECT_NE(std::pair(a.changes(), dynamic.changes()), std::pair(before, dynamicBefore));
    }

    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        VbArray<int32_t> held{0, 10};
        VbArray<int32_t> other = held;
        other(0) = 7;
        held(1) = 1;
        const uint64_t before = held.changes();
        ASSERT_EQ(other.changes(), before);
        if (move) held = std::move(other);
        else held = other;
        EXPECT_NE(held.changes(), before);
        EXPECT_EQ(std::as_const(held)(0), 7);
    }
}
