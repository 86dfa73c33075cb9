#pragma once
// The left panel of the main window as its height changes: the view tab strip, the theme tree, the
// sheet area under it with its scroll bars, and the help line. All values are twips; children are
// placed relative to the tab strip, the sheet area's children relative to the sheet area.
#include <cstdint>

namespace themes {

// The panel's height at which the tree and the sheet area have their design height.
inline constexpr int PanelDesignHeight = 9180;
// Design heights of the theme tree and the sheet area, and of the theme sheet.
inline constexpr int SheetDesignHeight = 3700;
inline constexpr int ThemeSheetDesignHeight = 3672;
// The smallest tree and sheet area: below it the scroll bar would lose its arrows. A panel lower
// than PanelMinHeight is laid out as if it were that high.
inline constexpr int SheetMinHeight = 720;
inline constexpr int PanelMinHeight = PanelDesignHeight - 2 * (SheetDesignHeight - SheetMinHeight);
// Fixed places: the tab strip's top in the panel, the tree's top in the tab strip, the gaps
// between tree, sheet area and help line, the band the horizontal scroll bar keeps free at the
// sheet area's foot, and the help line's height.
inline constexpr int TabStripTop = 240;
inline constexpr int TreeTop = 480;
inline constexpr int TreeSheetGap = 120;
inline constexpr int SheetHelpGap = 40;
inline constexpr int ScrollBand = 240;
inline constexpr int HelpHeight = 792;

struct PanelLayout {
    int panelHeight = 0;    // the height the layout was made for (whole twips, at least PanelMinHeight)
    int tabStripHeight = 0; // SSTab1
    int treeHeight = 0;     // TreeView1 (top TreeTop)
    int sheetTop = 0;       // BaseP
    int sheetHeight = 0;
    int vscrollHeight = 0;  // VScroll1 (top 0)
    int vscrollMax = 0;     // 0 .. 32767; the minimum is 0
    bool vscrollMaxClamped = false;  // the sheet's overhang did not fit the scroll bar's range
    int hscrollTop = 0;     // HScroll1
    int helpTop = 0;        // PROMSG
};

// The layout for a panel of the given height (rounded to whole twips, halves to even) over a theme
// sheet of the given height. The tree and the sheet area each take half of what the panel has
// beyond (or lacks below) PanelDesignHeight, halves to even. The scroll bar's maximum is the part
// of the theme sheet that does not fit the sheet area above the scroll band; when the sheet area
// is taller than that it is 0 (nothing to scroll), and it never exceeds the 16-bit range.
PanelLayout Panel_Layout(double panelHeight, int themeSheetHeight = ThemeSheetDesignHeight);

// The legend list's height in the legend panel of the given height (twips): the panel less the
// title row and the erase button at its foot, never below 0.
inline constexpr int LegendFrame = 680;
int Legend_ListHeight(double panelHeight);

}  // namespace themes
