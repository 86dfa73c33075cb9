#pragma once
// A hold on a theme: what a window or a list keeps of the theme it works for, beyond the moment it
// took it. A slot number names another theme, or none, once a theme is added above it, dragged,
// deleted or pasted; a path names nothing once the theme's edit switches it to its working copy or
// back. The theme's serial goes with its record through all of these, so a hold finds its theme
// wherever it stands now, and knows when the theme is gone.
#include <cstdint>
#include <optional>

struct VELMM1;
struct ThemeRecord;

namespace core {

// Where a held theme stands now.
struct ThemeSite {
    int16_t view = 0;
    int16_t slot = 0;
};

class ThemeHold {
public:
    ThemeHold() = default;
    // Holds the theme of slot `slot` of view `v`; an empty slot (no name) gives an empty hold.
    ThemeHold(VELMM1& m1, int16_t v, int slot);

    // The theme's place now; none for an empty hold and once the theme is deleted (or its view closed).
    std::optional<ThemeSite> site(const VELMM1& m1) const;
    // The theme's record now, or null.
    ThemeRecord* record(VELMM1& m1) const;
    const ThemeRecord* record(const VELMM1& m1) const;

    bool empty() const { return serial_ == 0; }
    bool holds(const ThemeRecord& t) const;
    // Holds the same theme (or both none).
    bool operator==(const ThemeHold&) const = default;

private:
    int64_t serial_ = 0;
    int16_t view_ = 0;
};

}  // namespace core
