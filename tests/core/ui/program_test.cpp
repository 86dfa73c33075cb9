// The whole start and end of the program: Main on a temporary program folder, the splash, the
// maximised main window, and the clean-up when the window closes. scripts/screenshot.sh runs these
// tests on a virtual X display and leaves pictures of the window and the splash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <clocale>
#include <cstring>

#include "core/madefiles.h"
#include "core/ui/splash.h"
#include "core/ui/startup.h"
#include "core/ui/velmf.h"
#include "support/context.h"

using vtest::TestContext;

namespace {

// Watches every widget's events: whether the splash window painted, and whether it did so before the
// main window was first shown.
class StartWatcher : public QObject {
public:
    bool splashPainted = false, mainShown = false, splashBeforeMain = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("VelmF0") && !splashPainted) {
            splashPainted = true;
            splashBeforeMain = !mainShown;
        }
        if (e->type() == QEvent::Show && qobject_cast<VELMF*>(o)) mainShown = true;
        return false;
    }
};

// Puts the test program's language back as it was (the program's start makes it Japanese).
struct RestoreLanguage {
    QLocale locale;
    ~RestoreLanguage() {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) delete t;
        QLocale::setDefault(locale);
    }
};

bool qtSpeaksJapanese() { return QCoreApplication::translate("QPlatformTheme", "Cancel") == "キャンセル"; }

TEST(Program, StartsMaximisedAndCleansUpWhenClosed) {
    RestoreLanguage restore;
    ASSERT_FALSE(qtSpeaksJapanese());
    TestContext tc;
    core::NoteMade(tc.m1(), tc.context().io, tc.path(), {"TMPS2.shp"});
    tc.writeFile("TMPS2.shp", "x");
    tc.writeFile("SPTEMP/DRWALL.gen", "x");
    tc.writeFile("DEZADI.INI", "\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n");
    bool sawWindow = false, maximised = false, splashOpen = true;
    QSize windowSize, workArea;
    StartWatcher watcher;
    qApp->installEventFilter(&watcher);
    QStringList menus;
    // Once the event loop runs with the main window shown, look at it and close it.
    QTimer probe;
    int ticks = 0;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        VELMF* w = tc.context().mainWindow;
        if (!w || !w->isVisible()) {
            if (++ticks > 200) QApplication::quit();  // never came up
            return;
        }
        probe.stop();
        sawWindow = true;
        maximised = w->windowState().testFlag(Qt::WindowMaximized);
        windowSize = w->frameGeometry().size();
        workArea = w->screen()->availableGeometry().size();
        splashOpen = w->Splash && w->Splash->isVisible();
        for (QAction* a : w->menuBar()->actions())
            if (a->isVisible()) menus << a->text();
        // Under a display: xvfb-run env QT_QPA_PLATFORM=xcb VELMS_SCREENSHOT=/tmp/v.png test_core_ui
        const QString shot = QString::fromLocal8Bit(qgetenv("VELMS_SCREENSHOT"));
        if (!shot.isEmpty()) w->grab().save(QString(shot).replace(".png", "-program.png"));
        w->close();
    });
    probe.start();
    EXPECT_EQ(runProgram(tc.context(), {"VelmsLt"}), 0);
    qApp->removeEventFilter(&watcher);
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(maximised);
    // The window fills the work area also where no window manager acts on the maximised state (it
    // may be wider when the screen is narrower than the window's layout).
    EXPECT_GE(windowSize.width(), workArea.width());
    EXPECT_GE(windowSize.height(), workArea.height());
    // The splash is drawn before the slower start-up steps and the main window.
    EXPECT_TRUE(watcher.splashPainted);
    EXPECT_TRUE(watcher.splashBeforeMain);
    EXPECT_FALSE(splashOpen);
    EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "編集(&E)", "ビュー(&V)", "テーマ(&T)", "ヘルプ(&H)"}));
    EXPECT_EQ(tc.m1().VertexCapacity, 1000);
    EXPECT_EQ(tc.m1().ToolTipTable(1, 7), "ゲラデーション表示");
    EXPECT_FALSE(tc.exists("TMPS2.shp"));
    EXPECT_FALSE(tc.exists("SPTEMP/DRWALL.gen"));
    EXPECT_EQ(tc.readFile("DEZADI.INI"), QByteArray("\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n"));
    EXPECT_TRUE(tc.dialogs().shown().empty());
    EXPECT_TRUE(qtSpeaksJapanese());
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
}

TEST(Program, QtDialogsSpeakJapanese) {
    RestoreLanguage restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // whatever LANG says
    ASSERT_TRUE(useJapanese(*qApp));
    EXPECT_TRUE(useJapanese(*qApp));
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);  // installed once
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    QColorDialog colour;
    auto* buttons = colour.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "キャンセル");
    QStringList labels;
    for (QWidget* child : colour.findChildren<QWidget*>())
        if (auto* label = qobject_cast<QLabel*>(child)) labels << label->text();
    EXPECT_TRUE(labels.join('|').contains("基本カラー")) << labels.join('|').toStdString();
}

TEST(Program, MissingTemplateEndsBeforeAnyWindow) {
    RestoreLanguage restore;
    TestContext tc;
    ASSERT_TRUE(QFile::remove(tc.file("TEMPPOL.shp")));
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_EQ(runProgram(tc.context(), {"VelmsLt"}), 0);
    EXPECT_EQ(tc.context().mainWindow, nullptr);
    EXPECT_EQ(tc.dialogs().messages(), QStringList{tc.path() + "フォルダに添付ファイルTEMPPOL.shpが存在しません：ERR"});
    EXPECT_FALSE(tc.exists("DEZADI.INI"));
}

}  // namespace
