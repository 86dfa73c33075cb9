// The left panel's layout as the main window's height changes: the tab strip, the theme tree, the
// sheet area with its scroll bars and the help line; the scroll bars move both sheets.
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "core/ui/velmf.h"
#include "platform/vb/screen.h"
#include "themes/panellayout.h"
#include "themes/ui/sheetparts.h"

using sheets::px;
using sheets::py;

void VELMF::Panel_Resize() {
    if (!LeftPanel || !SSTab1Page || !BaseP || !ThemeP || !VScroll1 || !HScroll1) return;
    using namespace themes;
    const PanelLayout l =
        Panel_Layout(vb::pixelsToTwipsY(LeftPanel->height()), static_cast<int>(std::lround(vb::pixelsToTwipsY(ThemeP->height()))));
    // Inside the panel's border: the project label, then the tab strip, whose body SSTab1Page holds
    // the tree, the sheet area and the help line; the tabs stand at the body's top.
    const QRect inner = LeftPanel->contentsRect();
    ProjLabel->setGeometry(inner.left(), inner.top(), std::min(px(3612), inner.width()), py(252));
    SSTab1Page->setGeometry(inner.left(), inner.top() + py(TabStripTop), px(3480), py(l.tabStripHeight));
    SSTab1->setGeometry(inner.left(), inner.top() + py(TabStripTop), px(3480), py(TreeTop));
    SSTab1->raise();
    TreeView1->setGeometry(px(120), py(TreeTop), px(3348), py(l.treeHeight));
    BaseP->setGeometry(px(50), py(l.sheetTop), px(3350), py(l.sheetHeight));
    VScroll1->setGeometry(px(3096), 0, px(204), py(l.vscrollHeight));
    VScroll1->setRange(0, l.vscrollMax);
    VScroll1->setSingleStep(10);
    VScroll1->setPageStep(100);
    HScroll1->setGeometry(0, py(l.hscrollTop), px(3132), py(ScrollBand));
    if (PROMSG) PROMSG->setGeometry(px(48), py(l.helpTop), px(3348), py(HelpHeight));
    // Back to the top: a changed value moves the sheets through the handlers, and a value that was
    // 0 already left them there.
    VScroll1->setValue(0);
    HScroll1->setValue(0);
}

void VELMF::Sheet_VScroll() {
    const int top = -py(VScroll1->value());
    ThemeP->move(ThemeP->x(), top);
    ViewP->move(ViewP->x(), top);
}

void VELMF::Sheet_HScroll() {
    const int left = -px(HScroll1->value());
    ThemeP->move(left, ThemeP->y());
    ViewP->move(left, ViewP->y());
}
