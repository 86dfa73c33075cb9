/*
 * Lists the caption of each style box by theme kind, and captures a theme into a StyleTarget so
 * that a style dialog can find it again through its hold rather than by its slot, which can move
 * or be renamed.
 */
#include "themes/displaystyle.h"

#include <algorithm>

#include "core/velmm1.h"

namespace themes {

QStringList styleCaptions(int kind) {
    switch (kind) {
    case 0: return {QStringLiteral("円"), QStringLiteral("四角"), QStringLiteral("三角"), QStringLiteral("十字")};
    case 1:
        return {QStringLiteral("実線"), QStringLiteral("破線"), QStringLiteral("点線"), QStringLiteral("一点鎖線"),
                QStringLiteral("二点鎖線")};
    case 2:
        return {QStringLiteral("塗りつぶし"), QStringLiteral("透過"), QStringLiteral("横縞"), QStringLiteral("縦縞"),
                QStringLiteral("上斜線"), QStringLiteral("下斜線"), QStringLiteral("格子"), QStringLiteral("斜格子"),
                QStringLiteral("網掛　淡"), QStringLiteral("網掛　中"), QStringLiteral("網掛　濃")};
    default: return {};
    }
}

namespace {
bool validView(int16_t view) { return view >= 1 && view <= 100; }
}  // namespace

StyleTarget styleTarget(VELMM1& m1, int16_t view, int16_t slot) {
    StyleTarget t;
    t.view = view;
    // A view outside 1..100 or a slot at or beyond ThemeCount (capped at 121) leaves the target
    // empty: slot -1, empty name, kind 0.
    if (!validView(view) || slot < 0 || slot >= std::min<int>(m1.ThemeCount(view), 121)) return t;
    const ThemeRecord& r = m1.ThemeTable(slot, view);
    t.slot = slot;
    t.name = r.ThemeName;
    t.kind = r.ShapeKind;
    t.theme = core::ThemeHold(m1, view, slot);
    return t;
}

int16_t findStyleTarget(const VELMM1& m1, const StyleTarget& target) {
    // The hold finds the theme by itself, not by the captured slot, name or kind; no site gives
    // -1.
    const auto at = target.theme.site(m1);
    return at ? at->slot : int16_t(-1);
}

}  // namespace themes
