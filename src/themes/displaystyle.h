#pragma once
// The display styles a theme can take, without a window: the style boxes of each kind and the theme a
// style is stored into (the owner of the theme's layers draws it, mapview::ThemeLayers::restyle).
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/themehold.h"

struct VELMM1;

namespace themes {

// The captions of the style boxes of a theme kind (0 point: markers, 1 line, 2 polygon: fills), in
// the order of their style codes; empty for any other kind (an image).
QStringList styleCaptions(int kind);

// The theme that a style dialog opened for: its view, its slot, name and kind then, and the hold that
// finds it again.
struct StyleTarget {
    int16_t view = 0;
    int16_t slot = -1;
    QString name;        // ThemeName
    int16_t kind = 0;    // ShapeKind
    core::ThemeHold theme;
};
// The target of the theme in that slot of the view (slot -1 when the view has no theme there).
StyleTarget styleTarget(VELMM1& m1, int16_t view, int16_t slot);
// The slot of the view that holds the target's theme now, wherever the list has moved it and whatever
// it is called now; -1 when the theme is gone (another theme of its name and kind is another theme).
int16_t findStyleTarget(const VELMM1& m1, const StyleTarget& target);

}  // namespace themes
