#pragma once
// Arrays with the bounds the shared state declares (lower and upper index, both included). An index
// outside the bounds raises the subscript error (9), which ends the operation that computed it
// through its own error handling; an array that cannot be allocated raises out-of-memory (7).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>

#include "platform/vb/error.h"

// Storage for numbers that comes zeroed from calloc and whose value-initialised elements are left as
// they came: a large array (the vertex buffer, the selection lists) then costs no memory page until
// it is written, the system handing out zero pages as they are touched. Only a fresh allocation may
// rely on it; elements added to storage already in use are zeroed by their owner.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// A dynamic array starts without elements (VbArray<T> a;); a fixed one is declared with its bounds
// (VbArray<T> a{0, 100};) and keeps them: Erase zero-fills it, ReDim on it is refused.
//
// An array of numbers knows how far from its start places were handed out for writing (by
// operator() or data() of a non-const array), so that giving it its zeros back (ReDim to its own
// size, as every reset of the vertex buffer does, and Erase of a fixed one) writes only those places
// and costs what was used, not the megabytes of its capacity. Readers that take the pointer read
// through a const array.
//
// An array counts its changes (changes()): every place handed out for writing and every change of
// its bounds or of all its elements, an assignment to it included. The same count on the same array
// tells that it holds what it held, without a look at its elements.
template <class T>
class VbArray {
    static constexpr bool kNumbers = std::is_arithmetic_v<T>;

public:
    VbArray() = default;
    VbArray(int64_t lower, int64_t upper) {
        ReDim(lower, upper);
        fixed_ = true;
    }
    VbArray(const VbArray&) = default;
    VbArray(VbArray&&) noexcept = default;
    // Another array's elements and bounds: a change of this one, whatever its count was.
    VbArray& operator=(const VbArray& other) {
        if (this != &other) {
            data_ = other.data_;
            takeShape(other);
        }
        ++changes_;
        return *this;
    }
    VbArray& operator=(VbArray&& other) noexcept {
        if (this != &other) {
            data_ = std::move(other.data_);
            takeShape(other);
        }
        ++changes_;
        return *this;
    }

    // ReDim: every element the type's zero; numbers of an array that keeps its size keep its storage.
    void ReDim(int64_t lower, int64_t upper) {
        if (fixed_) vb::raise(10, QStringLiteral("この配列は固定されているか、一時的にロックされています"));
        if (upper < lower - 1) vb::raise(vb::err::SubscriptOutOfRange);
        ++changes_;
        if constexpr (kNumbers) {
            if (allocated_ && size() == upper - lower + 1) {
                zeroWritten();
                lower_ = lower;
                return;
            }
        }
        Storage fresh;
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
        written_ = 0;
    }
    // ReDim Preserve: the upper bound changes, the contents up to it stay.
    void ReDimPreserve(int64_t upper) {
        if (fixed_) vb::raise(10, QStringLiteral("この配列は固定されているか、一時的にロックされています"));
        if (!allocated_) {
            ReDim(0, upper);
            return;
        }
        if (upper < lower_ - 1) vb::raise(vb::err::SubscriptOutOfRange);
        ++changes_;
        const size_t kept = data_.size();
        try {
            data_.resize(static_cast<size_t>(upper - lower_ + 1));
        } catch (const std::bad_alloc&) {
            vb::raise(vb::err::OutOfMemory);
        }
        // The places added may lie in storage that held elements before (the zeroed storage leaves
        // them as they are).
        if constexpr (kNumbers) {
            if (data_.size() > kept) std::fill(data_.begin() + static_cast<std::ptrdiff_t>(kept), data_.end(), T{});
            written_ = std::min(written_, data_.size());
        }
    }
    // Erase: a fixed array gets its zeros back, a dynamic one loses its elements.
    void Erase() {
        ++changes_;
        if (fixed_) {
            if constexpr (kNumbers) zeroWritten();
            else fill(T{});
            return;
        }
        Storage().swap(data_);
        allocated_ = false;
        written_ = 0;
    }

    T& operator()(int64_t i) {
        if (!allocated_ || i < lower_ || i > UBound()) vb::raise(vb::err::SubscriptOutOfRange);
        const auto at = static_cast<size_t>(i - lower_);
        if constexpr (kNumbers)
            if (at >= written_) written_ = at + 1;
        ++changes_;
        return data_[at];
    }
    const T& operator()(int64_t i) const {
        if (!allocated_ || i < lower_ || i > UBound()) vb::raise(vb::err::SubscriptOutOfRange);
        return data_[static_cast<size_t>(i - lower_)];
    }

    bool allocated() const { return allocated_; }
    int64_t LBound() const { return lower_; }
    int64_t UBound() const { return lower_ + static_cast<int64_t>(data_.size()) - 1; }
    int64_t size() const { return static_cast<int64_t>(data_.size()); }
    T* data() {
        written_ = data_.size();  // any place may be written through it
        ++changes_;
        return data_.data();
    }
    const T* data() const { return data_.data(); }
    void fill(const T& value) {
        ++changes_;
        std::fill(data_.begin(), data_.end(), value);
        if constexpr (kNumbers) written_ = value == T{} ? 0 : data_.size();
    }
    uint64_t changes() const { return changes_; }

private:
    using Storage = std::vector<T, std::conditional_t<kNumbers, ZeroedAllocator<T>, std::allocator<T>>>;
    void takeShape(const VbArray& other) {
        lower_ = other.lower_;
        allocated_ = other.allocated_;
        fixed_ = other.fixed_;
        written_ = other.written_;
    }
    // The places written since the array last held only zeros.
    void zeroWritten() {
        std::fill_n(data_.begin(), static_cast<std::ptrdiff_t>(written_), T{});
        written_ = 0;
    }

    Storage data_;
    int64_t lower_ = 0;
    bool allocated_ = false;
    bool fixed_ = false;
    // Numbers: every place at or past this one holds zero (the others were handed out for writing).
    size_t written_ = 0;
    uint64_t changes_ = 0;
};

// A fixed two-dimensional table (i lower..upper, j lower..upper). Each row (one i, every j) is
// allocated, every element the type's zero, when it is first reached, so a large table costs only
// the rows in use; a row once made stays where it is until the table goes.
template <class T>
class VbTable {
public:
    VbTable(int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2)
        : lo1_(lo1), hi1_(hi1), lo2_(lo2), hi2_(hi2), rows_(static_cast<size_t>(hi1 - lo1 + 1)) {}

    T& operator()(int64_t i, int64_t j) { return at(i, j); }
    const T& operator()(int64_t i, int64_t j) const { return at(i, j); }

    // Erase on a fixed table: every element back to its zero.
    void Erase() {
        for (auto& row : rows_)
            if (row) std::fill(row.get(), row.get() + width(), T{});
    }
    bool contains(int64_t i, int64_t j) const { return i >= lo1_ && i <= hi1_ && j >= lo2_ && j <= hi2_; }
    int64_t UBound1() const { return hi1_; }
    int64_t UBound2() const { return hi2_; }

private:
    size_t width() const { return static_cast<size_t>(hi2_ - lo2_ + 1); }
    T& at(int64_t i, int64_t j) const {
        if (!contains(i, j)) vb::raise(vb::err::SubscriptOutOfRange);
        std::unique_ptr<T[]>& row = rows_[static_cast<size_t>(i - lo1_)];
        if (!row) row = std::make_unique<T[]>(width());
        return row[static_cast<size_t>(j - lo2_)];
    }
    int64_t lo1_, hi1_, lo2_, hi2_;
    // Made on first use from const readers too: a row read is as its zeros were.
    mutable std::vector<std::unique_ptr<T[]>> rows_;
};
