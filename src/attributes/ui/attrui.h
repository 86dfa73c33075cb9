#pragma once
// What the attribute windows share: places in twips, text widths in a window's font, and the
// message for a table that cannot be opened.
#include <QRect>
#include <QString>
#include <cmath>

#include "core/appcontext.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

class QWidget;

namespace attrui {

inline int px(double twips) { return static_cast<int>(std::lround(vb::twipsToPixelsX(twips))); }
inline int py(double twips) { return static_cast<int>(std::lround(vb::twipsToPixelsY(twips))); }
inline QRect at(double left, double top, double width, double height) {
    return {px(left), py(top), px(width), py(height)};
}

// The width of a text in a window's font, in twips (the column widths of the hit lists).
double textWidthTwips(const QWidget& w, const QString& text);

// A theme's table that is missing or no dBASE table: the window stays empty and the user learns why.
void tableOpenFailed(AppContext& cx, const QString& source, const vb::Error& e);

}  // namespace attrui
