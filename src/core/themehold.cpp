/*
 * Keeps a theme by serial and view rather than by slot. The constructor numbers the record if
 * needed, and site rescans the view's slots on every call, so a hold follows a moved record and
 * finds nothing once it is gone.
 */
#include "core/themehold.h"

#include "core/velmm1.h"

namespace core {

ThemeHold::ThemeHold(VELMM1& m1, int16_t v, int slot) {
    if (!m1.ThemeTable.contains(slot, v)) return;
    ThemeRecord& t = m1.ThemeTable(slot, v);
    if (t.ThemeName.isEmpty()) return;
    // Serial 0 means not yet numbered, the same value an empty hold keeps; numbers come from the
    // running m1.LastThemeSerial.
    if (t.Serial == 0) t.Serial = ++m1.LastThemeSerial;
    serial_ = t.Serial;
    view_ = v;
}

bool ThemeHold::holds(const ThemeRecord& t) const { return serial_ != 0 && t.Serial == serial_ && !t.ThemeName.isEmpty(); }

std::optional<ThemeSite> ThemeHold::site(const VELMM1& m1) const {
    // A theme never leaves its view but by its deletion (or the view's).
    if (serial_ == 0 || view_ < m1.ThemeCount.LBound() || view_ > m1.ThemeCount.UBound()) return std::nullopt;
    // The scan also stops at a slot the table lacks, so a count beyond the table gives no hit
    // rather than a fault.
    for (int16_t s = 0; s < m1.ThemeCount(view_) && m1.ThemeTable.contains(s, view_); ++s)
        if (holds(m1.ThemeTable(s, view_))) return ThemeSite{view_, s};
    return std::nullopt;
}

ThemeRecord* ThemeHold::record(VELMM1& m1) const {
    const auto at = site(m1);
    return at ? &m1.ThemeTable(at->slot, at->view) : nullptr;
}

const ThemeRecord* ThemeHold::record(const VELMM1& m1) const {
    const auto at = site(m1);
    return at ? &m1.ThemeTable(at->slot, at->view) : nullptr;
}

}  // namespace core
