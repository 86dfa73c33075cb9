// The main window's composition, load and resize, the command channel CMDTXT, the digital-map
// loader, the link fields, the view lookup and the unload.
#include "core/ui/velmf.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/cleanup.h"
#include "core/selfiles.h"
#include "core/shprec.h"
#include "core/ui/splash.h"
#include "core/ui/subf5.h"
#include "core/ui/toolbar_icons.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/ui/commandbuttons.h"
#include "platform/ui/windowfit.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"
#include "themes/panellayout.h"
#include "themes/ui/subf1.h"
#include "themes/ui/subf2.h"

namespace {

using vb::px;
using vb::py;

// The digital-map layer codes, in the order they are queued.
const char* const DigitalMapCodes[] = {"05", "07", "09", "12", "11", "14", "22", "04", "21", "17", "01", "13", "23", "15"};

const char16_t* const ProjectTips[] = {u"新規プロジェクト", u"プロジェクトの読み込み", u"プロジェクトの上書き保存",
                                       u"名前を付けてプロジェクトの保存", u"Viewの追加", u"Viewを縦に整列",
                                       u"Viewを横に整列", u"Viewを重ねてに整列"};

}  // namespace

QColor vbColor(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

int32_t vbColorOf(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

VELMF::VELMF(AppContext& context, QWidget* parent) : QMainWindow(parent), cx(context) {
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00"));
    setWindowIcon(programIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Every dialog and sub-window shown while the main window is up opens wide enough for its caption.
    ui::fitWindowsWhenShown(*this);
    cx.mainWindow = this;
    cx.CMDTXT = &CMDTXT;
    cx.activeViewHook = [this] { return ActiveView(); };
    cx.themeFilesRead = &mapview::ui::followRead;
    CMDTXT.setHandler([this] { Cmd_Dispatch(); });
    LINKSW.setHandler([this] { Link_Dispatch(); });
    buildWindow();
    buildSheets();
    buildMenus();
    buildThemeTree();
    // Whatever a procedure did to the selection, the lists follow it once it is over (and each map
    // window's highlight in the window's own step).
    selectionFollows_ = std::make_unique<ui::AtProcedureEnd>([this] { Lists_Follow(); });
    // The toolbars show the active view's modes, whatever changed them.
    toolbarsFollow_ = std::make_unique<ui::AtProcedureEnd>([this] { Toolbars_Follow(); });
    // A save that waits is told again at the next command that opens a theme of its files, and the
    // next command waits for other runs' saves once again.
    waitsForgotten_ = std::make_unique<ui::AtProcedureEnd>([this] {
        cx.waitsTold.clear();
        cx.saveWait.anew();
    });
}

VELMF::~VELMF() {
    if (cx.mainWindow == this) {
        cx.mainWindow = nullptr;
        cx.CMDTXT = nullptr;
        cx.activeViewHook = nullptr;
        cx.themeFilesRead = nullptr;
    }
}

void VELMF::buildWindow() {
    // The frame's background is the system's button face.
    QPalette pal = palette();
    setAutoFillBackground(true);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top strip: the title plate and the project toolbar.
    TopStrip = new QFrame(central);
    TopStrip->setObjectName(QStringLiteral("TopStrip"));
    TopStrip->setFrameShape(QFrame::StyledPanel);
    TopStrip->setFixedHeight(py(660));
    auto* plate = new QLabel(QStringLiteral("Velms Lt"), TopStrip);
    plate->setObjectName(QStringLiteral("TitlePlate"));
    plate->setGeometry(px(60), py(60), px(2400), py(540));
    QFont plateFont = plate->font();
    plateFont.setBold(true);
    plateFont.setItalic(true);
    plateFont.setPointSize(16);
    plate->setFont(plateFont);
    ProBtn = new ui::CommandButtonArray(TopStrip);
    ProBtn->setParent(this);
    for (int i = 0; i < 8; ++i) {
        ui::CommandButton& b = i == 0 ? (*ProBtn)(0) : ProBtn->Load(i);
        b.Move(2640 + 720 * i, 60, 540, 540);
        b.setPicture(projectIcon(i));
        b.setToolTipText(QString::fromUtf16(ProjectTips[i]));
        b.setVisible(true);
    }
    connect(ProBtn, &ui::CommandButtonArray::Click, this, [this](int i) { ProjTool_Click(static_cast<int16_t>(i)); });
    column->addWidget(TopStrip);

    // Toolbar strip: the three command-button rows, the search distance, the hidden relation list.
    ToolStrip = new QFrame(central);
    ToolStrip->setObjectName(QStringLiteral("ToolStrip"));
    ToolStrip->setFixedHeight(py(800));
    CMBTN1 = new ui::CommandButtonArray(ToolStrip);
    CMBTN2 = new ui::CommandButtonArray(ToolStrip);
    CMBTN3 = new ui::CommandButtonArray(ToolStrip);
    for (auto* row : {CMBTN1, CMBTN2, CMBTN3}) row->setParent(this);
    (*CMBTN1)(0).Move(0, 0, 400, 400);
    (*CMBTN2)(0).Move(0, 400, 396, 396);
    (*CMBTN3)(0).Move(5520, 400, 396, 396);
    connect(CMBTN1, &ui::CommandButtonArray::Click, this, [this](int i) { ThemeTool_Click(static_cast<int16_t>(i)); });
    connect(CMBTN2, &ui::CommandButtonArray::Click, this, [this](int i) { MapTool_Click(static_cast<int16_t>(i)); });
    connect(CMBTN3, &ui::CommandButtonArray::Click, this, [this](int i) { EditTool_Click(static_cast<int16_t>(i)); });
    // The search distance stands on the second row with its caption above it, both at the strip's
    // right end (TopBar_Resize keeps them there).
    DISTN = new QLineEdit(QStringLiteral("1"), ToolStrip);
    DISTN->setObjectName(QStringLiteral("DISTN"));
    DISTN->setToolTip(QStringLiteral("マウスポインタからの検索距離を指定します"));
    DISTN->setGeometry(px(8900), py(420), px(1000), py(340));
    Label9 = new QLabel(QStringLiteral("検索距離"), ToolStrip);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(px(8900), py(60), px(1000), py(300));
    SELCMB = new QComboBox(ToolStrip);
    SELCMB->setObjectName(QStringLiteral("SELCMB"));
    SELCMB->setGeometry(px(5900), py(420), px(3000), py(340));
    SELCMB->setVisible(false);
    Text2 = new QLineEdit(ToolStrip);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setVisible(false);
    column->addWidget(ToolStrip);

    // Middle: the left panel, the frame's client area, the hidden gradation panels.
    auto* middle = new QWidget(central);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    LeftPanel = new QFrame(middle);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(px(3564));
    LeftPanel->setFrameShape(QFrame::StyledPanel);
    // Panel_Resize places what the panel holds, from the panel's height, on every resize.
    LeftPanel->setMinimumHeight(py(themes::PanelMinHeight));
    ProjLabel = new QLabel(LeftPanel);
    ProjLabel->setObjectName(QStringLiteral("ProjLabel"));
    // The view tab strip holds the theme tree and the property sheets: until a view exists the
    // strip is hidden, and so is all that stands under its tabs. SSTab1Page is the strip's body
    // (tabs included); the tabs stand on top of it.
    SSTab1Page = new QWidget(LeftPanel);
    SSTab1Page->setObjectName(QStringLiteral("SSTab1Page"));
    SSTab1 = new QTabBar(LeftPanel);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    TreeView1 = new QTreeWidget(SSTab1Page);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // The sheet area: a white box with both sheets at its top left and the scroll bars.
    BaseP = new QFrame(SSTab1Page);
    BaseP->setObjectName(QStringLiteral("BaseP"));
    BaseP->setAutoFillBackground(true);
    {
        QPalette white = BaseP->palette();
        white.setColor(QPalette::Window, Qt::white);
        BaseP->setPalette(white);
    }
    ViewP = new QFrame(BaseP);
    ViewP->setObjectName(QStringLiteral("ViewP"));
    ViewP->setFrameShape(QFrame::StyledPanel);
    ViewP->setVisible(false);
    ThemeP = new QFrame(BaseP);
    ThemeP->setObjectName(QStringLiteral("ThemeP"));
    ThemeP->setFrameShape(QFrame::StyledPanel);
    ThemeP->setVisible(false);
    VScroll1 = new QScrollBar(Qt::Vertical, BaseP);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setRange(0, 0);
    VScroll1->setSingleStep(10);
    VScroll1->setPageStep(100);
    HScroll1 = new QScrollBar(Qt::Horizontal, BaseP);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setRange(0, 0);
    HScroll1->setVisible(false);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { Sheet_VScroll(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { Sheet_HScroll(); });
    row->addWidget(LeftPanel);
    MdiArea = new QMdiArea(middle);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(pal.color(QPalette::Button));  // the frame's background: the button face
    // When the active child closes (an attribute window by its menu, its close box or the program),
    // the area activates another one itself: the one active before it, not the next one in the
    // order the windows were opened. The view the user chose stays the active view, since a map
    // window that becomes active selects its view's tab.
    MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    row->addWidget(MdiArea, 1);
    ClassPic = new QFrame(middle);
    ClassPic->setObjectName(QStringLiteral("ClassPic"));
    ClassPic->setVisible(false);
    row->addWidget(ClassPic);
    Picture6 = new QFrame(middle);
    Picture6->setObjectName(QStringLiteral("Picture6"));
    Picture6->setVisible(false);
    row->addWidget(Picture6);
    column->addWidget(middle, 1);

    PBar1 = new QProgressBar(central);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    PBar1->setTextVisible(false);
    PBar1->setMaximumHeight(py(240));
    column->addWidget(PBar1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 1; i <= 5; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setMinimumWidth(i == 4 ? 360 : 120);
        StatusBar1->addWidget(panel, i == 4 ? 1 : 0);
    }
    setStatusBar(StatusBar1);
    setPalette(pal);

    // The strip's resize places the search controls; the tab strip's page shows and hides with it;
    // the left panel's and the legend panel's resizes lay them out.
    ToolStrip->installEventFilter(this);
    LeftPanel->installEventFilter(this);
    Picture6->installEventFilter(this);
    SSTab1->installEventFilter(this);
    SSTab1->setVisible(false);
}

void VELMF::setStatusPanel(int panel, const QString& text) {
    if (auto* label = StatusBar1->findChild<QLabel*>(QStringLiteral("Panel%1").arg(panel))) label->setText(text);
}

QString VELMF::statusPanel(int panel) const {
    auto* label = StatusBar1->findChild<QLabel*>(QStringLiteral("Panel%1").arg(panel));
    return label ? label->text() : QString();
}

void VELMF::Main_Load() {
    try {
        VELMM1& m1 = cx.m1;
        m1.ViewWindows.ReDim(0, 1);
        // Centred on the screen.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->availableGeometry();
            move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
        }
        if (Splash) Splash->close();
        const int32_t face = vbColorOf(QApplication::palette().color(QPalette::Button));
        for (int i = 0; i <= 12; ++i) m1.ToolbarColors(i) = face;
        m1.ToolbarColors(0) = 0xFFFFC0;
        m1.ToolbarColors(1) = 0xC0FFFF;
        CMDBTN_SEL(0);
        SELCMB->clear();
        const std::pair<const char16_t*, int> relations[] = {
            {u"シェープとフューチャの境界の重なり", 0},           {u"シェープとフューチャの境界の交差", 2},
            {u"シェープとフューチャの内部でのインターセプト", 6}, {u"フューチャを包含するシェープ", 8},
            {u"シェープを包含するフューチャ", 9},                 {u"シェープの最初のポイントをするフューチャ", 12},
            {u"距離によってフューチャを検索", 99}};
        for (auto [text, code] : relations) SELCMB->addItem(QString::fromUtf16(text), code);
        SELCMB->setCurrentIndex(2);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Main_Load");
    }
}

// The top strip and the progress bar follow the window's width through the layout; the window
// then takes the focus.
void VELMF::Main_Resize() { setFocus(); }

void VELMF::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Main_Resize();
}

void VELMF::TopBar_Resize() {
    const int w = ToolStrip->width();
    DISTN->move(w - DISTN->width(), DISTN->y());
    SELCMB->move(w - DISTN->width() - SELCMB->width(), SELCMB->y());
    Label9->move(DISTN->x(), Label9->y());
}

bool VELMF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ToolStrip && event->type() == QEvent::Resize) {
        TopBar_Resize();
    } else if (watched == LeftPanel && event->type() == QEvent::Resize) {
        Panel_Resize();
    } else if (watched == Picture6 && event->type() == QEvent::Resize) {
        Legend_Resize();
    } else if (watched == SSTab1 && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        SSTab1Page->setVisible(event->type() == QEvent::ShowToParent);
    }
    return QMainWindow::eventFilter(watched, event);
}

QList<core::ViewTab> VELMF::ViewTabs() const {
    QList<core::ViewTab> tabs;
    for (int i = 0; i < SSTab1->count(); ++i) tabs.append({SSTab1->tabText(i), SSTab1->tabData(i).toString()});
    return tabs;
}

int16_t VELMF::View_No(const QString& name) {
    ++ViewLookups;
    std::optional<bool> enabled;
    const int16_t v = core::View_No(cx.m1, ViewTabs(), name, &enabled);
    if (enabled) {
        if (MnuTheme1.count(0)) MnuTheme1[0]->setEnabled(*enabled);
        if (MnuTheme1.count(1)) MnuTheme1[1]->setEnabled(*enabled);
    }
    return v;
}

VELMF::ViewTabsMark VELMF::viewTabsMark(int16_t view) const {
    return {view, SSTab1->currentIndex(), cx.m1.ViewCount, ViewTabs()};
}

// Looked at in place: no list of the tabs is made.
bool VELMF::viewTabsHold(const ViewTabsMark& mark) const {
    if (SSTab1->currentIndex() != mark.current || cx.m1.ViewCount != mark.viewCount ||
        SSTab1->count() != mark.tabs.size())
        return false;
    for (int i = 0; i < SSTab1->count(); ++i) {
        const core::ViewTab& tab = mark.tabs[i];
        if (SSTab1->tabText(i) != tab.caption || SSTab1->tabData(i).toString() != tab.tag) return false;
    }
    return true;
}

QString VELMF::ActiveViewName() const {
    const int i = SSTab1->currentIndex();
    return i < 0 ? QString() : SSTab1->tabText(i);
}

int16_t VELMF::ActiveView() {
    // With every view closed the hidden strip keeps the last view's tab: it names no view.
    if (SSTab1->currentIndex() < 0 || cx.m1.ViewCount == 0) return 0;
    return View_No(ActiveViewName());
}

// ---- the command channel ------------------------------------------------------------------------

void VELMF::Cmd_Dispatch() {
    const QString text = CMDTXT.Text();
    if (text.isEmpty()) return;
    try {
        runCommand(text);
    } catch (const vb::Error& e) {
        // A command that fails ends at that point, as its procedures' traps would end it.
        vb::endSilently(e, "Cmd_Dispatch");
    }
    // The field is cleared after every command, also one that failed, so that the next write of
    // the same keyword runs it again.
    CMDTXT.setText(QString());
}

void VELMF::runCommand(const QString& keyword) {
    auto is = [&](const char* k) { return keyword.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    VELMM1& m1 = cx.m1;
    if (is("SUBF2")) {
        ViewP->setVisible(false);
        ThemeP->setVisible(true);
        // The sheet shows the current theme again, the one the tree highlights.
        const int16_t v = ActiveView();
        const int16_t c = v >= 1 ? m1.CurTheme(v) : int16_t(0);
        ThemePChg(c >= 1 && c <= m1.ThemeCount(v) ? m1.ThemeTable(c - 1, v).ThemeName : QString());
    } else if (is("SUBF5")) {
        CMDBTN_SEL(0);
    } else if (is("VIEWP")) {
        LayLstDraw();
        m1.ThemeAddQueue.Mode = 0;
        ViewP->setVisible(true);
        ThemeP->setVisible(false);
        ViewPChg();
    } else if (is("PMOV")) {
        PMOV();
    } else if (is("POMOV")) {
        LayLstDraw();
        Layer_Del2(QStringLiteral("LTEMP"));
        Layer_Del2(QStringLiteral("DRAWLIN"));
    } else if (is("NODEADD") || is("NODEDEL")) {
        LayLstDraw();
        // The vertices of the feature edited (SelFirst) are shown again; the lists then follow the
        // selection, which the press on the map dropped.
        m1.SelCount = 1;
        m1.SelList(0) = m1.SelFirst;
        Layer_Del2(QStringLiteral("LTEMP"));
        ZUKEI_PNT(0);
        const int16_t v = ActiveView();
        m1.MapEditMode(v) = 0;
        m1.MapToolMode(v) = 0;
    } else if (is("CONT")) {
        ThreeD_Cont();
    } else if (is("ADDDSP")) {
        ProjTool_Click(4);
    } else if (is("NEWLAY")) {
        SINKI2(m1.NewLayKind);
    } else if (is("LAYLST")) {
        LayLstDraw2();
        // The polygon cleaning sends it with a new theme on top of the list and its source current.
        CurrentTheme_Follow();
    } else if (is("SELX")) {
        MapTool_Click(4);
    } else if (is("DELT")) {
        MapTool_Click(12);
    } else if (is("SMLOAD")) {
        SMLOAD_SUB();
    }
}

void VELMF::SMLOAD_SUB() {
    try {
        VELMM1& m1 = cx.m1;
        auto& q = m1.ThemeAddQueue;
        q.Count = 0;
        const int16_t v = ActiveView();
        for (const char* code : DigitalMapCodes) {
            const QString file = cx.io.resolve(cx.path(QStringLiteral("sptemp/DGM") + vb::Format(v, QStringLiteral("00")) + u'_' +
                                         QLatin1String(code) + QStringLiteral(".shp")));
            if (core::File_Chk(file, cx.io) == 1) {
                q.Paths.ReDimPreserve(q.Count + 1);  // one spare entry beyond the count
                q.Paths(q.Count) = file;
                ++q.Count;
            }
        }
        q.Mode = 2;
        TreeView1->setFocus();
        Tree_AddQueued();
    } catch (const vb::Error& e) {
        vb::endSilently(e, "SMLOAD_SUB");
    }
}

void VELMF::Link_Dispatch() {
    try {
        const QString text = LINKSW.Text();
        if (text.compare(QStringLiteral("2"), Qt::CaseInsensitive) == 0) {
            // The link is closed; there is no link to close here.
            return;
        }
        if (text.compare(QStringLiteral("1"), Qt::CaseInsensitive) != 0) return;
        VELMM1& m1 = cx.m1;
        if (m1.ViewCount == 0) ProjTool_Click(4);
        auto& q = m1.ThemeAddQueue;
        q.Count = 0;
        q.Paths.ReDim(0, 1);
        q.Paths(0) = LINKOPT.Text();
        q.Count = 1;
        q.Mode = 1;
        TreeView1->setFocus();
        Tree_AddQueued();
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Link_Dispatch");
    }
}

// ---- shutdown -----------------------------------------------------------------------------------

void VELMF::closeEvent(QCloseEvent* event) {
    // An edit is neither saved nor lost unasked; Cancel, or a save that failed, keeps the program.
    if (!unloaded_ && !AskUnsavedEdits(0)) {
        event->ignore();
        return;
    }
    Main_Unload();
    event->accept();
    // The process ends at once: no further event of the system runs.
    QCoreApplication::quit();
}

void VELMF::Main_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // The themes' own files in the program folder are known before the views close and forget them:
    // the clean-up deletes no file of theirs.
    const QStringList themeFiles = core::ThemeFilesIn(cx.m1, cx.io, cx.programFolder);
    // The child windows go first: each map window's unload removes its view's work files, and an
    // attribute window under table edit copies its table back before DBTEMP.dbf is deleted.
    MdiArea->closeAllSubWindows();
    for (QMdiSubWindow* w : MdiArea->subWindowList()) w->close();
    if (Splash) Splash->close();
    core::Main_Unload_Files(cx, themeFiles);
    // The dialogs go after the settings are written: the settings keep the add-theme dialog's
    // folder as its last OK or close recorded it, not where a dialog still open has since moved.
    if (AddThemeDialog) AddThemeDialog->close();
    if (StyleDialog) StyleDialog->close();
    if (ToolbarDialog) ToolbarDialog->close();
}
