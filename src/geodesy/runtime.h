#pragma once
// The runtime checks the library's arithmetic is held to: a 16-bit integer that does not fit, a
// division by zero, an overflow or an invalid operation ends the method with the runtime error
// instead of giving a wrong number.
#include <cmath>
#include <cstdint>

#include "platform/vb/error.h"

namespace velmgeo::rt {

// A whole number stored into a 16-bit integer variable (halves round to even, as the runtime's
// assignment does; the callers pass whole numbers already).
inline int16_t toI2(double v) {
    if (!std::isfinite(v)) vb::raise(vb::err::Overflow);
    const double r = std::nearbyint(v);
    if (r < -32768.0 || r > 32767.0) vb::raise(vb::err::Overflow);
    return static_cast<int16_t>(r);
}

// 16-bit integer arithmetic: the result must fit, as in the runtime's Integer operations.
inline int16_t i2(long v) {
    if (v < -32768 || v > 32767) vb::raise(vb::err::Overflow);
    return static_cast<int16_t>(v);
}

inline double divide(double n, double d) {
    if (d == 0.0) vb::raise(vb::err::DivisionByZero);
    return n / d;
}

// A result that is not a number or infinite means an operation on the way faulted.
inline double finite(double v) {
    if (std::isnan(v)) vb::raise(vb::err::InvalidProcedureCall);
    if (std::isinf(v)) vb::raise(vb::err::Overflow);
    return v;
}

// The runtime's Int: the largest whole number not above x.
inline double Int(double x) { return std::floor(x); }

}  // namespace velmgeo::rt
