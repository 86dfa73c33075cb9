#pragma once
// Where the command-button toolbars put their buttons. Each image of the toolbar image lists carries
// a tag: its first character ("1", "2", "3") puts a button for the image into that row, a second
// character "B" leaves a gap after the button; any other first character makes no button.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct VELMM1;

namespace core {

enum ToolbarImageList { BTNimg1 = 0, PointImg = 1, LineImg = 2, PolyImg = 3 };

// The tags of each image list, in image order.
const QStringList& Toolbar_Tags(ToolbarImageList list);

struct ToolbarButton {
    int row;        // 1, 2 or 3
    int index;      // the element of the row's button array (0, 1, ...)
    int left;       // twips
    ToolbarImageList list;
    int image;      // 1-based image number in its list
    QString tooltip;
};

struct ToolbarLayout {
    std::vector<ToolbarButton> buttons;
    int count[4] = {0, 0, 0, 0};  // buttons per row (index 1..3)
    bool complete = true;         // false when a row ran past the tooltip table
};

// The buttons of the build with the given index: 0 rows 1 and 2; 1, 2, 3 also the edit row of a
// point, line or polygon theme. Rows start at 0, 0 and 6200 twips; each button is 400 twips right of
// the one before and a gap of gapWidth follows a "B" button. Any other index builds nothing.
ToolbarLayout Toolbar_Layout(const VELMM1& m1, int16_t index, int gapWidth);
// The same over other tag lists (BTNimg1, PointImg, LineImg, PolyImg in this order).
ToolbarLayout Toolbar_Layout(const VELMM1& m1, int16_t index, int gapWidth, const QStringList (&tags)[4]);

}  // namespace core
