// The whole start and end of the program: Main on a temporary program folder, the splash, the
// maximised main window, and the clean-up when the window closes. scripts/screenshot.sh runs these
// tests on a virtual X display and leaves pictures of the window and the splash.
// The start takes the program folder first: a second start from a folder that a run holds ends
// without touching anything there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <clocale>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "core/madefiles.h"
#include "core/programfolder.h"
#include "core/ui/splash.h"
#include "core/ui/startup.h"
#include "core/ui/velmf.h"
#include "editing/endedit.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "support/context.h"
#include "support/journal.h"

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

// ---- the run's hold on its program folder

// Every entry under the folder, links and hidden files included, with what it is.
std::map<QString, QString> snapshot(const QString& folder) {
    std::map<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString what = info.isSymLink() ? "link " + info.symLinkTarget() : info.isDir() ? "folder" : "file ";
        if (info.isFile() && !info.isSymLink()) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly)) what += QString::fromLatin1(f.readAll().toHex());
            what += ' ' + QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        out[info.filePath()] = what;
    }
    return out;
}

// A second start from the folder of a run, by its own path, through a symbolic link to it and through
// "..", is told that the program runs there already, and ends: the first run's working copy, its list
// of its files, the journal of its save and its settings stay byte for byte, and nothing is added.
TEST(ProgramFolder, ASecondStartFromTheSameFolderEndsAndTouchesNothing) {
    RestoreLanguage restore;
    vtest::TestContext first;
    ASSERT_EQ(first.context().folder.take(), "");
    EXPECT_TRUE(first.context().folder.held());
    EXPECT_EQ(first.context().folder.take(), "");  // held already
    first.writeFile("SPTEMP/pts.shp", "the first run's edit");
    first.writeFile("DEZADI.INI", "\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n");
    const QString data = first.root() + "/data";
    QDir().mkpath(data);
    QFile::copy(first.file("TEMPPNT.shp"), data + "/pts.shp");
    QFile::copy(first.file("TEMPPNT.shp"), data + "/pts.shp.~vlb");
    vb::writeOwnFileAtomic(editing::journalPath(first.path()),
                           vtest::journalText("ready", {{data + "/pts.shp", vb::readFile(data + "/pts.shp.~vlb", 1 << 20),
                                                         vb::readFile(data + "/pts.shp", 1 << 20)}}),
                           first.context().io);
    ASSERT_TRUE(QFile::link(first.path(), first.root() + "/link"));
    const std::map<QString, QString> before = snapshot(first.root());

    for (const QString& path : {first.path(), first.root() + "/link", first.path() + "/SPTEMP/.."}) {
        SCOPED_TRACE(path.toStdString());
        auto dialogs = std::make_shared<ui::ScriptedDialogs>();
        {
            AppContext second(path, dialogs);
            dialogs->answerMsgBox(ui::vbOK);
            EXPECT_EQ(runProgram(second, {QStringLiteral("VelmsLt")}), 1);
            EXPECT_FALSE(second.folder.held());
        }
        EXPECT_EQ(dialogs->messages(),
                  QStringList{"このフォルダの VelmsLt は既に実行中です：\n" + path + "\n実行中の VelmsLt をお使いください。"});
        EXPECT_EQ(snapshot(first.root()), before);
    }
}

// The lock of a run that was killed (a process that took the folder and ended without a word) is
// taken over by the next start; a copy of the program folder is held by its own run beside the first.
TEST(ProgramFolder, AKilledRunDoesNotStopTheNextStartAndACopyRunsBeside) {
    vtest::TestContext killed;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::ProgramFolder folder(killed.path(), vb::Io::disk());
        _exit(folder.take().isEmpty() ? 0 : 1);  // no clean-up runs: the lock file stays
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList left = QDir(killed.path()).entryList({"VelmsLt-*.lock"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(killed.context().folder.take(), "");

    // A copy of the folder made while the first run holds it, its lock file and all.
    vtest::TestContext copy;
    ASSERT_TRUE(QFile::copy(killed.file(left[0]), copy.file(left[0])));
    EXPECT_EQ(copy.context().folder.take(), "");
    EXPECT_TRUE(killed.context().folder.held());
    EXPECT_TRUE(copy.context().folder.held());
}

// A folder where no lock can be made is told, with the cause.
TEST(ProgramFolder, AFolderThatCannotBeTakenIsTold) {
    vtest::TestContext tc;
    core::ProgramFolder missing(tc.root() + "/gone", vb::Io::disk());
    EXPECT_EQ(missing.take(), "VelmsLt のフォルダを使えません：" + tc.root() + "/gone\n" + vb::osCauseText(ENOENT));
    EXPECT_FALSE(missing.held());
}

}  // namespace
