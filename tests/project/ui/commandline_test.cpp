// A project named on the command line: the whole program runs on its own program folder and opens
// the project once its main window is shown.
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "core/ui/startup.h"
#include "platform/ui/commandbuttons.h"
#include "project/ui/project_fixture.h"
#include "support/scenario.h"

using projuitest::ProjectTest;

namespace {

// Puts the test program's language back as it was (the program's start makes it Japanese).
struct RestoreLanguage {
    QLocale locale;
    ~RestoreLanguage() {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) delete t;
        QLocale::setDefault(locale);
    }
};

class ProjectProgramTest : public ProjectTest {
protected:
    // A saved project of three views on theme files beside the program folder.
    QString savedProject() {
        const Files f = makeFiles(outside());
        const QString path = outside(QStringLiteral("現場調査.VPJ"));
        project::write(vb::Io::disk(), path, composed(f));
        return path;
    }

    // Runs the program with the arguments on a program folder of its own; `atOpen` runs once its
    // main window is shown with views, then the window is closed. False when it never got there.
    bool runProgramWith(vtest::TestContext& program, const QStringList& arguments,
                        const std::function<void(VELMF&)>& atOpen) {
        RestoreLanguage restore;
        bool reached = false;
        QTimer probe;
        int ticks = 0;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            VELMF* w = program.context().mainWindow;
            // The open lets events run while it makes each view: it is done once the name shows.
            if (!w || !w->isVisible() || w->ProjLabel->text().isEmpty()) {
                if (++ticks > 500) {
                    probe.stop();
                    if (w) w->close();
                    else QApplication::quit();
                }
                return;
            }
            probe.stop();
            reached = true;
            atOpen(*w);
            w->close();
        });
        probe.start();
        EXPECT_EQ(runProgram(program.context(), arguments), 0);
        return reached;
    }
};

TEST_F(ProjectProgramTest, ProjectOnTheCommandLineOpensOnceTheWindowIsShown) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const QString path = savedProject();
    vtest::TestContext program;
    QStringList tabs;
    bool shownBeforeOpen = false;
    const bool reached = runProgramWith(program, {"VelmsLt", path}, [&](VELMF& w) {
        shownBeforeOpen = w.windowState().testFlag(Qt::WindowMaximized);
        for (int i = 0; i < w.SSTab1->count(); ++i) tabs << w.SSTab1->tabText(i);
    });
    ASSERT_TRUE(reached);
    EXPECT_EQ(tabs, (QStringList{"ＵＴＭビュー", "測量座標ビュー", "十進緯度経度ビュー"}));
    EXPECT_TRUE(shownBeforeOpen);  // the maximised window keeps its place
    EXPECT_EQ(program.m1().ProjPath, path);
    EXPECT_EQ(program.m1().ProjName, "現場調査");
    EXPECT_TRUE(program.dialogs().shown().empty());
}

// Opens a saved project from the command line, then clears it and opens it again from the project
// toolbar, with a picture at each step.
TEST_F(ProjectProgramTest, ProjectScenario) {
    VTEST_SCENARIO_ONLY();
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const QString path = savedProject();
    vtest::TestContext program;
    const bool reached = runProgramWith(program, {"VelmsLt", path}, [&](VELMF& w) {
        QApplication::processEvents();
        vtest::scenarioShot(w, QStringLiteral("01-project-from-command-line"));
        (*w.ProBtn)(6).click();  // the views side by side
        QApplication::processEvents();
        vtest::scenarioShot(w, QStringLiteral("02-views-side-by-side"));
        (*w.ProBtn)(0).click();  // new
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        vtest::scenarioShot(w, QStringLiteral("03-new-project"));
        program.dialogs().answerFile(path);
        (*w.ProBtn)(1).click();  // open
        QApplication::processEvents();
        vtest::scenarioShot(w, QStringLiteral("04-project-opened"));
        EXPECT_EQ(program.m1().ViewCount, 3);
    });
    ASSERT_TRUE(reached);
}

}  // namespace
