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
    if (k < 0 || k > BreakCount()) vb::raise(vb::err::SubscriptOutOfRange);
    return symbols_[static_cast<size_t>(k)];
}

const gis::Symbol& ClassBreaksRenderer::Symbol(int k) const {
    if (k < 0 || k > BreakCount()) vb::raise(vb::err::SubscriptOutOfRange);
    return symbols_[static_cast<size_t>(k)];
}

void ClassBreaksRenderer::RampColors(ColorRef start, ColorRef end) {
    const int n = static_cast<int>(symbols_.size());
    auto channel = [](ColorRef c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    for (int k = 0; k < n; ++k) {
        const double t = n == 1 ? 0.0 : static_cast<double>(k) / (n - 1);
        auto mix = [&](int shift) {
            const double a = channel(start, shift), b = channel(end, shift);
            return static_cast<int>(std::lround(a + (b - a) * t));
        };
        symbols_[static_cast<size_t>(k)].setColor(rgb(mix(0), mix(8), mix(16)));
    }
}

int ClassBreaksRenderer::classOf(double value) const {
    // Class k: Break(k-1) < v <= Break(k); breaks are taken in the order given, as the caller sets
    // them ascending.
    for (int k = 0; k < BreakCount(); ++k)
        if (value <= breaks_[static_cast<size_t>(k)]) return k;
    return BreakCount();
}

}  // namespace gis
