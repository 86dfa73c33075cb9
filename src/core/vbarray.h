#pragma once
// Arrays with the bounds the shared state declares (lower and upper index, both included). An index
// outside the bounds raises the subscript error (9), which ends the operation that computed it
// through its own error handling; an array that cannot be allocated raises out-of-memory (7).
#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include <QString>

#include "platform/vb/error.h"

// A dynamic array starts without elements (VbArray<T> a;); a fixed one is declared with its bounds
// (VbArray<T> a{0, 100};) and keeps them: Erase zero-fills it, ReDim on it is refused.
template <class T>
class VbArray {
public:
    VbArray() = default;
    VbArray(int64_t lower, int64_t upper) {
        ReDim(lower, upper);
        fixed_ = true;
    }

    // ReDim: allocated anew, every element the type's zero.
    void ReDim(int64_t lower, int64_t upper) {
        if (fixed_) vb::raise(10, QStringLiteral("この配列は固定されているか、一時的にロックされています"));
        if (upper < lower - 1) vb::raise(vb::err::SubscriptOutOfRange);
        std::vector<T> fresh;
        try {
            fresh.resize(static_cast<size_t>(upper - lower + 1));
        } catch (const std::bad_alloc&) {
            vb::raise(vb::err::OutOfMemory);
        } catch (const std::length_error&) {
            vb::raise(vb::err::OutOfMemory);
        }
        data_.swap(fresh);
        lower_ = lower;
        allocated_ = true;
    }
    // ReDim Preserve: the upper bound changes, the contents up to it stay.
    void ReDimPreserve(int64_t upper) {
        if (fixed_) vb::raise(10, QStringLiteral("この配列は固定されているか、一時的にロックされています"));
        if (!allocated_) {
            ReDim(0, upper);
            return;
        }
        if (upper < lower_ - 1) vb::raise(vb::err::SubscriptOutOfRange);
        try {
            data_.resize(static_cast<size_t>(upper - lower_ + 1));
        } catch (const std::bad_alloc&) {
            vb::raise(vb::err::OutOfMemory);
        }
    }
    // Erase: a fixed array gets its zeros back, a dynamic one loses its elements.
    void Erase() {
        if (fixed_) {
            fill(T{});
            return;
        }
        data_.clear();
        data_.shrink_to_fit();
        allocated_ = false;
    }

    T& operator()(int64_t i) {
        if (!allocated_ || i < lower_ || i > UBound()) vb::raise(vb::err::SubscriptOutOfRange);
        return data_[static_cast<size_t>(i - lower_)];
    }
    const T& operator()(int64_t i) const {
        if (!allocated_ || i < lower_ || i > UBound()) vb::raise(vb::err::SubscriptOutOfRange);
        return data_[static_cast<size_t>(i - lower_)];
    }

    bool allocated() const { return allocated_; }
    int64_t LBound() const { return lower_; }
    int64_t UBound() const { return lower_ + static_cast<int64_t>(data_.size()) - 1; }
    int64_t size() const { return static_cast<int64_t>(data_.size()); }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }

private:
    std::vector<T> data_;
    int64_t lower_ = 0;
    bool allocated_ = false;
    bool fixed_ = false;
};

// A fixed two-dimensional table (i lower..upper, j lower..upper), allocated once on the heap.
template <class T>
class VbTable {
public:
    VbTable(int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2)
        : lo1_(lo1), hi1_(hi1), lo2_(lo2), hi2_(hi2),
          data_(static_cast<size_t>((hi1 - lo1 + 1) * (hi2 - lo2 + 1))) {}

    T& operator()(int64_t i, int64_t j) { return data_[index(i, j)]; }
    const T& operator()(int64_t i, int64_t j) const { return data_[index(i, j)]; }

    // Erase on a fixed table: every element back to its zero.
    void Erase() { std::fill(data_.begin(), data_.end(), T{}); }
    bool contains(int64_t i, int64_t j) const { return i >= lo1_ && i <= hi1_ && j >= lo2_ && j <= hi2_; }
    int64_t UBound1() const { return hi1_; }
    int64_t UBound2() const { return hi2_; }

private:
    size_t index(int64_t i, int64_t j) const {
        if (!contains(i, j)) vb::raise(vb::err::SubscriptOutOfRange);
        return static_cast<size_t>((i - lo1_) * (hi2_ - lo2_ + 1) + (j - lo2_));
    }
    int64_t lo1_, hi1_, lo2_, hi2_;
    std::vector<T> data_;
};
