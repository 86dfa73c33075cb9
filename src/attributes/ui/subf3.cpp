// The attribute window's shell: its controls and menus, load, layout and unload, the tool buttons,
// the jumps, and the opening from the theme toolbar.
#include "attributes/ui/attrui.h"
#include "attributes/ui/subf3.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "attributes/refused.h"
#include "attributes/ui/subf7.h"
#include "attributes/ui/subf8.h"
#include "core/madefiles.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "core/themefiles.h"
#include "core/ui/toolbar_icons.h"
#include "core/ui/velmf.h"
#include "editing/ui/endedit_ui.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/dbf/tablefiles.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"

namespace {

using attrui::at;
using attrui::px;
using attrui::py;

QFont msPGothic(double points, bool bold) {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The tool buttons: place, design visibility, tooltip and the glyph that stands for its picture.
struct ToolDesign {
    int left, top;
    bool shown;
    const char16_t* tip;
    const char16_t* glyph;
};
constexpr ToolDesign kTools[10] = {
    {3720, 60, false, u"すべてを選択", u"全"},
    {144, 60, true, u"すべてを解除", u"解"},
    {2160, 480, false, u"検索", u"索"},
    {1200, 60, true, u"条件検索", u"検"},
    {1680, 60, true, u"集計", u"集"},
    {2160, 60, false, u"計算", u"計"},
    {2760, 60, true, u"ソート", u"並"},
    {4080, 60, false, u"降順にソート", u"降"},
    {3240, 60, false, u"編集", u"編"},
    {540, 60, true, u"選択されているレコードを強調表示", u"強"},
};

}  // namespace

SUBF3::SUBF3(AppContext& context, QWidget* parent) : QMdiSubWindow(parent), cx(context) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SUBF3"));
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00 "));
    setWindowIcon(programIcon());  // else the sub-window's frame shows the toolkit's logo
    Data1 = new dbf::Data(this);
    Data1->io = &cx.io;
    buildControls();
    buildMenus();
    Tbl_Load();
}

SUBF3::~SUBF3() {
    // The main window keeps every window it opened; one that is gone leaves its entry empty.
    VbArray<SUBF3*>& windows = cx.m1.AttrWindows;
    if (!windows.allocated()) return;
    for (int64_t i = windows.LBound(); i <= windows.UBound(); ++i)
        if (windows(i) == this) windows(i) = nullptr;
}

void SUBF3::buildControls() {
    auto* client = new QWidget(this);
    auto* box = new QVBoxLayout(client);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    Menus = new QMenuBar(client);
    Menus->setNativeMenuBar(false);
    box->addWidget(Menus);
    Form = new QWidget(client);
    Form->setMinimumSize(px(1000), py(1000));
    box->addWidget(Form, 1);
    Form->installEventFilter(this);
    setWidget(client);

    Tool1 = new ui::CommandButtonArray(Form);
    for (int i = 0; i < 10; ++i) {
        ui::CommandButton& b = i == 0 ? (*Tool1)(0) : Tool1->Load(i);
        b.Move(kTools[i].left, kTools[i].top, 372, 372);
        b.setToolTipText(QString::fromUtf16(kTools[i].tip));
        b.setText(QString::fromUtf16(kTools[i].glyph));
        b.setVisible(kTools[i].shown);
    }
    connect(Tool1, &ui::CommandButtonArray::Click, this, [this](int i) { Tool_Dispatch(static_cast<int16_t>(i)); });

    auto button = [this](const QString& text, const QRect& r, bool shown, QFont font = {}) {
        auto* b = new QPushButton(text, Form);
        b->setGeometry(r);
        if (font != QFont()) b->setFont(font);
        b->setVisible(shown);
        return b;
    };
    Command11 = button(QStringLiteral("▲　前の選択行へ"), at(4560, 120, 1692, 300), true);
    Command11->setToolTip(QStringLiteral("選択されている"));
    Command10 = button(QStringLiteral("▼ 次の選択行へ"), at(6360, 120, 1692, 300), true);
    connect(Command11, &QPushButton::clicked, this, &SUBF3::Sel_Prev);
    connect(Command10, &QPushButton::clicked, this, &SUBF3::Sel_Next);
    Command9[0] = button(QStringLiteral("▲"), at(7800, 480, 252, 252), true, msPGothic(7.8, false));
    Command9[0]->setToolTip(QStringLiteral("先頭レコードへ"));
    Command9[1] = button(QStringLiteral("▼"), at(7800, 3990, 252, 252), true, msPGothic(7.8, false));
    Command9[1]->setToolTip(QStringLiteral("最終レコードへ"));
    for (int16_t i = 0; i < 2; ++i) connect(Command9[i], &QPushButton::clicked, this, [this, i] { Jump_Click(i); });

    TDBGrid1 = new ui::DBGrid(Form);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setGeometry(at(0, 720, 8052, 3252));
    TDBGrid1->setDataSource(Data1);
    connect(TDBGrid1, &ui::DBGrid::SelChange, this, &SUBF3::Sel_Clear);

    const QFont bold = msPGothic(9, true);
    Command1 = button(QStringLiteral("選択状態の解除"), at(240, 4560, 1932, 252), false, bold);
    Command2 = button(QStringLiteral("選択強調表示"), at(240, 4872, 1932, 252), false, bold);
    Command3 = button(QStringLiteral("計算"), at(2400, 4560, 1812, 252), false, bold);
    Command5 = button(QStringLiteral("フィールド定義"), at(4440, 4560, 1812, 252), false, bold);
    Command7 = button(QStringLiteral("印　刷"), at(4440, 4872, 1812, 252), false, bold);
    Command4 = button(QStringLiteral("終了"), at(6360, 4560, 1692, 252), false, bold);
    connect(Command1, &QPushButton::clicked, this, &SUBF3::Sel_Clear);
    connect(Command2, &QPushButton::clicked, this, &SUBF3::BookMK);
    for (QPushButton* b : {Command3, Command4, Command5}) connect(b, &QPushButton::clicked, this, &SUBF3::close);
    connect(Command7, &QPushButton::clicked, this, &SUBF3::Coding_Print);

    Line1 = new QFrame(Form);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setStyleSheet(QStringLiteral("color: palette(light)"));
    Line1->setGeometry(0, 0, px(8040), 1);
    Line2 = new QFrame(Form);
    Line2->setFrameShape(QFrame::HLine);
    Line2->setFrameShadow(QFrame::Plain);
    Line2->setStyleSheet(QStringLiteral("color: palette(dark)"));
    Line2->setGeometry(0, py(480), px(8040), 1);

    // The sort panel.
    Picture1 = new QFrame(Form);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(at(1440, 1200, 5052, 2652));
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setAutoFillBackground(true);
    Picture1->setBackgroundRole(QPalette::Window);
    Label29 = new QLabel(QStringLiteral("ソート項目設定"), Picture1);
    Label29->setGeometry(at(0, 0, 5052, 252));
    Label29->setAlignment(Qt::AlignCenter);
    Label29->setFont(bold);
    Label29->setStyleSheet(QStringLiteral("color: white; background: palette(highlight)"));
    const char16_t* keyCaptions[2] = {u"１次ソート項目", u"２次ソート項目"};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(QString::fromUtf16(keyCaptions[i]), Picture1);
        Label1[i]->setGeometry(at(i == 0 ? 240 : 2640, 600, 2052, 252));
        Label1[i]->setAlignment(Qt::AlignCenter);
        Label1[i]->setFrameShape(QFrame::Box);
        Label1[i]->setStyleSheet(QStringLiteral("color: palette(highlighted-text); background: palette(highlight)"));
    }
    Combo1 = new QComboBox(Picture1);
    Combo1->setGeometry(at(240, 840, 2052, 276));
    Combo2 = new QComboBox(Picture1);
    Combo2->setGeometry(at(2640, 840, 2052, 276));
    auto orderBox = [this](const QString& text, double left, bool ticked) {
        auto* b = new QPushButton(text, Picture1);
        b->setCheckable(true);
        b->setChecked(ticked);
        b->setGeometry(at(left, 1200, 852, 732));
        return b;
    };
    Check1[0] = orderBox(QStringLiteral("昇順"), 360, true);
    Check1[1] = orderBox(QStringLiteral("降順"), 1320, false);
    Check2[0] = orderBox(QStringLiteral("昇順"), 2760, true);
    Check2[1] = orderBox(QStringLiteral("降順"), 3720, false);
    for (int16_t i = 0; i < 2; ++i) {
        connect(Check1[i], &QPushButton::clicked, this, [this, i] { Check_Click(1, i); });
        connect(Check2[i], &QPushButton::clicked, this, [this, i] { Check_Click(2, i); });
    }
    Command6 = new QPushButton(QStringLiteral("ソート開始"), Picture1);
    Command6->setGeometry(at(240, 2160, 2052, 372));
    Command8 = new QPushButton(QStringLiteral("キャンセル"), Picture1);
    Command8->setGeometry(at(2640, 2160, 2052, 372));
    connect(Command6, &QPushButton::clicked, this, &SUBF3::Sort_Start);
    connect(Command8, &QPushButton::clicked, this, &SUBF3::Sort_Cancel);
    Picture1->setVisible(false);
}

void SUBF3::buildMenus() {
    MnuFile = Menus->addMenu(QStringLiteral("ファイル(&F)"));
    const char16_t* fileItems[4] = {u"プリンタの設定", u"コーディングシート印刷", u"-", u"閉じる"};
    for (int16_t i = 0; i < 4; ++i) {
        QAction* a = QString::fromUtf16(fileItems[i]) == QStringLiteral("-") ? MnuFile->addSeparator()
                                                                             : MnuFile->addAction(QString::fromUtf16(fileItems[i]));
        a->setVisible(i == 3);
        connect(a, &QAction::triggered, this, [this, i] { Mnu_File(i); });
        MnuiFile1[i] = a;
    }
    MnuEdt = Menus->addMenu(QStringLiteral("参照(&E)"));
    MnuEdt1 = MnuEdt->addAction(QStringLiteral("フィールド定義参照"));
    MnuEdt->menuAction()->setVisible(false);

    MnuTbl = Menus->addMenu(QStringLiteral("テーブル(&T)"));
    const char16_t* tableItems[7] = {u"編集を開始", u"編集を終了", u"編集内容を保存", u"名前を付けて保存", u"-", u"検索", u"条件検索"};
    for (int16_t i = 0; i < 7; ++i) {
        QAction* a = i == 4 ? MnuTbl->addSeparator() : MnuTbl->addAction(QString::fromUtf16(tableItems[i]));
        a->setVisible(i == 6);
        connect(a, &QAction::triggered, this, [this, i] { Tbl_Menu(i); });
        MnuTbl1[i] = a;
    }

    MnuFld = Menus->addMenu(QStringLiteral("フィールド(&I)"));
    const std::pair<int16_t, const char16_t*> fieldItems[4] = {{0, u"ソート"}, {2, u"-"}, {3, u"集計"}, {4, u"計算"}};
    for (const auto& [i, caption] : fieldItems) {
        QAction* a = i == 2 ? MnuFld->addSeparator() : MnuFld->addAction(QString::fromUtf16(caption));
        a->setVisible(i != 4);
        const int16_t index = i;
        connect(a, &QAction::triggered, this, [this, index] { Mnu_Field(index); });
        MnuFld1[i] = a;
    }
}

// ---- lookups ------------------------------------------------------------------------------------------

VELMF* SUBF3::mainWindow() const { return cx.mainWindow; }

int16_t SUBF3::activeView() const { return cx.ActiveView(); }

ThemeRecord* SUBF3::ownTheme() const { return Theme.record(cx.m1); }

QString SUBF3::tableSource(const ThemeRecord& t) const {
    return t.EditState == 2 ? core::workCopyTable(cx.programFolder, t) : core::themeTable(cx.programFolder, t);
}

ThemeRecord* SUBF3::heldTheme() {
    ThemeRecord* t = ownTheme();
    if (!t) cx.dialogs->MsgBox(QString::fromUtf16(attributes::WindowThemeGoneMessage), ui::vbOKOnly);
    return t;
}

ThemeRecord* SUBF3::followTheme() {
    ThemeRecord* t = heldTheme();
    if (!t || TableEditOwner) return t;
    const QString source = tableSource(*t);
    if (Taken.isOf(cx.io, source)) return t;
    Release();
    // A theme listed since on a file of the copy's name keeps it: the copy moves.
    if (core::ThemeFilesIn(cx.m1, cx.io, TblFolder).contains(TblName, Qt::CaseInsensitive)) nameCopy();
    Taken.take(cx, *Data1, source, TblName);
    TDBGrid1->ReOpen();
    SelMarks.clear();
    SelRecNos.clear();
    SelMarkCount = 0;
    return t;
}

void SUBF3::tableChanged(AppContext& cx, const ThemeRecord& t) {
    const VbArray<SUBF3*>& windows = cx.m1.AttrWindows;
    if (!windows.allocated()) return;
    for (int64_t i = windows.LBound(); i <= windows.UBound(); ++i)
        if (SUBF3* w = windows(i); w && !w->unloaded_ && w->Theme.holds(t)) w->followLater();
}

void SUBF3::followLater() {
    if (followPending_) return;
    followPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            followPending_ = false;
            // Not in the middle of the procedure that wrote the table, which may write it again
            // before it ends: the window follows once the procedure is over.
            if (vb::yielding()) {
                followLater();
                return;
            }
            // A theme deleted meanwhile is told at the window's next action, not here.
            if (unloaded_ || !ownTheme()) return;
            vb::trapSilently("followTheme", [&] { followTheme(); });  // a copy that fails is told
        },
        Qt::QueuedConnection);
}

dbf::Recordset* SUBF3::recordset() const {
    dbf::RecordsetPtr rs = Data1->Recordset();
    if (!rs || !rs->isOpen()) vb::raise(vb::err::ObjectRequired);
    return rs.get();
}

// ---- opening, load, layout, unload ----------------------------------------------------------------------

void VELMF::OpenAttrWindow() {
    VELMM1& m1 = cx.m1;
    VbArray<SUBF3*>& windows = m1.AttrWindows;
    if (windows.allocated()) windows.ReDimPreserve(m1.AttrCount);
    else windows.ReDim(0, m1.AttrCount);
    // The rows the window marks are the records of the theme's layer: one read from a file that
    // changed on disk since is read anew first.
    mapview::ui::followDisk(cx, ActiveView(), m1.CurTheme(ActiveView()) - 1);
    // The name now: the window's load lets pending events run (the user's input waits), and the
    // window is for the theme current at the opening.
    const QString name = m1.ThemeTable(m1.CurTheme(ActiveView()) - 1, ActiveView()).ThemeName;
    auto* w = new SUBF3(cx);
    windows(m1.AttrCount) = w;
    w->setCaption(QStringLiteral("属性情報") + name + QStringLiteral(".DBF"));
    w->Tag = QString::number(ActiveView());
    MdiArea->addSubWindow(w);
    w->resize(px(8220), py(4700));
    w->show();
    vb::doEvents();
    ++m1.AttrCount;
    windows.ReDimPreserve(m1.AttrCount);
}

void SUBF3::Tbl_Load() {
    vb::trapSilently("Tbl_Load", [&] {
        // The theme current at the opening, held before the pending events below run.
        Theme = core::ThemeHold(cx.m1, activeView(), cx.m1.CurTheme(activeView()) - 1);
        resize(px(8220), py(4700));
        DesignWidth = 8205;
        vb::doEvents();
        DesignHeight = 4700;
        vb::doEvents();
        GridWidth = 8052;
        vb::doEvents();
        GridHeight = 3252;
        vb::doEvents();
        const ThemeRecord* t = ownTheme();
        if (!t) return;

        nameCopy();  // also for the copy's removal when the table does not open
        Taken.take(cx, *Data1, tableSource(*t), TblName);
        if (cx.m1.SelCount > 0) BookMK();
    });
}

void SUBF3::nameCopy() {
    QStringList taken;
    const VbArray<SUBF3*>& windows = cx.m1.AttrWindows;
    if (windows.allocated())
        for (int64_t i = windows.LBound(); i <= windows.UBound(); ++i)
            if (windows(i) && windows(i) != this && !windows(i)->unloaded_) taken << windows(i)->TblName;
    const QString first = QString::fromUtf16(core::AttributeCopyName);
    TblFolder = cx.programFolder;
    TblName = core::ScratchName(cx.m1, cx.io, cx.programFolder, first,
                                [&](const QString& name) { return taken.contains(name, Qt::CaseInsensitive); });
    ownCopy_ = TblName != first;
}

bool SUBF3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Form && event->type() == QEvent::Resize && TDBGrid1) Tbl_Resize();
    return QMdiSubWindow::eventFilter(watched, event);
}

// The window's size as the layout reckons it: its client area with the design's margins around it
// (the grid 153 twips narrower than the window, and room of 300 twips above the client area), so that
// the grid fills the client area's width and the step buttons stand in view under it.
constexpr double kAcross = 153, kAbove = 300;

void SUBF3::Tbl_Resize() {
    vb::trapSilently("Tbl_Resize", [&] {
        const double w = vb::pixelsToTwipsX(Form->width()) + kAcross;
        const double h = vb::pixelsToTwipsY(Form->height()) + kAbove;
        const double gw = w - DesignWidth + GridWidth, gh = h - DesignHeight + GridHeight;
        if (DesignWidth == 0 || gw <= 0 || gh <= 0) return;
        const double gl = 0, gt = 720;
        TDBGrid1->setGeometry(at(gl, gt, gw, gh));
        Line1->resize(px(w), 1);
        Line2->resize(px(w), 1);
        Command9[0]->move(px(gl + gw - 252), py(gt - 252));
        Command9[1]->move(px(gl + gw - 252), py(gt + gh));
        placeStepButtons(py(gt + gh + 70));
    });
}

// The step buttons side by side under the grid at `top`, each shown whole: as wide as its caption
// needs (at least the design's width), at the design's places while there is room, else moved left
// (no further than the window's left edge) just so far that "▼ 次の選択行へ" ends clear of the
// last-record button at the grid's bottom right corner: at the window's first size the design's
// places would put that button over its right end.
void SUBF3::placeStepButtons(int top) {
    constexpr double gap = 108;  // between the two buttons in the design
    const int w11 = std::max(px(1692), Command11->sizeHint().width());
    const int w10 = std::max(px(1692), Command10->sizeHint().width());
    const int x10 = std::max(w11 + px(gap), std::min(px(6360), Command9[1]->x() - px(gap) - w10));
    Command10->setGeometry(x10, top, w10, py(300));
    Command11->setGeometry(x10 - px(gap) - w11, top, w11, py(300));
}

void SUBF3::closeEvent(QCloseEvent* event) {
    // A window whose table edit could not go back keeps its rows and stays open.
    if (!Tbl_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool SUBF3::Tbl_Unload() {
    if (unloaded_) return true;
    // Set for the whole unload: a close that arrives while it lets events run is no second unload,
    // and the window is no longer one to follow its theme or to name a copy.
    unloaded_ = true;
    vb::trapSilently("Tbl_Unload", [&] { Sel_Clear(); });
    try {
        Data1->release();
        Data1->setDatabaseName(QString());
        Data1->setRecordSource(QString());
        Data1->Refresh();
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Tbl_Unload");
    }
    vb::trapSilently("Tbl_Unload", [&] {
        vb::doEvents();
        TDBGrid1->Close();
        vb::doEvents();
    });
    // Only the table edit this window carries goes back, and only into its own theme.
    if (const ThemeRecord* t = ownTheme(); TableEditOwner && t && t->EditState == 2) {
        try {
            UWAGAKI();
        } catch (const vb::Error& e) {
            // When the program ends or a project closes every view, every edit was asked about first:
            // a Yes saved this one (the window carries it no more), a No let it go, so the copy is of
            // rows nobody keeps.
            if (VELMF* main = mainWindow(); main && main->ClosingAllViews()) {
                vb::endSilently(e, "Tbl_Unload");
            } else {
                // The edit's rows are in this window's copy only: the working table holds them as
                // they were before, and a save of the edit would write that. The window keeps them,
                // shown again, and stays open with its edit.
                unloaded_ = false;
                vb::trapSilently("Tbl_Unload", [&] { Rebind(); });
                editing::tellWriteFailed(cx, e.Description());
                return false;
            }
        }
    }
    if (ownCopy_ && !TblName.isEmpty() &&
        !core::ThemeFilesIn(cx.m1, cx.io, TblFolder).contains(TblName, Qt::CaseInsensitive))
        core::RemoveMade(cx.m1, cx.io, cx.programFolder, dbf::tableFiles(TblName));
    return true;
}

void SUBF3::UWAGAKI() {
    const ThemeRecord* t = ownTheme();
    if (!t) return;
    dbf::copyTable(cx.io, cx.path(TblName + QStringLiteral(".dbf")), core::workCopyTable(cx.programFolder, *t));
    Data1->setReadOnly(false);
    Data1->Refresh();
}

// ---- buttons and menus ------------------------------------------------------------------------------------

void SUBF3::Tool_Dispatch(int16_t index) {
    vb::trapSilently("Tool_Dispatch", [&] {
        switch (index) {
        case 0: BookAL(); break;
        case 1: Sel_Clear(); break;
        case 3:
            // A search of the window's own theme, wherever it stands now.
            if (VELMF* main = mainWindow(); main && heldTheme()) SUBF7::showFor(*main, true, Theme);
            break;
        case 4:
            // The statistics count the window's copy: as the theme's table is now.
            if (followTheme()) SUBF8::showFor(*this);
            break;
        case 6:
            SETSORT();
            Picture1->setVisible(true);
            Picture1->raise();
            break;
        case 8:
            Data1->setRecordsetType(dbf::Data::vbRSTypeDynaset);
            Data1->Refresh();
            break;
        case 9: BookMK(); break;
        default: break;
        }
    });
}

void SUBF3::Jump_Click(int16_t index) {
    vb::trapSilently("Jump_Click", [&] {
        dbf::Recordset* rs = recordset();
        if (index == 0) rs->MoveFirst();
        else if (index == 1) rs->MoveLast();
        TDBGrid1->followRecord();
    });
}

void SUBF3::Mnu_File(int16_t index) {
    switch (index) {
    case 0:
        // The coding sheet goes where the dialog left its choice; Cancel keeps the last one.
        CmDlog1.CancelError = false;
        cx.dialogs->ShowPrinter(CmDlog1);
        break;
    case 1: Coding_Print(); break;
    case 3: close(); break;
    default: break;
    }
}

void SUBF3::Mnu_Field(int16_t index) {
    vb::trapSilently("Mnu_Field", [&] {
        if (index == 0) Tool_Dispatch(6);
        else if (index == 3) Tool_Dispatch(4);
    });
}
