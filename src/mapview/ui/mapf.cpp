// The map window's shell: its controls, load, activation, resize and unload, the mouse over its
// frame, its pointer, and its command box Text1.
#include "mapview/ui/mapf.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "core/ui/toolbar_icons.h"
#include "core/ui/velmf.h"
#include "editing/ui/endedit_ui.h"
#include "mapview/viewclose.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace {

using vb::px;
using vb::py;

}  // namespace

MAPF::MAPF(AppContext& context, int16_t viewNo, QWidget* parent)
    : QMdiSubWindow(parent), cx(context), ViewNo(viewNo) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MAPF"));
    setWindowIcon(programIcon());  // else the sub-window's frame shows the toolkit's logo
    // A map window that gets the focus becomes the active child, and its view the active view. The
    // user chooses the view: a click in the window (its title bar, its frame, its map), its tab or
    // the window list. Tab and Shift+Tab, and the focus passing on from a control that hides (the
    // gradation panel's X), walk past the windows.
    setFocusPolicy(Qt::ClickFocus);
    // The controls stand where the window's design puts them (twips); the window's own layout
    // only sizes the client area that holds the frame.
    auto* client = new QWidget(this);
    Frame1 = new QFrame(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(0, 0, px(5052), py(4692));
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("1/"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(px(120), py(180), px(372), py(252));
    SIKU = new QLabel(QStringLiteral("1"), Frame1);
    SIKU->setObjectName(QStringLiteral("SIKU"));
    SIKU->setGeometry(px(600), py(180), px(1212), py(252));
    Map1 = new gis::MapControl(Frame1);
    Map1->setObjectName(QStringLiteral("Map1"));
    Map1->setGeometry(px(120), py(480), px(4812), py(4092));
    setWidget(client);
    resize(sizeHint());

    Data1.io = &cx.io;
    Text1.setHandler([this] { Cmd_Dispatch(); });
    connect(Map1, &gis::MapControl::AfterLayerDraw, this, [this](int index, bool) { Map_PostDraw(index); });
    // The selection is checked once the procedure that drew is over (a draw outside any procedure
    // asks for that end to come).
    highlightFollows_ = std::make_unique<ui::AtProcedureEnd>([this] { Highlight_Follow(); });
    connect(Map1, &gis::MapControl::DrawEnded, this, &ui::wakeForProcedureEnd);
    connect(Map1, &gis::MapControl::MouseDown, this, &MAPF::Tool_Down);
    connect(Map1, &gis::MapControl::MouseMove, this, &MAPF::Tool_Move);
    connect(Map1, &gis::MapControl::MouseUp, this, &MAPF::Tool_Up);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive)) View_Activate();
    });
}

MAPF::~MAPF() {
    // The main window finds the views' windows in ViewWindows: a window that is gone leaves its
    // element empty, and the next view of that number gets a new window.
    VbArray<MAPF*>& windows = cx.m1.ViewWindows;
    if (!windows.allocated()) return;
    for (int64_t i = windows.LBound(); i <= windows.UBound(); ++i)
        if (windows(i) == this) windows(i) = nullptr;
}

MAPF* MAPF::ofView(const VELMM1& m1, int16_t view) {
    if (view < 1 || !m1.ViewWindows.allocated() || view - 1 > m1.ViewWindows.UBound()) return nullptr;
    return m1.ViewWindows(view - 1);
}

QSize MAPF::sizeHint() const { return {px(5112), py(4836)}; }

VELMF& MAPF::mainWindow() const {
    if (!cx.mainWindow) vb::raise(vb::err::ObjectRequired);
    return *cx.mainWindow;
}

void MAPF::Load(const QString& caption) {
    setWindowTitle(caption);
    if (loaded_) return;
    loaded_ = true;
    View_Load();
}

// ---- load, activation, resize, unload -----------------------------------------------------------

// The frame fills the window's visible area (inside its border, below its title bar, whatever
// the style makes of them) and the map keeps the design's margins in it: 120 twips left, right and
// below, 480 above for the scale readout. Sizing from the window's outer size would push the map's
// bottom under the border, cutting what the scale readout counts as seen.
void MAPF::sizeControls() {
    const QSize area = contentsRect().size();
    Frame1->resize(area);
    Map1->setWidth(vb::pixelsToTwipsX(area.width()) - 240);
    Map1->setHeight(vb::pixelsToTwipsY(area.height()) - 600);
}

void MAPF::View_Load() {
    sizeControls();
    JustLoaded = 1;
    if (!PlacedLabels) PlacedLabels = std::make_unique<mapview::LabelLayer>(cx);
    PlacedLabels->TextHeight = Map1->Extent().Height() / 100;
    PlacedLabels->Map = Map1;
}

void MAPF::View_Resize() {
    vb::trapSilently("View_Resize", [&] {
        if (!isMinimized()) sizeControls();
    });
}

void MAPF::resizeEvent(QResizeEvent* e) {
    QMdiSubWindow::resizeEvent(e);
    if (loaded_) View_Resize();
}

void MAPF::View_Activate() {
    vb::trapSilently("View_Activate", [&] {
        // The first activation follows the load: the creator selects the new view's tab itself.
        if (JustLoaded == 1) {
            JustLoaded = 0;
            return;
        }
        // Activated for the tab the user chose: the tab stays (a window whose caption another tab
        // bears would otherwise choose that tab, whose window chooses this one again, for ever).
        if (mainWindow().TabFocusing) return;
        QTabBar* tabs = mainWindow().SSTab1;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) != Caption()) continue;
            tabs->setCurrentIndex(i);
            tabs->setFocus();
            return;
        }
    });
}

void MAPF::closeEvent(QCloseEvent* e) {
    // The user closing the view is asked about its edits; the program's end and a new or opened
    // project close the views without a word, having asked about every view's edits already.
    if (!unloaded_ && !mainWindow().ClosingAllViews() && !mainWindow().AskUnsavedEdits(ViewNo)) {
        e->ignore();
        return;
    }
    View_Unload();
    QMdiSubWindow::closeEvent(e);
}

void MAPF::View_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    // A shape edit of a theme of the view goes with it (unsaved: a save was asked about before).
    bool edited = false;
    for (int s = 0; s < m1.ThemeCount(v) && s <= m1.ThemeTable.UBound1(); ++s)
        edited = edited || m1.ThemeTable(s, v).EditState == 1;
    vb::trapSilently("View_Unload", [&] {
        m1.MapToolMode(v) = 0;
        m1.MapEditMode(v) = 0;
        m1.CurTheme(v) = 0;
    });
    Map1->Layers().Clear();
    // From here on a failing step is skipped and the next one runs. The files go before the records
    // that name them.
    vb::trapSilently("View_Unload", [&] { mapview::DeleteViewWorkFiles(cx, v); });
    vb::trapSilently("View_Unload", [&] { mapview::ClearView(m1, v); });
    vb::trapSilently("View_Unload", [&] {
        QTabBar* tabs = mainWindow().SSTab1;
        if (tabs->count() == 1) {
            // The last view: its tab stays in the hidden strip for the next view to take.
            tabs->setVisible(false);
            mapview::ResetAllViews(m1);
            return;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) != Tag) continue;
            m1.ThemeCount(v) = 0;
            tabs->removeTab(i);
            return;
        }
    });
    // The gradation panel and a point move's pick go with the theme they were for, and the tools of
    // an edit with the edit.
    vb::trapSilently("View_Unload", [&] { mainWindow().CurrentTheme_Follow(); });
    if (edited) vb::trapSilently("View_Unload", [&] { editing::endEditTools(mainWindow()); });
}

bool MAPF::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Frame1 && e->type() == QEvent::MouseMove) Frame_Move();
    return QMdiSubWindow::eventFilter(watched, e);
}

void MAPF::Frame_Move() {
    vb::trapSilently("Frame_Move", [&] { mainWindow().setStatusPanel(4, QString()); });
}

// ---- pointer, busy, print -----------------------------------------------------------------------

// The frame shows its pointer over the map it holds: the pointer is kept on the map, which covers
// the frame but for its margin.
int MAPF::MousePointer() const { return Map1->MousePointer(); }

void MAPF::setMousePointer(int pointer) { Map1->setMousePointer(pointer); }

void MAPF::setMouseIcon(const QString& programFile) { Map1->setMouseIcon(cx.path(programFile)); }

void MAPF::SetBusy(bool busy) { setMousePointer(busy ? gis::PointerHourglass : gis::PointerArrow); }

// ---- the command box ----------------------------------------------------------------------------

// Compares the whole text with exact case and runs the first keyword that equals it; any other
// text does nothing. Only "JYO" empties the box afterwards.
void MAPF::Cmd_Dispatch() {
    const QString text = Text1.Text();
    auto is = [&](const char* keyword) { return text == QLatin1String(keyword); };
    VELMM1& m1 = cx.m1;
    vb::trapSilently("Cmd_Dispatch", [&] {
        if (is("LNADD")) {
            return;
        } else if (is("JYO")) {
            Sel_Mask();
            Text1.setText(QString());
        } else if (is("MAPON")) {
            Point_Draw2();
        } else if (is("LDEL")) {
            Layer_Del2(m1.ThemeTable(currentSlot(), ViewNo).ThemeName);
        } else if (is("CLEAN")) {
            CLEAN_SEC();
        } else if (is("NoSEL")) {
            SelRecs.reset();
            ShapeRecs.reset();
            Map1->Refresh();  // takes a highlight drawn on the map away
        } else if (is("DRAW3")) {
            Poly_Draw3();
        } else if (is("BUN1")) {
            BunL1_sec();
        } else if (is("SPL")) {
            HEN_START();
            SP_Line();
        } else if (is("SELDEL")) {
            SelRecs.reset();
            ShapeRecs.reset();
        } else if (is("ALLSEL")) {
            ALL_Select();
        }
    });
}
