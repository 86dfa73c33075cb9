// The view sheet of the left panel: the active view's name, background colour, theme counts and
// coordinate system; the tab strip's focus handler that switches the panel to a view; the help line
// and the caption highlight both sheets share.
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "themes/panellayout.h"
#include "themes/ui/sheetparts.h"
#include "themes/ui/themeui.h"

namespace {

// The active view when the view sheet shows it; a sheet filled for another view writes nothing.
int16_t shownView(VELMF& f) {
    const int16_t v = f.ActiveView();
    if (v < 1 || v != f.ViewSheetView) vb::raise(9);
    return v;
}

}  // namespace

namespace sheets {

void buildViewSheet(VELMF& f) {
    auto* grid = new QGridLayout(f.ViewP);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(1);
    auto caption = [&](int index, const char* text) {
        return f.Label3[index] = makeCaption(QString::fromUtf8(text), f.ViewP);
    };
    auto value = [&](int index, const char* text) {
        return f.Label5[index] = new QLabel(QString::fromUtf8(text), f.ViewP);
    };
    f.VWTXT = makeValueEdit(f.ViewP);
    f.VWTXT->setObjectName(QStringLiteral("VWTXT"));
    addRow(grid, caption(0, "View名"), f.VWTXT);
    f.VCOL[0] = makeColorBox(f.ViewP);
    f.VCOL[0]->setObjectName(QStringLiteral("VCOL0"));
    addRow(grid, caption(1, "背景色"), colorCell(f.ViewP, f.VCOL[0], value(1, "16777215")));
    addRow(grid, caption(2, "読込テーマ数"), value(2, "0"));
    addRow(grid, caption(3, "表示テーマ数"), value(3, "0"));
    f.Combo2 = new QComboBox(f.ViewP);
    f.Combo2->setObjectName(QStringLiteral("Combo2"));
    f.Combo2->setEditable(true);
    // Enter on a typed text keeps the four entries: an entry made of it would store a CoordSys
    // beyond them, which no project could read back.
    f.Combo2->setInsertPolicy(QComboBox::NoInsert);
    f.Combo2->addItems({QStringLiteral("ＵＴＭ座標"), QStringLiteral("測量座標"), QStringLiteral("十進緯度経度"),
                        QStringLiteral("ｎ座標")});
    addRow(grid, caption(18, "座標系"), f.Combo2);
    grid->setRowStretch(grid->rowCount(), 1);

    onKey(f.VWTXT, [&f](int16_t& key) { f.ViewName_Key(key); });
    QObject::connect(f.VCOL[0], &QPushButton::clicked, &f, [&f] { f.PanelColor_Pick(0); });
    // Picking an entry and typing into the box both store the sheet into the view's record.
    // A typed text leaves the box without a selected entry (CoordSys -1) until an entry is picked.
    QObject::connect(f.Combo2, &QComboBox::activated, &f, [&f] { f.View_info_chg(); });
    QObject::connect(f.Combo2, &QComboBox::editTextChanged, &f, [&f](const QString& text) {
        if (f.Combo2->currentIndex() >= 0 && f.Combo2->itemText(f.Combo2->currentIndex()) != text) {
            const QSignalBlocker quiet(f.Combo2);
            f.Combo2->setCurrentIndex(-1);
            f.Combo2->setEditText(text);
        }
        f.View_info_chg();
    });
    // The panel follows the selected tab, whatever selects it: a click on a tab, a map window's
    // activation by mouse or keyboard (it selects its tab), the removal of the selected tab when its
    // view closes, the creator selecting a new view's tab. Each is where the strip would get the
    // focus, so its focus handler runs then; a shift of the index that leaves the same view selected
    // changes nothing, and the tab of a view still being made waits for its creator.
    QObject::connect(f.SSTab1, &QTabBar::currentChanged, &f, [&f](int index) {
        if (index < 0) return;
        const int16_t v = f.ActiveView();
        if (v != f.ViewSheetView && themes::ui::viewWindow(f, v)) f.Tabs_Focus();
    });
    // A click on the tab already selected runs the focus handler too.
    QObject::connect(f.SSTab1, &QTabBar::tabBarClicked, &f, [&f](int index) {
        if (index < 0) return;
        if (index == f.SSTab1->currentIndex()) f.Tabs_Focus();
        else f.SSTab1->setCurrentIndex(index);
    });
}

}  // namespace sheets

void VELMF::buildSheets() {
    sheets::buildViewSheet(*this);
    sheets::buildThemeSheet(*this);
    // Both sheets lie at the sheet area's top left, 3030 twips wide (wider when their rows need it,
    // up to the scroll bar); each is as high as its design height or as its rows need, whichever is
    // more (the scroll bar reaches the rest).
    for (auto [sheet, height] : {std::pair{ViewP, 3700}, std::pair{ThemeP, themes::ThemeSheetDesignHeight}}) {
        const QSize need = sheet->minimumSizeHint();
        const int width = std::min(std::max(sheets::px(3030), need.width()), sheets::px(3096));  // left of VScroll1
        sheet->setGeometry(0, 0, width, std::max(sheets::py(height), need.height()));
    }
    PROMSG = new QLabel(SSTab1Page);
    PROMSG->setObjectName(QStringLiteral("PROMSG"));
    PROMSG->setFrameShape(QFrame::Box);
    PROMSG->setWordWrap(true);
    PROMSG->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    VScroll1->raise();
    Panel_Resize();
    for (auto& [index, label] : Label3) {
        const auto i = static_cast<int16_t>(index);
        new sheets::EventHook(label, [this, i](QEvent* e) {
            if (e->type() == QEvent::MouseButtonPress) Row_Highlight(i);
            return false;
        });
    }
    for (auto& [index, label] : Label5) {
        const auto i = static_cast<int16_t>(index);
        label->setMouseTracking(true);
        new sheets::EventHook(label, [this, i](QEvent* e) {
            if (e->type() == QEvent::MouseMove) Row_Help(i);
            return false;
        });
    }
}

void VELMF::ViewPChg() {
    vb::trapSilently("ViewPChg", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = View_No(ActiveViewName());
        ViewSheetView = v;
        VWTXT->setText(ActiveViewName());
        MAPF* w = m1.ViewWindows(v - 1);
        if (!w) vb::raise(91);
        const auto back = static_cast<int32_t>(w->Map1->BackColor());
        sheets::setBoxColor(VCOL[0], back);
        Label5[1]->setText(vb::Str(back));
        const int16_t count = m1.ThemeCount(v);
        Label5[2]->setText(vb::Str(count));
        int shown = 0;
        for (int s = 0; s < count; ++s)
            if (m1.ThemeTable(s, v).Shown == 1) ++shown;
        Label5[3]->setText(vb::Str(shown));
        const int16_t coord = m1.ViewTable(v).CoordSys;
        if (coord < -1 || coord > 3) vb::raise(380);
        {
            const QSignalBlocker quiet(Combo2);
            Combo2->setCurrentIndex(coord);
        }
        View_info_chg();
        setFocus();
    });
}

void VELMF::View_info_chg() {
    vb::trapSilently("View_info_chg", [&] {
        ViewRecord& view = cx.m1.ViewTable(shownView(*this));
        view.ViewName = VWTXT->text();
        view.BackColor = sheets::boxColor(VCOL[0]);
        view.CoordSys = static_cast<int16_t>(Combo2->currentIndex());
    });
}

void VELMF::ViewName_Key(int16_t& key) {
    if (key != 13) {
        sheets::setTextRed(VWTXT, true);
        return;
    }
    key = 0;
    vb::trapSilently("ViewName_Key", [&] {
        const int selected = SSTab1->currentIndex();
        if (selected < 0) return;
        QString name = VWTXT->text();
        // Views are found by name, so a name another tab carries is numbered; the scan starts over
        // after each change, so the new name matches no tab at all.
        for (bool clash = true; clash;) {
            clash = false;
            for (int i = 0; i < SSTab1->count(); ++i) {
                if (i == selected || SSTab1->tabText(i).compare(name, Qt::CaseInsensitive) != 0) continue;
                cx.dialogs->MsgBox(QStringLiteral("既に同一View名が存在します：同一名不可"), ui::vbOKOnly);
                name += u' ' + QString::number(i + 1);
                clash = true;
                break;
            }
        }
        VWTXT->setText(name);
        SSTab1->setTabText(selected, name);
        const int16_t v = View_No(name);
        if (MAPF* w = cx.m1.ViewWindows(v - 1)) {
            w->setWindowTitle(name);
            w->Tag = name;
        }
        sheets::setTextRed(VWTXT, false);
        View_info_chg();
    });
}

void VELMF::PanelColor_Pick(int16_t index) {
    vb::trapSilently("PanelColor_Pick", [&] {
        if (index < 0 || index > 5) return;
        CmDlog1.CancelError = true;
        cx.dialogs->ShowColor(CmDlog1);
        const int32_t color = vbColorOf(CmDlog1.Color);
        sheets::setBoxColor(VCOL[static_cast<size_t>(index)], color);
        if (index == 0) {
            Label5[1]->setText(vb::Str(color));
            MAPF* w = cx.m1.ViewWindows(shownView(*this) - 1);
            if (!w) vb::raise(91);
            w->Map1->setBackColor(static_cast<gis::ColorRef>(color));
            View_info_chg();
            return;
        }
        ThemeColor_Store(index, color);
    });
}

void VELMF::Tabs_Focus() {
    vb::trapSilently("Tabs_Focus", [&] {
        const int16_t v = View_No(ActiveViewName());
        MAPF* w = cx.m1.ViewWindows(v - 1);
        if (!w) vb::raise(91);
        if (MdiArea->activeSubWindow() != w) {
            const QScopedValueRollback focusing(TabFocusing, true);
            MdiArea->setActiveSubWindow(w);
        }
        // The picked node goes with the items: none is picked in the other view's tree.
        Tree_Clear();
        LayLstDraw2();
        ViewP->setVisible(true);
        ThemeP->setVisible(false);
        ViewPChg();
        CurrentTheme_Follow();
    });
}

void VELMF::Row_Highlight(int16_t index) {
    for (auto& [i, label] : Label3) {
        label->setAutoFillBackground(false);
        label->setStyleSheet(QString());
    }
    const auto it = Label3.find(index);
    if (it == Label3.end()) return;
    it->second->setAutoFillBackground(true);
    it->second->setStyleSheet(QStringLiteral("QLabel { background-color: palette(highlight); color: palette(highlighted-text); }"));
}

void VELMF::Row_Help(int16_t index) {
    static const char* const help[][2] = {
        {"(背景色)", "現在選択されているViewMapの背景色、指定を変更する場合は、左側のボックスをクリックします"},
        {"(読込テーマ数)", "現在選択されているViewに読み込まれているテーマの数、ここでの変更は不可"},
        {"(表示テーマ数)", "現在選択されているViewに表示されているテーマの数、ここでの変更は不可"},
    };
    PROMSG->clear();
    if (index < 1 || index > 3) return;
    const auto& h = help[index - 1];
    PROMSG->setText(QString::fromUtf8(h[0]) + u'\r' + QString::fromUtf8(h[1]));
}
