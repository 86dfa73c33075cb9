// The left panel keeps step with the active view: every way of changing it (a tab, a map window
// activated by mouse or keyboard, a view closed or added, a project opened or started) leaves the
// tree listing that view's themes and the view sheet naming it; whatever makes another theme
// current leaves the theme sheet on it; and an edit on a sheet lands in the view or theme it shows
// and nowhere else, in the tables and in the saved project.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QSignalBlocker>
#include <QTabBar>

#include "platform/ui/flexgrid.h"
#include "platform/vb/text.h"
#include "project/vpj.h"
#include "session_fixture.h"
#include "themes/themetable.h"
#include "themes/ui/treeimages.h"

namespace {

class ActiveView : public sessiontest::SessionTest {
protected:
    // View01 with the three themes, View02 with the countries alone; View02 is active.
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
        makeThemes();
        m1().IniFolder = folder;
        m1().IniDrive = ui::DriveListBox::driveOf(folder);
        addView();
        addThemesThroughDialog({"countries", "道路", "駅"});
        addView();
        addThemesThroughDialog({"countries"});
        dialogs().clear();
        ASSERT_EQ(main->ActiveView(), 2);
    }

    QStringList themesOf(int16_t v) {
        QStringList names;
        for (int s = 0; s < m1().ThemeCount(v); ++s) names << m1().ThemeTable(s, v).ThemeName;
        return names;
    }
    // The panel shows view v: the selected tab, the view sheet's name and count, the tree's themes.
    ::testing::AssertionResult panelShows(int16_t v) {
        QStringList wrong;
        if (main->ActiveView() != v) wrong << QStringLiteral("active view %1").arg(main->ActiveView());
        const QString caption = window(v).Caption();
        if (main->VWTXT->text() != caption) wrong << QStringLiteral("sheet name %1").arg(main->VWTXT->text());
        if (main->Label5[2]->text() != vb::Str(m1().ThemeCount(v)))
            wrong << QStringLiteral("sheet count %1").arg(main->Label5[2]->text());
        if (nodeTexts() != themesOf(v)) wrong << QStringLiteral("tree %1").arg(nodeTexts().join(u','));
        if (main->MdiArea->activeSubWindow() != &window(v)) wrong << QStringLiteral("another map window active");
        if (wrong.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "view " << v << ": " << wrong.join(QStringLiteral("; ")).toStdString();
    }
    // A left click on the map of a view's window, as the user brings a view to the front.
    void clickMap(int16_t v) {
        MAPF& w = window(v);
        QTest::mouseClick(w.Map1, Qt::LeftButton, {}, px(w, 0.5, 0.5));
        settle();
        // Offscreen, a click in a child window does not always reach the work area's activation.
        if (main->MdiArea->activeSubWindow() != &w) main->MdiArea->setActiveSubWindow(&w);
        settle();
    }
    void typeSize(const QString& size) {
        main->Text1->clear();
        QTest::keyClicks(main->Text1, size);
    }
    // Saves the project through the save dialog and reads the file back.
    project::Project saveAndRead() {
        const QString path = tc.root() + QStringLiteral("/saved.VPJ");
        QFile::remove(path);
        dialogs().answerFile(path);
        main->Mnu_File(3);
        const project::ReadResult r = project::read(ctx().io, path);
        EXPECT_TRUE(r.complete()) << r.reason.toStdString();
        return r.project;
    }
};

TEST_F(ActiveView, EveryWayOfChangingTheViewRebuildsThePanel) {
    ASSERT_TRUE(panelShows(2));

    // A click on the first view's tab.
    QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(0).center());
    settle();
    EXPECT_TRUE(panelShows(1)) << "tab click";

    // The second view's map window brought to the front by a click on its map.
    clickMap(2);
    EXPECT_TRUE(panelShows(2)) << "click on a map window";

    // The keyboard's next-window command of the work area.
    main->MdiArea->activatePreviousSubWindow();
    settle();
    EXPECT_TRUE(panelShows(1)) << "keyboard";

    // A third view added: an empty tree and its own name on the sheet.
    MAPF& third = addView();
    settle();
    EXPECT_TRUE(panelShows(3)) << "view added";
    EXPECT_EQ(main->VWTXT->text(), "View03");
    EXPECT_EQ(main->Label5[2]->text(), " 0");

    // The active view closed: the work area brings another view forward, and the panel follows.
    closeView(3);
    settle();
    const int16_t left = main->ActiveView();
    ASSERT_TRUE(left == 1 || left == 2);
    EXPECT_TRUE(panelShows(left)) << "view closed";
    (void)third;

    // A project saved, the program started afresh, the project opened: its last view is active.
    main->SSTab1->setCurrentIndex(0);
    settle();
    ASSERT_TRUE(panelShows(1));
    const QString path = tc.root() + QStringLiteral("/two.VPJ");
    dialogs().answerFile(path);
    main->Mnu_File(3);
    main->ProjTool_Click(0);  // new project
    settle();
    EXPECT_TRUE(main->SSTab1->isHidden());
    addView();
    settle();
    EXPECT_TRUE(panelShows(1)) << "view of a new project";
    EXPECT_TRUE(nodeTexts().isEmpty());
    dialogs().answerFile(path);
    main->Mnu_File(1);
    settle();
    ASSERT_EQ(m1().ViewCount, 2);
    EXPECT_TRUE(panelShows(2)) << "project opened";
    EXPECT_FALSE(main->ViewP->isHidden());
}

// Picking a node of a tree that still listed the other view made a theme of the new view current
// by the old node's number, and a size typed then changed a theme of the view not shown.
TEST_F(ActiveView, ASizeTypedAfterAClickOnAMapWindowLandsInThatView) {
    clickMap(1);
    ASSERT_TRUE(panelShows(1));
    pickNode(QStringLiteral("駅"));
    ASSERT_FALSE(main->ThemeP->isHidden());
    ASSERT_EQ(main->LAYTX->text(), "駅");
    typeSize(QStringLiteral("17"));
    const int16_t slot = themes::findTheme(m1(), 1, QStringLiteral("駅"));
    EXPECT_EQ(m1().ThemeTable(slot, 1).SymSize, 17);
    EXPECT_EQ(m1().ThemeTable(0, 2).SymSize, m1().ThemeTable(themes::findTheme(m1(), 1, "countries"), 1).SymSize);

    const project::Project p = saveAndRead();
    ASSERT_EQ(p.views.size(), 2u);
    QStringList sized;
    for (size_t v = 0; v < p.views.size(); ++v)
        for (const ThemeRecord& t : p.views[v].themes)
            if (t.SymSize == 17) sized << QStringLiteral("%1/%2").arg(p.views[v].record.ViewName, t.ThemeName);
    EXPECT_EQ(sized, QStringList{"View01/駅"});
}

// The new view's sheet still named the old view: a background pick then wrote the old view's name
// and the new colour into the new view's record.
TEST_F(ActiveView, ABackgroundPickedAfterAddingAViewIsTheNewViewsOwn) {
    const ViewRecord before = m1().ViewTable(2);
    addView();
    settle();
    dialogs().answerColor(QColor(0, 0, 255));
    main->VCOL[0]->click();
    EXPECT_EQ(window(3).Map1->BackColor(), 0xFF0000u);

    const project::Project p = saveAndRead();
    ASSERT_EQ(p.views.size(), 3u);
    EXPECT_EQ(p.views[2].record.ViewName, "View03");
    EXPECT_EQ(p.views[2].record.BackColor, 0xFF0000);
    EXPECT_EQ(p.views[1].record.ViewName, before.ViewName);
    EXPECT_EQ(p.views[1].record.BackColor, before.BackColor);
    EXPECT_EQ(p.views[1].record.CoordSys, before.CoordSys);
}

// The sheets write only what they show: a sheet left from another view writes nothing.
TEST_F(ActiveView, ASheetFilledForAnotherViewWritesNothing) {
    main->SSTab1->setCurrentIndex(0);
    settle();
    pickNode(QStringLiteral("道路"));
    const int16_t roads = themes::findTheme(m1(), 1, QStringLiteral("道路"));
    const int16_t size = m1().ThemeTable(roads, 1).SymSize;
    // The selected tab changes behind the panel's back (no handler of the strip runs).
    {
        const QSignalBlocker quiet(main->SSTab1);
        main->SSTab1->setCurrentIndex(1);
    }
    typeSize(QStringLiteral("23"));
    dialogs().answerColor(QColor(0, 255, 0));
    main->VCOL[0]->click();
    EXPECT_EQ(m1().ThemeTable(roads, 1).SymSize, size);
    for (int s = 0; s < m1().ThemeCount(2); ++s) EXPECT_NE(m1().ThemeTable(s, 2).SymSize, 23);
    EXPECT_NE(m1().ViewTable(2).ViewName, "View01");
    EXPECT_NE(window(2).Map1->BackColor(), 0x00FF00u);
}

// Whatever makes another theme current leaves the theme sheet on it: a theme dragged to another
// place (current where it now stands), a theme added from the dialog.
TEST_F(ActiveView, TheThemeSheetFollowsTheCurrentTheme) {
    main->SSTab1->setCurrentIndex(0);
    settle();
    ASSERT_EQ(themesOf(1), (QStringList{"駅", "道路", "countries"}));
    pickNode(QStringLiteral("countries"));
    ASSERT_EQ(main->LAYTX->text(), "countries");
    // countries (node 4) dragged onto 駅 (node 2).
    QTreeWidgetItem* target = themes::ui::nodeAt(*main->TreeView1, 2);
    main->Tree_DragStart(Qt::LeftButton);
    main->Tree_DragTrack(main->TreeView1->visualItemRect(target).center());
    main->Tree_DropMove();
    ASSERT_EQ(themesOf(1), (QStringList{"countries", "駅", "道路"}));
    ASSERT_EQ(m1().CurTheme(1), 1);
    EXPECT_FALSE(main->ThemeP->isHidden());
    EXPECT_EQ(main->LAYTX->text(), "countries");
    typeSize(QStringLiteral("9"));
    EXPECT_EQ(m1().ThemeTable(0, 1).SymSize, 9);
    EXPECT_NE(m1().ThemeTable(2, 1).SymSize, 9);

    // A theme added while the theme sheet is up: the list shifts down one slot.
    pickNode(QStringLiteral("駅"));
    addThemesThroughDialog({"道路"});
    const ThemeRecord& current = m1().ThemeTable(m1().CurTheme(1) - 1, 1);
    if (main->ThemeP->isHidden()) {
        EXPECT_EQ(main->VWTXT->text(), "View01");
    } else {
        EXPECT_EQ(main->LAYTX->text(), current.ThemeName);
        typeSize(QStringLiteral("31"));
        EXPECT_EQ(current.SymSize, 31);
    }
    for (int s = 0; s < m1().ThemeCount(1); ++s)
        if (&m1().ThemeTable(s, 1) != &current) {
            EXPECT_NE(m1().ThemeTable(s, 1).SymSize, 31);
        }
}

// The gradation panel, set up for a theme of the first view, stayed open when the second view's map
// was clicked, and its apply coloured the second view's theme with the first view's field and
// breaks, which the saved project then carried. The panel acts on the theme it was opened for and
// closes when another view or another theme becomes current.
TEST_F(ActiveView, TheGradationPanelActsOnlyOnTheThemeItWasOpenedFor) {
    QByteArray csv = "WKT,NAME,HEIGHT\n";
    for (int i = 0; i < 3; ++i)
        csv += QStringLiteral("\"POLYGON((%1 0,%2 0,%2 10,%1 10,%1 0))\",N%3,%4.5\n")
                   .arg(20 * i).arg(20 * i + 10).arg(i).arg(i * 10).toUtf8();
    ASSERT_TRUE(vtest::ogrShapefile(folder + QStringLiteral("/heights.shp"), csv, {"-oo", "AUTODETECT_TYPE=YES"}));
    clickMap(1);
    addThemesThroughDialog({"heights"});
    clickMap(2);
    addThemesThroughDialog({"heights"});
    pickNode(QStringLiteral("heights"));  // the second view's current theme
    const auto graded = [&](int16_t v) { return m1().ThemeTable(themes::findTheme(m1(), v, "heights"), v).GradOn; };

    // The first view's theme picked, its gradation box ticked, the classes expanded.
    clickMap(1);
    pickNode(QStringLiteral("heights"));
    main->Check1[0]->click();
    ASSERT_TRUE(main->ClassPic->isVisible());
    main->Text3->setText(QStringLiteral("3"));
    main->Command3->click();
    ASSERT_EQ(main->Grid1->Rows(), 4);

    // The second view's map clicked: the panel goes, and nothing reaches that view's theme.
    clickMap(2);
    ASSERT_TRUE(panelShows(2));
    EXPECT_FALSE(main->ClassPic->isVisible());
    if (main->ClassPic->isVisible()) main->Command4->click();
    EXPECT_EQ(graded(2), 0);

    // Another theme of the same view made current: the panel goes too.
    clickMap(1);
    pickNode(QStringLiteral("heights"));
    main->Check1[0]->click();
    ASSERT_TRUE(main->ClassPic->isVisible());
    pickNode(QStringLiteral("道路"));
    EXPECT_FALSE(main->ClassPic->isVisible());

    // Opened again on its own theme, the panel applies to it alone.
    pickNode(QStringLiteral("heights"));
    main->Check1[0]->click();
    main->Text3->setText(QStringLiteral("3"));
    main->Command3->click();
    main->Command4->click();
    EXPECT_EQ(graded(1), 1);
    EXPECT_EQ(graded(2), 0);

    const project::Project p = saveAndRead();
    ASSERT_EQ(p.views.size(), 2u);
    QStringList withGradation;
    for (const project::View& view : p.views)
        for (const ThemeRecord& t : view.themes)
            if (t.GradOn != 0) withGradation << QStringLiteral("%1/%2/%3").arg(view.record.ViewName, t.ThemeName, t.GradField);
    EXPECT_EQ(withGradation, QStringList{"View01/heights/HEIGHT"});
}

// The pictures of two views tiled side by side, and the panel following a click on the other.
TEST_F(ActiveView, ActiveViewScenario) {
    VTEST_SCENARIO_ONLY();
    for (int tab : {0, 1}) {
        main->SSTab1->setCurrentIndex(tab);
        main->ThemeTool_Click(4);  // every theme shown
    }
    main->ProjTool_Click(6);  // side by side
    settle();
    vtest::scenarioShot(*main, QStringLiteral("01-two-views-tiled-view02-active"));
    clickMap(1);
    EXPECT_TRUE(panelShows(1));
    vtest::scenarioShot(*main, QStringLiteral("02-click-on-view01-panel-follows"));
    pickNode(QStringLiteral("道路"));
    vtest::scenarioShot(*main, QStringLiteral("03-theme-of-view01-picked"));
    clickMap(2);
    EXPECT_TRUE(panelShows(2));
    vtest::scenarioShot(*main, QStringLiteral("04-click-on-view02-panel-follows"));
}

}  // namespace
