// One whole user session from the start of the program to its end, for the virtual-display pictures:
// a view added, three themes added through the add-theme dialog, one restyled from the theme sheet,
// a selection by rectangle, the attribute table, a condition search and the statistics, the project
// saved and opened again, and the program ended from the file menu. Each step leaves a picture and
// checks what the user would see.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>

#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "attributes/ui/subf8.h"
#include "platform/dbf/ogr.h"
#include "platform/ui/commandbuttons.h"
#include "session_fixture.h"
#include "themes/themetable.h"
#include "themes/ui/treeimages.h"

namespace {

class WholeSession : public sessiontest::SessionTest {
protected:
    // The countries with a numeric field the statistics can sum: NUM, the number in their id.
    void makeNumericCountries() {
        ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", "-dialect", "SQLite", "-sql",
                             "SELECT *, CAST(id AS integer) AS NUM FROM countries", folder + QStringLiteral("/世界.shp"),
                             QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp")});
    }
    void pick(const QString& theme) {
        pickNode(theme);
        ASSERT_EQ(main->SheetSlot, themes::findTheme(m1(), main->ActiveView(), theme));
    }
    static void clickItem(QListWidget& list, const QString& text) {
        const auto found = list.findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list.scrollToItem(found.first());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.first()).center());
    }
    // GDAL's hit count of a where clause on the countries.
    int ogrCount(const QString& where) {
        const QString text = QString::fromUtf8(
            ogr::run("ogrinfo", {"-ro", "-so", "-where", where, folder + QStringLiteral("/世界.shp"), QStringLiteral("世界")}));
        const qsizetype at = text.indexOf(QStringLiteral("Feature Count: "));
        return at < 0 ? -1 : text.mid(at + 15).section(u'\n', 0, 0).toInt();
    }
    // Clicks the corners of a polygon on the map and ends it with a double-click on the last.
    void digitise(MAPF& w, const std::vector<QPoint>& corners) {
        std::vector<sessiontest::MouseStep> steps;
        for (const QPoint& p : corners) {
            steps.push_back({sessiontest::MouseStep::Move, p});
            steps.push_back({sessiontest::MouseStep::Press, p});
            steps.push_back({sessiontest::MouseStep::Release, p});
        }
        steps.push_back({sessiontest::MouseStep::DoubleClick, corners.back()});
        steps.push_back({sessiontest::MouseStep::Release, corners.back()});
        sessiontest::playMouse(&w, steps);
    }
    // The theme menu's end of editing, answered Yes: the working copy saved over the theme's files.
    void endEdit() {
        dialogs().answerMsgBox(ui::vbYes);
        main->MnuTheme1[0]->trigger();
    }
    int selectedCount(int16_t v) {
        const ThemeRecord& t = m1().ThemeTable(m1().CurTheme(v) - 1, v);
        return static_cast<int>(t.SelFlags.count(u'1'));
    }
};

TEST_F(WholeSession, SessionScenario) {
    VTEST_SCENARIO_ONLY();
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    makeThemes();
    makeNumericCountries();
    m1().IniFolder = folder;
    m1().IniDrive = ui::DriveListBox::driveOf(folder);
    main->resize(1400, 900);
    settle();
    vtest::scenarioShot(*main, "01-started");

    // A view, and the themes through the add-theme dialog.
    MAPF& w = addView();
    w.resize(900, 620);
    settle();
    vtest::scenarioShot(*main, "02-view-added");
    addThemesThroughDialog({"世界", "道路", "駅"}, "03-add-theme-dialog");
    EXPECT_EQ(m1().ThemeCount(1), 3);
    main->ThemeTool_Click(4);  // every theme shown
    w.Map1->setExtent(gis::Rectangle(-180, -90, 180, 90));
    settle();
    EXPECT_EQ(layerNames(1).size(), 3);
    vtest::scenarioShot(*main, "04-themes-added");

    // The countries in another colour, from the theme sheet's colour box.
    pick(QStringLiteral("世界"));
    dialogs().answerColor(QColor(230, 200, 120));
    main->PanelColor_Pick(1);
    settle();
    EXPECT_EQ(m1().ThemeTable(main->SheetSlot, 1).SymColor, vbColorOf(QColor(230, 200, 120)));
    vtest::scenarioShot(*main, "05-countries-styled");

    // Countries of Europe and Africa selected with the rectangle tool.
    main->MapTool_Click(0);
    vtest::dragOnMap(w, px(w, 0.45, 0.15), px(w, 0.62, 0.55));
    settle();
    const int selected = selectedCount(1);
    EXPECT_GT(selected, 5);
    vtest::scenarioShot(*main, "06-selected-by-rectangle");

    // The attribute table of the countries.
    const int16_t attrBefore = m1().AttrCount;
    main->ThemeTool_Click(5);
    ASSERT_EQ(m1().AttrCount, attrBefore + 1);
    SUBF3* table = m1().AttrWindows(attrBefore);
    ASSERT_NE(table, nullptr);
    table->setGeometry(520, 0, 640, 440);
    settle();
    vtest::scenarioShot(*main, "07-attribute-table");

    // A condition search from the table: the countries numbered over 700.
    (*table->Tool1)(3).click();
    SUBF7* search = main->CondSearch;
    ASSERT_NE(search, nullptr);
    clickItem(*search->List1, QStringLiteral("NUM"));
    search->San[2]->click();  // ">"
    search->Text1->insert(QStringLiteral(" 700"));
    search->Command3[0]->click();
    search->resize(search->width(), search->height() + 40);
    settle();
    EXPECT_EQ(selectedCount(1), ogrCount(QStringLiteral("NUM > 700")));
    vtest::scenarioShot(*search, "08-condition-search");
    vtest::scenarioShot(*main, "09-searched-on-the-map");
    search->Command4->click();
    settle();

    // The statistics of NUM over the table.
    (*table->Tool1)(4).click();
    SUBF8* stats = table->findChildren<SUBF8*>().isEmpty() ? nullptr : table->findChildren<SUBF8*>().last();
    ASSERT_NE(stats, nullptr);
    stats->Combo1->setCurrentText(QStringLiteral("NUM"));
    stats->Command1->click();
    settle();
    EXPECT_FALSE(stats->Label2[4]->text().isEmpty());
    vtest::scenarioShot(*stats, "10-statistics");
    stats->close();
    table->close();
    settle();

    // The project saved, a new one started, and the saved one opened again.
    // A polygon digitised into the countries: the edit toolbar, its polygon button, four clicks
    // and a double-click on the map; then the edit ended from the theme menu and saved back.
    pick(QStringLiteral("世界"));
    main->ThemeTool_Click(6);
    ASSERT_EQ((*main->CMBTN3)(0).Tag(), "3");
    QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
    ThemeRecord& world0 = m1().ThemeTable(main->SheetSlot, 1);
    EXPECT_EQ(world0.EditState, 1);
    settle();
    vtest::scenarioShot(*main, "11-edit-started");
    digitise(w, {px(w, 0.30, 0.80), px(w, 0.45, 0.78), px(w, 0.42, 0.92), px(w, 0.28, 0.90)});
    settle();
    vtest::scenarioShot(*main, "12-polygon-digitised");
    endEdit();
    settle();
    EXPECT_EQ(world0.EditState, 0);
    EXPECT_EQ(world0.FilePath, folder + QStringLiteral("/世界.shp"));
    const sessiontest::ShapefileCheck saved = sessiontest::checkShapefile(world0.FilePath);
    EXPECT_TRUE(saved.ok) << saved.report.toStdString();
    EXPECT_TRUE(saved.report.contains(QStringLiteral("178 shapes"))) << saved.report.toStdString();
    vtest::scenarioShot(*main, "13-edit-ended");

    const QString flags = m1().ThemeTable(m1().CurTheme(1) - 1, 1).SelFlags;
    const QString project = folder + QStringLiteral("/世界旅行.VPJ");
    dialogs().answerFile(project);
    main->Mnu_File(3);
    settle();
    ASSERT_TRUE(QFile::exists(project));
    vtest::scenarioShot(*main, "14-project-saved");
    main->Mnu_File(0);
    settle();
    EXPECT_EQ(m1().ViewCount, 0);
    vtest::scenarioShot(*main, "15-new-project");
    dialogs().answerFile(project);
    main->Mnu_File(1);
    settle();
    ASSERT_EQ(m1().ViewCount, 1);
    EXPECT_EQ(m1().ThemeCount(1), 3);
    const int16_t world = themes::findTheme(m1(), 1, QStringLiteral("世界"));
    ASSERT_GE(world, 0);
    EXPECT_EQ(m1().ThemeTable(world, 1).SelFlags, flags);
    EXPECT_EQ(m1().ThemeTable(world, 1).SymColor, vbColorOf(QColor(230, 200, 120)));
    window(1).resize(900, 620);
    settle();
    vtest::scenarioShot(*main, "16-project-reopened");

    // The end, from the file menu: the settings written as the program ends.
    QFile::remove(tc.file(QStringLiteral("DEZADI.INI")));
    main->MnuF1[99]->trigger();
    settle();
    EXPECT_TRUE(QFile::exists(tc.file(QStringLiteral("DEZADI.INI"))));
    main.reset();
    // The end asked the application to quit; a loop run once takes the request, so later event loops
    // (track calls of other tests) run again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

}  // namespace
