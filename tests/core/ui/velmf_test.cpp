// The main window on the offscreen platform: its load, the toolbars, the command channel, the
// digital-map loader and link fields, the menus, the colour dialog, the splash and the four-field
// dialog, and the unload's clean-up.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "core/madefiles.h"
#include "core/settings.h"
#include "core/ui/splash.h"
#include "core/ui/startup.h"
#include "core/ui/subf5.h"
#include "core/ui/toolbar_icons.h"
#include "core/ui/velmf.h"
#include "platform/ui/commandbuttons.h"
#include "platform/ui/qtdialogs.h"
#include "support/context.h"

using vtest::TestContext;

namespace {

class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        core::Main_Prepare(tc.context(), {});
        core::Start_Values(tc.context());
        w = std::make_unique<VELMF>(tc.context());
        w->Main_Load();
    }
    ~MainWindow() override {
        if (w) w->Main_Unload();
    }
    // A view tab as adding a view leaves it, with the count of views raised (the map window itself
    // belongs to the map view).
    void addTab(const QString& name, int tag) {
        const int i = w->SSTab1->addTab(name);
        w->SSTab1->setTabData(i, QString::number(tag));
        w->SSTab1->setCurrentIndex(i);
        tc.m1().ViewWindows.ReDimPreserve(tag + 1);
        tc.m1().ViewCount = std::max<int16_t>(tc.m1().ViewCount, static_cast<int16_t>(tag + 1));
    }
    std::vector<int> lefts(ui::CommandButtonArray& row) {
        std::vector<int> out;
        for (int i = 0; row.exists(i); ++i)
            if (row(i).Visible()) out.push_back(row(i).Left());
        return out;
    }
    TestContext tc;
    std::unique_ptr<VELMF> w;
};

TEST_F(MainWindow, LoadSetsColoursRelationsAndViewWindows) {
    const VELMM1& m1 = tc.m1();
    EXPECT_EQ(w->windowTitle(), "Velms Lt Ver1.00");
    EXPECT_EQ(w->MdiArea->background().color(), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(m1.ToolbarColors(0), 0xFFFFC0);
    EXPECT_EQ(m1.ToolbarColors(1), 0xC0FFFF);
    const int32_t face = vbColorOf(QApplication::palette().color(QPalette::Button));
    for (int i = 2; i <= 12; ++i) EXPECT_EQ(m1.ToolbarColors(i), face);
    EXPECT_EQ(m1.ViewWindows.UBound(), 1);
    ASSERT_EQ(w->SELCMB->count(), 7);
    EXPECT_EQ(w->SELCMB->currentIndex(), 2);
    EXPECT_EQ(w->SELCMB->currentData().toInt(), 6);
    EXPECT_EQ(w->SELCMB->itemText(6), "距離によってフューチャを検索");
    EXPECT_EQ(w->SELCMB->itemData(6).toInt(), 99);
    EXPECT_FALSE(w->SELCMB->isVisibleTo(w.get()));
    EXPECT_EQ(w->DISTN->text(), "1");
    EXPECT_FALSE(w->SSTab1->isVisibleTo(w.get()));
    EXPECT_EQ(w->ProBtn->Count(), 8);
    EXPECT_EQ((*w->ProBtn)(7).ToolTipText(), "Viewを重ねてに整列");
}

TEST_F(MainWindow, MenuBarShowsFiveMenus) {
    QStringList shown, hidden;
    for (QAction* a : w->menuBar()->actions()) (a->isVisible() ? shown : hidden) << a->text();
    EXPECT_EQ(shown, (QStringList{"ファイル(&F)", "編集(&E)", "ビュー(&V)", "テーマ(&T)", "ヘルプ(&H)"}));
    EXPECT_EQ(hidden.size(), 7);
    EXPECT_EQ(w->MnuF1.at(99)->text(), "終了");
    EXPECT_EQ(w->MnuF1.at(11)->text(), "ツールバー設定");
    EXPECT_FALSE(w->MnuED.at(8)->isVisible());
    EXPECT_FALSE(w->MnuED.at(8)->isEnabled());
    EXPECT_FALSE(w->MnuTheme1.at(0)->isEnabled());  // "編集終了" only while a theme is under shape edit
    EXPECT_FALSE(w->MnuTheme1.at(2)->isVisible());
    EXPECT_EQ(w->MnuHlp1.at(2)->text(), "バージョン情報");
}

// The items a menu draws, in order; a separator is "-". An item that takes no room is not drawn.
QStringList drawnItems(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (menu->actionGeometry(a).height() > 0) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(MainWindow, MenusDrawTheirSeparators) {
    // A separator that only hidden items follow is drawn all the same.
    EXPECT_EQ(drawnItems(w->MnuHen), (QStringList{"テーマの追加", "テーマの削除", "テーマのコピー", "テーマの貼り付け",
                                                  "すべてのテーマ表示", "すべてのテーマ非表示", "-"}));
    EXPECT_EQ(drawnItems(w->MnuTheme), (QStringList{"編集終了", "名前を付けて保存", "属性表示", "条件検索",
                                                    "グラデーション表示", "選択状態解除", "-"}));
    EXPECT_EQ(drawnItems(w->MnuFile), (QStringList{"新規(プロジェクト)", "開く(プロジェクト)", "上書き保存(プロジェクト)",
                                                   "名前を付けて保存(プロジェクト)", "-", "印刷", "-", "ツールバー設定",
                                                   "-", "終了"}));
    EXPECT_EQ(drawnItems(w->MnuHelp), (QStringList{"ヘルプ", "バージョン情報"}));
}

TEST_F(MainWindow, ToolbarRows) {
    using V = std::vector<int>;
    EXPECT_EQ(lefts(*w->CMBTN1), (V{0, 400, 800, 1200, 1600, 2400, 2800, 3200, 3600}));
    EXPECT_EQ(lefts(*w->CMBTN2), (V{0, 400, 800, 1200, 2000, 2400, 2800, 3200, 3600, 4000, 4400, 4800, 5200}));
    EXPECT_EQ(lefts(*w->CMBTN3), V{});
    EXPECT_FALSE((*w->CMBTN3)(0).Visible());
    EXPECT_EQ((*w->CMBTN1)(8).ToolTipText(), "条件検索");
    EXPECT_FALSE(w->CMBTN1->exists(9));
    EXPECT_EQ((*w->CMBTN2)(12).ToolTipText(), "選択フューチャの大きさで表示");
    EXPECT_EQ((*w->CMBTN1)(5).BackColor(), vbColor(0xFFFFC0));

    tc.m1().ToolTipTable(3, 0) = "ノードの追加";
    w->CMDBTN_SEL(1);
    EXPECT_EQ(lefts(*w->CMBTN3), (V{6200, 6600, 7000}));
    EXPECT_EQ((*w->CMBTN3)(0).Tag(), "1");
    EXPECT_EQ((*w->CMBTN3)(0).ToolTipText(), "ノードの追加");
    EXPECT_EQ((*w->CMBTN3)(2).BackColor(), vbColor(0xC0FFFF));
    EXPECT_EQ((*w->CMBTN1)(6).Value(), 0);
    EXPECT_EQ(lefts(*w->CMBTN1).size(), 9u);
    w->CMDBTN_SEL(2);
    EXPECT_EQ(lefts(*w->CMBTN3), V{6200});
    w->CMDBTN_SEL(3);
    EXPECT_EQ(lefts(*w->CMBTN3), (V{6200, 6600, 7000}));
    EXPECT_EQ((*w->CMBTN3)(0).Tag(), "3");
    w->CMDBTN_SEL(0);
    EXPECT_FALSE(w->CMBTN3->exists(1));
    EXPECT_FALSE((*w->CMBTN3)(0).Visible());
    w->CMDBTN_SEL(7);  // builds nothing after removing the created buttons
    EXPECT_EQ(w->CMBTN1->Count(), 1);
    EXPECT_EQ(w->CMBTN2->Count(), 1);
    EXPECT_TRUE((*w->CMBTN1)(0).Visible());
}

TEST_F(MainWindow, TreeAndSheetsStandInTheTabStrip) {
    w->resize(1024, 700);
    w->show();
    // No view yet: the panel shows the project label and nothing of the tab strip.
    EXPECT_TRUE(w->ProjLabel->isVisible());
    EXPECT_FALSE(w->SSTab1->isVisible());
    EXPECT_FALSE(w->TreeView1->isVisible());
    // Adding the first view shows the strip, and the tree with it.
    addTab("View1", 0);
    w->SSTab1->setVisible(true);
    EXPECT_TRUE(w->TreeView1->isVisible());
    EXPECT_GT(w->TreeView1->height(), w->LeftPanel->height() / 3);
    EXPECT_GE(w->TreeView1->y() + w->SSTab1Page->y(), w->SSTab1->geometry().bottom());
    // Closing the last view hides the strip, and the tree with it.
    w->SSTab1->setVisible(false);
    EXPECT_FALSE(w->TreeView1->isVisible());
    EXPECT_EQ(w->SSTab1->count(), 1);
}

TEST_F(MainWindow, SearchDistanceStaysAtTheRightEnd) {
    w->show();
    const int buttonsEnd = (*w->CMBTN2)(12).geometry().right();
    for (int width : {1600, 1024, 800, 1280}) {
        w->resize(width, 700);
        QApplication::processEvents();
        const int strip = w->ToolStrip->width();
        EXPECT_GE(strip, width - 4) << width;
        EXPECT_EQ(w->DISTN->geometry().right(), strip - 1) << width;
        EXPECT_EQ(w->SELCMB->geometry().right(), w->DISTN->x() - 1) << width;
        // The caption stands above the box, on the first row, and the box right of the map buttons.
        EXPECT_EQ(w->Label9->x(), w->DISTN->x()) << width;
        EXPECT_EQ(w->Label9->text(), "検索距離");
        EXPECT_LE(w->Label9->geometry().bottom(), w->DISTN->y()) << width;
        EXPECT_GE(w->Label9->width(), w->Label9->sizeHint().width()) << width;
        EXPECT_GT(w->DISTN->x(), buttonsEnd) << width;
        EXPECT_TRUE(w->DISTN->isVisible());
    }
}

TEST_F(MainWindow, ToolbarPicturesShowTheirActions) {
    // Every button that can stand at one time has its own picture, drawn in dark ink (not the pale
    // look of a disabled button), and drawn afresh at any size.
    std::vector<std::pair<QString, QIcon>> pictures;
    auto collect = [&](ui::CommandButtonArray& row, const QString& name) {
        for (int i = 0; row.exists(i); ++i)
            if (row(i).Visible()) pictures.emplace_back(name + QString::number(i), row(i).Picture());
    };
    collect(*w->CMBTN1, "theme");
    collect(*w->CMBTN2, "map");
    collect(*w->ProBtn, "project");
    for (int16_t kind : std::initializer_list<int16_t>{1, 2, 3}) {
        w->CMDBTN_SEL(kind);
        collect(*w->CMBTN3, QStringLiteral("edit%1.").arg(kind));
    }
    ASSERT_EQ(pictures.size(), 9u + 13u + 8u + 3u + 1u + 3u);
    std::map<QByteArray, QString> seen;
    for (const auto& [name, icon] : pictures) {
        const QImage image = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(24, 24)) << name.toStdString();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 200 && c.lightness() < 90) ++ink;
            }
        EXPECT_GE(ink, 12) << name.toStdString();
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const auto [it, added] = seen.emplace(bytes, name);
        EXPECT_TRUE(added) << name.toStdString() << " looks like " << it->second.toStdString();
        const QImage big = icon.pixmap(QSize(96, 96)).toImage();
        EXPECT_EQ(big.size(), QSize(96, 96));
    }
    EXPECT_TRUE(toolbarIcon(core::BTNimg1, 10).isNull());  // an image that makes no button
}

TEST_F(MainWindow, CommandFieldIsClearedAfterEveryCommand) {
    VELMM1& m1 = tc.m1();
    m1.SelFirst = 42;
    for (const char* text : {"nodeadd", "NODEDEL", "unknown", "NODEADD "}) {
        m1.SelCount = 0;
        tc.context().CMDTXT->setText(QString::fromLatin1(text));
        EXPECT_EQ(w->CMDTXT.Text(), "") << text;
        const bool runs = QByteArray(text).trimmed() == QByteArray(text) && QByteArray(text) != "unknown";
        EXPECT_EQ(m1.SelCount, runs ? 1 : 0) << text;
    }
    EXPECT_EQ(m1.SelList(0), 42);
}

// A move that does not run leaves the delete list empty as well: the selection it listed would take
// the rows of other features out of the next rewrite of any theme. A move whose point the map does not
// highlight (here no view window, no current theme, a theme without a file) runs no further than that.
TEST_F(MainWindow, RefusedMoveRestoresStatusAndDoesNotBlockTheNextOne) {
    VELMM1& m1 = tc.m1();
    addTab("View01", 0);
    m1.IdenIds(0) = 7;
    m1.SelList(0) = 2;
    m1.SelCount = 1;
    struct Case {
        int16_t current, kind;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1, 0}}) {
        m1.CurTheme(1) = c.current;
        m1.ThemeTable(0, 1).ShapeKind = c.kind;
        m1.ThemeTable(0, 1).SelFlags = QStringLiteral("01");
        m1.DelList(0) = 1;
        m1.DelCount = 1;
        tc.dialogs().answerMsgBox(ui::vbOK);
        w->CMDTXT.setText("PMOV");  // the same keyword runs each time
        EXPECT_EQ(tc.dialogs().messages().last(), QStringLiteral("選択状態のフューチャーがありません"));
        EXPECT_EQ(w->CMDTXT.Text(), "");
        EXPECT_EQ(w->statusPanel(4), "");
        EXPECT_EQ(m1.IdenIds(0), 7);
        EXPECT_EQ(m1.LastErrorText, "");
        EXPECT_EQ(m1.DelCount, 0);
        EXPECT_EQ(m1.DelList(0), 0);
        EXPECT_EQ(m1.ThemeTable(0, 1).EditState, 0);
    }
}

TEST_F(MainWindow, ViewLookupSetsTheThemeMenu) {
    VELMM1& m1 = tc.m1();
    EXPECT_EQ(tc.context().ActiveView(), 0);
    addTab("View01", 0);
    addTab("View02", 1);
    EXPECT_EQ(tc.context().ActiveView(), 2);  // headless code reaches the active view through the context
    m1.CurTheme(2) = 1;
    m1.ThemeTable(0, 2).EditState = 1;
    EXPECT_EQ(w->ActiveView(), 2);
    EXPECT_TRUE(w->MnuTheme1.at(0)->isEnabled());
    EXPECT_TRUE(w->MnuTheme1.at(1)->isEnabled());
    m1.ThemeTable(0, 2).EditState = 2;
    EXPECT_EQ(w->View_No("View02"), 2);
    EXPECT_FALSE(w->MnuTheme1.at(0)->isEnabled());
    EXPECT_EQ(w->View_No("View01"), 1);  // no current theme: the menu keeps its state
    EXPECT_FALSE(w->MnuTheme1.at(0)->isEnabled());
}

TEST_F(MainWindow, DigitalMapLoaderQueuesTheFilesFound) {
    VELMM1& m1 = tc.m1();
    addTab("View01", 0);
    w->CMDTXT.setText("SMLOAD");
    EXPECT_EQ(m1.ThemeAddQueue.Mode, 2);
    EXPECT_EQ(m1.ThemeAddQueue.Count, 0);

    tc.writeFile("SPTEMP/DGM01_14.shp", "x");
    tc.writeFile("SPTEMP/DGM01_05.shp", "x");
    tc.writeFile("SPTEMP/DGM02_05.shp", "x");  // another view's
    tc.writeFile("SPTEMP/DGM01_07.shp", {});   // empty
    m1.ThemeAddQueue.Mode = 0;
    // The tree takes the two files found, in code order; neither is a shapefile it can read.
    tc.dialogs().answerMsgBox(ui::vbOK);
    tc.dialogs().answerMsgBox(ui::vbOK);
    w->SMLOAD_SUB();
    const QStringList shown = tc.dialogs().messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("/SPTEMP/DGM01_05.shp"));
    EXPECT_TRUE(shown[1].contains("/SPTEMP/DGM01_14.shp"));
    EXPECT_EQ(m1.ThemeAddQueue.Mode, 0);
}

TEST_F(MainWindow, LinkFieldQueuesOnePath) {
    VELMM1& m1 = tc.m1();
    w->LINKOPT.setText("/data/roads.shp");
    // Without a view one is added first (the project toolbar's fifth button); the tree then takes
    // the one path, a file that is not there.
    tc.dialogs().answerMsgBox(ui::vbOK);
    w->LINKSW.setText("1");
    EXPECT_EQ(m1.ThemeAddQueue.Mode, 0);
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_TRUE(tc.dialogs().messages()[0].contains("/data/roads.shp"));
    EXPECT_EQ(tc.m1().ViewCount, 1);
    m1.ThemeAddQueue.Mode = 0;
    w->LINKSW.setText("2");
    w->LINKSW.setText("x");
    EXPECT_EQ(m1.ThemeAddQueue.Mode, 0);
}

TEST_F(MainWindow, HelpSaysTheHelpFileIsNotShipped) {
    tc.dialogs().answerMsgBox(ui::vbOK);
    w->Mnu_Help(1);
    const auto& shown = tc.dialogs().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message.title, "Velms Lt Ver1.00");
    EXPECT_EQ(shown[0].message.text, "ヘルプファイル（VelmsLt.HLP）は添付されていません。");
    EXPECT_EQ(shown[0].message.style, ui::vbOKOnly | ui::vbInformation);
    w->Mnu_Help(2);
    VelmF0* version = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<VelmF0*>(t); s && s->isVisible()) version = s;
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->lampCount(), 0);
    version->Timer1_Timer();
    // Chosen again, the open version window comes to the front; no second one opens.
    w->Mnu_Help(2);
    int open = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<VelmF0*>(t); s && s->isVisible()) ++open;
    EXPECT_EQ(open, 1);
    EXPECT_EQ(w->Splash, version);
    EXPECT_EQ(version->lampCount(), 1);
    version->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->Mnu_Help(2);  // once closed, the command opens it anew
    ASSERT_TRUE(w->Splash);
    EXPECT_TRUE(w->Splash->isVisible());
    EXPECT_EQ(w->Splash->lampCount(), 0);
    w->Splash->close();
}

TEST_F(MainWindow, PrintWithoutAViewShowsNothing) {
    w->Mnu_File(6);
    EXPECT_TRUE(tc.dialogs().shown().empty());
}

TEST_F(MainWindow, ToolbarColourDialog) {
    VELMM1& m1 = tc.m1();
    w->Mnu_File(11);
    ASSERT_TRUE(w->ToolbarDialog);
    SUBF5& d = *w->ToolbarDialog;
    EXPECT_EQ(d.windowTitle(), "Velms Lt Ver1.00  　ツールバー設定");
    // A fixed dialog: a title and a close box, no minimise or maximise button.
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_FALSE(d.col[5]->isEnabled());
    EXPECT_TRUE(d.col[1]->isEnabled());
    tc.dialogs().cancelCommon();  // Cancel: the swatch stays
    d.Col_Click(0);
    EXPECT_EQ(d.swatchColor(0), 0xFFFFC0);
    tc.dialogs().answerColor(QColor(0, 0, 255));
    d.Col_Click(0);
    EXPECT_EQ(d.swatchColor(0), 0xFF0000);
    EXPECT_EQ(m1.ToolbarColors(0), 0xFFFFC0);  // not before OK
    d.OK_Click();
    EXPECT_EQ(m1.ToolbarColors(0), 0xFF0000);
    EXPECT_EQ((*w->CMBTN1)(4).BackColor(), QColor(0, 0, 255));
    EXPECT_EQ((*w->CMBTN2)(12).BackColor(), QColor(0, 0, 255));
    EXPECT_EQ(w->CMDTXT.Text(), "");

    w->Mnu_File(11);
    tc.dialogs().answerColor(QColor(255, 0, 0));
    w->ToolbarDialog->Col_Click(1);
    w->ToolbarDialog->Cancel_Click();
    EXPECT_EQ(m1.ToolbarColors(1), 0xC0FFFF);

    // Shown again, the dialog loads the colours in effect: not the cancelled pick, and what a
    // project read in the meantime set.
    m1.ToolbarColors(2) = 0x123456;
    w->Mnu_File(11);
    EXPECT_EQ(w->ToolbarDialog->swatchColor(1), 0xC0FFFF);
    EXPECT_EQ(w->ToolbarDialog->swatchColor(2), 0x123456);
    EXPECT_EQ(w->ToolbarDialog->swatchColor(0), 0xFF0000);
    SUBF5* open = w->ToolbarDialog;
    w->Mnu_File(11);  // while it is open, the same dialog comes to the front
    EXPECT_EQ(w->ToolbarDialog, open);
    w->ToolbarDialog->Cancel_Click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->ToolbarDialog.isNull());  // closing unloads it
}

TEST_F(MainWindow, FourFieldDialogSendsItsTag) {
    QStringList seen;
    w->CMDTXT.setHandler([&] { seen << w->CMDTXT.Text(); });
    VELMM1& m1 = tc.m1();
    SUBF6 d(tc.context());
    d.Tag = "PMOV";
    d.Text1[0]->setText("12.5");
    d.Text1[1]->setText("30");
    d.Inp4_OK();
    EXPECT_EQ(m1.PickXY(0), 12.5);
    EXPECT_EQ(m1.PickXY(1), 30);
    EXPECT_EQ(m1.SelCount, 1);
    SUBF6 other(tc.context());
    other.Tag = "DELT";
    other.Text1[0]->setText("99");
    other.Inp4_OK();
    EXPECT_EQ(m1.PickXY(0), 12.5);
    SUBF6 cancel(tc.context());
    cancel.Cancel_Click();
    EXPECT_EQ(seen, (QStringList{"PMOV", "DELT", ""}));
}

// The files the program made go at the exit, whatever their names; the user's file beside the
// program under a selection layer's name stays.
TEST_F(MainWindow, UnloadCleansTheTemporaryFilesAndWritesTheSettings) {
    const QStringList made{"TMPS1.shp", "TMPS150.dbf", "temp/COL100.bmp", "DBTEMP.dbf"};
    core::NoteMade(tc.m1(), tc.context().io, tc.path(), made);
    for (const QString& name : made) tc.writeFile(name, "x");
    tc.writeFile("SPTEMP/roads.shp", "x");
    tc.writeFile("TMPS2.shp", "the user's");
    tc.m1().IniFolder = "/maps";
    w->close();
    for (const QString& name : made) EXPECT_FALSE(tc.exists(name)) << name.toStdString();
    EXPECT_FALSE(tc.exists("SPTEMP/roads.shp"));
    EXPECT_TRUE(tc.exists("TMPS2.shp"));
    EXPECT_EQ(tc.readFile("DEZADI.INI"), QByteArray("\"\",\"/maps\"\r\n\"\"\r\n360000\r\n"));
}

TEST(Splash, SixLampsThenTheTimerStops) {
    TestContext tc;
    VelmF0 s(tc.context());
    EXPECT_TRUE(s.Timer1.isActive());
    EXPECT_EQ(s.Timer1.interval(), 500);
    for (int tick = 1; tick <= 6; ++tick) {
        s.Timer1_Timer();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(s.lampOn(i), i < tick) << tick;
    }
    EXPECT_TRUE(s.Timer1.isActive());
    s.Timer1_Timer();
    EXPECT_FALSE(s.Timer1.isActive());
    EXPECT_EQ(s.Label1->text(), "Ver 1.00");
    // Cut to an ellipse: the centre belongs to the window, the corners do not.
    EXPECT_TRUE(s.mask().contains(QPoint(s.width() / 2, s.height() / 2)));
    EXPECT_FALSE(s.mask().contains(QPoint(2, 2)));
    EXPECT_FALSE(s.mask().contains(QPoint(s.width() - 3, s.height() - 3)));
}

TEST(Splash, ClickCloses) {
    TestContext tc;
    QPointer<VelmF0> s = new VelmF0(tc.context());
    s->show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(s->width() / 2, s->height() / 2),
                      s->mapToGlobal(QPointF(s->width() / 2, s->height() / 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(s, &press);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull());
}

TEST_F(MainWindow, Screenshot) {
    // VELMS_SCREENSHOT=/path/velmf.png saves the window as it is drawn, for a reviewer to look at.
    const QByteArray target = qgetenv("VELMS_SCREENSHOT");
    if (target.isEmpty()) GTEST_SKIP() << "set VELMS_SCREENSHOT to save a picture of the window";
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(target)));
    VelmF0 s(tc.context());
    for (int i = 0; i < 3; ++i) s.Timer1_Timer();
    s.show();
    QApplication::processEvents();
    EXPECT_TRUE(s.grab().save(QString::fromLocal8Bit(target).replace(".png", "-splash.png")));

    // The toolbar colour dialog, and Qt's colour dialog that a swatch opens, as the program shows
    // them: in Japanese.
    useJapanese(*qApp);
    tc.context().dialogs = std::make_shared<ui::QtDialogs>();
    w->Mnu_File(11);
    ASSERT_TRUE(w->ToolbarDialog);
    QApplication::processEvents();
    EXPECT_TRUE(w->ToolbarDialog->grab().save(QString::fromLocal8Bit(target).replace(".png", "-subf5.png")));
    bool grabbed = false;
    QTimer::singleShot(300, [&] {
        if (QWidget* colour = QApplication::activeModalWidget()) {
            grabbed = colour->grab().save(QString::fromLocal8Bit(target).replace(".png", "-colour.png"));
            colour->close();
        }
    });
    w->ToolbarDialog->Col_Click(0);
    EXPECT_TRUE(grabbed);
    w->ToolbarDialog->close();
}

}  // namespace
