/*
 * Holds the renderers' indexed settings: a label renderer's single text symbol, and a class-breaks
 * renderer's break values with one symbol per class, always one more symbol than breaks.
 * Out-of-range indexes and negative counts raise the program's error codes. classOf picks the
 * class a value falls in, and RampColors fills the class symbols with colours from rampColor.
 */
#include "platform/map/renderers.h"

#include <algorithm>
#include <cmath>

#include "platform/vb/error.h"

namespace gis {

TextSymbol& LabelRenderer::Symbol(int index) {
    if (index != 0) vb::raise(vb::err::SubscriptOutOfRange);
    return symbol_;
}

const TextSymbol& LabelRenderer::Symbol(int index) const {
    if (index != 0) vb::raise(vb::err::SubscriptOutOfRange);
    return symbol_;
}

void ClassBreaksRenderer::setSymbolType(int t) {
    symbolType_ = t;
    for (auto& s : symbols_) s.setSymbolType(t);
}

void ClassBreaksRenderer::setBreakCount(int n) {
    if (n < 0) vb::raise(vb::err::InvalidPropertyValue);
    // Growing the list repeats the last break (0.0 when there were none), and new symbols take the
    // current symbol type.
    const double last = breaks_.empty() ? 0.0 : breaks_.back();
    breaks_.resize(static_cast<size_t>(n), last);
    symbols_.resize(static_cast<size_t>(n) + 1, gis::Symbol(symbolType_));
}

double ClassBreaksRenderer::Break(int k) const {
    if (k < 0 || k >= BreakCount()) vb::raise(vb::err::SubscriptOutOfRange);
    return breaks_[static_cast<size_t>(k)];
}

void ClassBreaksRenderer::setBreak(int k, double value) {
    if (k < 0 || k >= BreakCount()) vb::raise(vb::err::SubscriptOutOfRange);
    breaks_[static_cast<size_t>(k)] = value;
}

gis::Symbol& ClassBreaksRenderer::Symbol(int k) {
    // k may equal BreakCount here, since the last class holds the values at or above the last
    // break.
    if (k < 0 || k > BreakCount()) vb::raise(vb::err::SubscriptOutOfRange);
    return symbols_[static_cast<size_t>(k)];
}

const gis::Symbol& ClassBreaksRenderer::Symbol(int k) const {
    if (k < 0 || k > BreakCount()) vb::raise(vb::err::SubscriptOutOfRange);
    return symbols_[static_cast<size_t>(k)];
}

void ClassBreaksRenderer::RampColors(ColorRef start, ColorRef end) {
    const int n = BreakCount();
    for (int k = 0; k <= n; ++k) symbols_[static_cast<size_t>(k)].setColor(rampColor(start, end, n, k));
}

// With breaks {10, 20}, a value of 5 gives class 0, 10 gives class 1, and 25 gives class 2.
int ClassBreaksRenderer::classOf(double value) const {
    // Breaks are taken in the order given, as the caller sets them ascending: a value on a break
    // belongs to the class that starts there.
    for (int k = 0; k < BreakCount(); ++k)
        if (value < breaks_[static_cast<size_t>(k)]) return k;
    return BreakCount();
}

ColorRef rampColor(ColorRef start, ColorRef end, int breaks, int k) {
    // The last class takes end exactly, because rounded steps need not reach it; with breaks of 0
    // this also returns before the division.
    if (k >= breaks) return end;
    auto channel = [](ColorRef c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    auto at = [&](int shift) {
        const int a = channel(start, shift);
        // The default rounding mode rounds halves to the even neighbour.
        const int step = static_cast<int>(std::nearbyint(static_cast<double>(channel(end, shift) - a) / breaks));
        return std::clamp(a + k * step, 0, 255);
    };
    return rgb(at(0), at(8), at(16));
}

}  // namespace gis
