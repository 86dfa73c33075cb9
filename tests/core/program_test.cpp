// The whole start and end of the program: Main on a temporary program folder, the splash, the
// maximised main window, and the clean-up when the window closes. scripts/screenshot.sh runs these
// tests on a virtual X display and leaves pictures of the window and the splash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include "core/ui/splash.h"
#include "core/ui/startup.h"
#include "core/ui/velmf.h"
#include "fixture.h"

using coretest::TestProgram;

namespace {

TEST(Program, StartsMaximisedAndCleansUpWhenClosed) {
    TestProgram p;
    p.writeFile("TMPS2.shp", "x");
    p.writeFile("SPTEMP/DRWALL.gen", "x");
    p.writeFile("DEZADI.INI", "\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n");
    bool sawWindow = false, maximised = false, splashOpen = true;
    QStringList menus;
    // Once the event loop runs with the main window shown, look at it and close it.
    QTimer probe;
    int ticks = 0;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        VELMF* w = p.cx->mainWindow;
        if (!w || !w->isVisible()) {
            if (++ticks > 200) QApplication::quit();  // never came up
            return;
        }
        probe.stop();
        sawWindow = true;
        maximised = w->windowState().testFlag(Qt::WindowMaximized);
        splashOpen = w->Splash && w->Splash->isVisible();
        for (QAction* a : w->menuBar()->actions())
            if (a->isVisible()) menus << a->text();
        // Under a display: xvfb-run env QT_QPA_PLATFORM=xcb VELMS_SCREENSHOT=/tmp/v.png test_core
        const QString shot = QString::fromLocal8Bit(qgetenv("VELMS_SCREENSHOT"));
        if (!shot.isEmpty()) w->grab().save(QString(shot).replace(".png", "-program.png"));
        w->close();
    });
    probe.start();
    EXPECT_EQ(runProgram(*p.cx, {"VelmsLt"}), 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(maximised);
    EXPECT_FALSE(splashOpen);
    EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "編集(&E)", "ビュー(&V)", "テーマ(&T)", "ヘルプ(&H)"}));
    EXPECT_EQ(p.cx->m1.VertexCapacity, 1000);
    EXPECT_EQ(p.cx->m1.ToolTipTable(1, 7), "ゲラデーション表示");
    EXPECT_FALSE(p.exists("TMPS2.shp"));
    EXPECT_FALSE(p.exists("SPTEMP/DRWALL.gen"));
    EXPECT_EQ(p.readFile("DEZADI.INI"), QByteArray("\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n"));
    EXPECT_TRUE(p.dialogs->messages.empty());
}

TEST(Program, MissingTemplateEndsBeforeAnyWindow) {
    TestProgram p;
    QFile::remove(p.folder() + "/TEMPPOL.shp");
    EXPECT_EQ(runProgram(*p.cx, {"VelmsLt"}), 0);
    EXPECT_EQ(p.cx->mainWindow, nullptr);
    EXPECT_EQ(p.dialogs->texts(), QStringList{p.folder() + "フォルダに添付ファイルTEMPPOL.shpが存在しません：ERR"});
    EXPECT_FALSE(p.exists("DEZADI.INI"));
}

}  // namespace
