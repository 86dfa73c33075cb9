// The project toolbar ProBtn: the project file commands (0 to 3), adding a view (4, also the
// keyword "ADDDSP" and the view menu's "Viewの追加") and arranging the child windows (5 to 7).
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <algorithm>

#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"

namespace {

// The per-view tables hold views 1 to 100.
constexpr int16_t MaxViews = 100;

// A new view "View" + its number (two digits at least): a tab, its map window in ViewWindows and
// its view record. When it returns the view exists: its tab selected, its window at ViewWindows(n
// - 1) and ViewCount = n.
void addView(VELMF& f) {
    AppContext& cx = f.cx;
    VELMM1& m1 = cx.m1;
    if (m1.ViewCount >= MaxViews) {
        cx.dialogs->MsgBox(QStringLiteral("Viewは100個までしか追加できません"), ui::vbOKOnly | ui::vbExclamation,
                           QStringLiteral("Velms Lt Ver1.00"));
        return;
    }
    const int16_t n = static_cast<int16_t>(m1.ViewCount + 1);
    const QString name = QStringLiteral("View") + vb::Format(n, QStringLiteral("00"));

    // While no view is open the strip is hidden and keeps the tab of the last view closed; the new
    // view takes it.
    QTabBar* tabs = f.SSTab1;
    if (tabs->isHidden()) {
        tabs->setVisible(true);
        if (tabs->count() == 0) tabs->addTab(name);
        else tabs->setTabText(0, name);
    } else {
        tabs->addTab(name);
    }

    if (m1.ViewWindows.UBound() < n) m1.ViewWindows.ReDimPreserve(n);
    auto* w = new MAPF(cx, n);
    m1.ViewWindows(n - 1) = w;
    w->Load(name);
    w->Tag = name;
    f.MdiArea->addSubWindow(w);
    w->show();
    f.MdiArea->setActiveSubWindow(w);
    tabs->setTabData(tabs->count() - 1, QString::number(n - 1));

    // The count is raised before pending events run, so that nothing run meanwhile takes this view's
    // number.
    m1.ViewCount = n;
    m1.ViewWindows.ReDimPreserve(std::max<int64_t>(n, m1.ViewWindows.UBound()));
    vb::doEvents();

    // The new view's tab selected and the strip focused: its focus handler rebuilds the tree and
    // fills the view sheet for the new view.
    tabs->setCurrentIndex(tabs->count() - 1);
    tabs->setFocus();
    f.Tabs_Focus();
    // The first coordinate system ("ＵＴＭ座標"): the sheet stores what it shows (the name, the
    // background of the new map and this entry) into the new view's record.
    f.Combo2->setCurrentIndex(0);
    f.View_info_chg();
}

// The map and attribute windows side by side in one row (Qt::Horizontal) or one above another in
// one column (Qt::Vertical), each as wide or as high as the work area allows.
void tile(QMdiArea* area, Qt::Orientation direction) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized()) windows << w;
    if (windows.isEmpty()) return;
    const QRect all = area->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        if (direction == Qt::Horizontal) {
            const int x0 = all.width() * i / n, x1 = all.width() * (i + 1) / n;
            w->setGeometry(x0, 0, x1 - x0, all.height());
        } else {
            const int y0 = all.height() * i / n, y1 = all.height() * (i + 1) / n;
            w->setGeometry(0, y0, all.width(), y1 - y0);
        }
    }
}

}  // namespace

// Every command ends silently on a failure; what it did before stays done.
void VELMF::ProjTool_Click(int16_t index) {
    vb::trapSilently("ProjTool_Click", [&] {
        switch (index) {
        case 0: New_Proj(); break;
        case 1: RED_Proj(); break;
        case 2: REWRT_Proj(); break;
        case 3: WRT_Proj(); break;
        case 4: addView(*this); break;
        case 5: tile(MdiArea, Qt::Vertical); break;    // "Viewを縦に整列"
        case 6: tile(MdiArea, Qt::Horizontal); break;  // "Viewを横に整列"
        case 7: MdiArea->cascadeSubWindows(); break;   // "Viewを重ねてに整列"
        default: break;
        }
    });
}
