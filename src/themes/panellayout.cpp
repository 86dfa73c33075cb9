/*
 * Turns a panel height into the twip positions and heights of the panel's children, and gives the
 * legend list's height. Both functions round the panel height to a whole number, halves to even,
 * after clamping it to 0..MaxPanelHeight.
 */
#include "themes/panellayout.h"

#include <algorithm>
#include <cmath>

namespace themes {

namespace {

// Larger than any window can be; keeps the sums below in range.
constexpr double MaxPanelHeight = 100'000'000.0;

// A whole number, halves to the even neighbour.
int64_t wholeEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

}  // namespace

PanelLayout Panel_Layout(double panelHeight, int themeSheetHeight) {
    // NaN counts as 0, which the next step raises to PanelMinHeight (3220).
    if (std::isnan(panelHeight)) panelHeight = 0;
    const int h = static_cast<int>(
        std::max<int64_t>(wholeEven(std::clamp(panelHeight, 0.0, MaxPanelHeight)), PanelMinHeight));
    PanelLayout l;
    l.panelHeight = h;
    l.tabStripHeight = h - 204;
    // Worked example: a panel of 9183 gives (9183 - 9180) / 2 = 1.5, which rounds to 2. At 9180, d
    // is 0, the sheet top is 480 + 3700 + 120 = 4300, and the overhang is 3672 - 3700 + 240 = 212.
    const int d = static_cast<int>(wholeEven((h - PanelDesignHeight) / 2.0));
    l.treeHeight = SheetDesignHeight + d;
    l.sheetHeight = SheetDesignHeight + d;
    l.sheetTop = TreeTop + l.treeHeight + TreeSheetGap;
    l.vscrollHeight = l.sheetHeight - ScrollBand;
    // The sum is computed in 64 bits, so a huge theme sheet cannot overflow.
    const int64_t overhang = int64_t{std::max(themeSheetHeight, 0)} - l.sheetHeight + ScrollBand;
    l.vscrollMax = static_cast<int>(std::clamp<int64_t>(overhang, 0, INT16_MAX));
    // The flag is also true when the overhang is negative and is clamped up to 0.
    l.vscrollMaxClamped = l.vscrollMax != overhang;
    l.hscrollTop = l.sheetHeight - ScrollBand;
    l.helpTop = l.sheetTop + l.sheetHeight + SheetHelpGap;
    return l;
}

int Legend_ListHeight(double panelHeight) {
    if (std::isnan(panelHeight)) return 0;
    return static_cast<int>(std::max<int64_t>(wholeEven(std::clamp(panelHeight, 0.0, MaxPanelHeight)) - LegendFrame, 0));
}

}  // namespace themes
