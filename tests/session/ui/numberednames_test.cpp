// A theme's files are found from its paths, never from its name: a theme numbered beside another
// of the same name (a new theme "roads" made "roads2", a second roads.shp added as "roads2") lists
// the fields of its own table, keeps its unique name when its edit ends, and goes into the project
// and back under that name and its own file. A theme's vertex buffer holds only its own features: a
// new theme's drawn lines survive a selection made on another theme meanwhile. GDAL reads every
// file written.
#include <QComboBox>
#include <QMdiArea>

#include "editing/ui/subf12.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "project/vpj.h"
#include "session_fixture.h"
#include "shpwrite/ogrcheck.h"
#include "support/modal.h"
#include "themes/themetable.h"
#include "themes/ui/treeimages.h"

namespace {

using mapviewtest::mapXY;
using mapviewtest::trackClicksOnMap;

class ThemeFiles : public sessiontest::SessionTest {
protected:
    // View01 on (0, 0)-(1000, 800) with a polygon theme "parcels" of one square and a line theme
    // "roads", both shown; a second folder for files of the same names.
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
        shapefile(QStringLiteral("parcels"), {"POLYGON ((600 300,800 300,800 500,600 500,600 300))"}, folder);
        shapefile(QStringLiteral("roads"), {"LINESTRING (100 100,300 200)"}, folder);
        other = tc.root() + QStringLiteral("/別の道路");
        QDir().mkpath(other);
        m1().IniFolder = folder;
        m1().IniDrive = ui::DriveListBox::driveOf(folder);
        w = &addView();
        addThemesThroughDialog({"parcels", "roads"});
        main->ThemeTool_Click(4);  // every theme shown
        w->Map1->setExtent(gis::Rectangle(0, 0, 1000, 800));
        settle();
        dialogs().clear();
    }

    // The menu "新規テーマ", the kind dialog's line box, the file dialog answered with `shp`.
    void newLineTheme(const QString& shp) {
        vtest::ModalAnswer<SUBF12> kind([](SUBF12& d) {
            QTest::mouseClick(d.Check1[1], Qt::LeftButton);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        dialogs().answerFile(shp);
        main->MnuView1.at(1)->trigger();
        ASSERT_EQ(kind.count, 1);
        settle();
    }
    // Adds files of another folder through the add-theme dialog.
    void addFrom(const QString& dir, const QStringList& names) {
        const QString keep = folder;
        folder = dir;
        addThemesThroughDialog(names);
        folder = keep;
    }
    void pickNode(const QString& theme) {
        ASSERT_EQ(main->ActiveView(), 1);
        SessionTest::pickNode(theme);
        settle();
        ASSERT_EQ(m1().CurTheme(1), themes::findTheme(m1(), 1, theme) + 1);
    }
    // The square of "parcels" (the current theme) selected with the rectangle tool of the map
    // toolbar, dragged around it on the map of `map`.
    void selectParcel(MAPF& map) {
        main->MapTool_Click(0);  // a button left pressed is raised by the first click
        if (m1().MapToolMode(map.ViewNo) != 140) main->MapTool_Click(0);
        vtest::dragOnMap(map, vtest::pixelOf(map, 550, 550), vtest::pixelOf(map, 850, 250));
        settle();
    }
    // Shape editing on from the theme toolbar (unless it is on), then the line button.
    void lineInput() {
        if ((*main->CMBTN1)(6).Tag() != QStringLiteral("ON")) QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        ASSERT_EQ((*main->CMBTN3)(0).Tag(), "2");
        QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
        settle();
        ASSERT_EQ(m1().MapEditMode(1), 2);
    }
    // "編集終了" from the theme menu; a theme of its own file asks first, answered Yes.
    void endEdit(bool asks) {
        main->View_No(main->ActiveViewName());
        ASSERT_TRUE(main->MnuTheme1.at(0)->isEnabled());
        if (asks) dialogs().answerMsgBox(ui::vbYes);
        main->MnuTheme1.at(0)->trigger();
        settle();
        EXPECT_EQ(current().EditState, 0);
    }
    ThemeRecord& current() { return m1().ThemeTable(m1().CurTheme(1) - 1, 1); }
    QStringList themeNames() {
        QStringList names;
        for (int s = 0; s < m1().ThemeCount(1); ++s) names << m1().ThemeTable(s, 1).ThemeName;
        return names;
    }
    QStringList treeNames() const {
        QStringList names;
        const QTreeWidgetItem* root = main->TreeView1->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) names << root->child(i)->text(0);
        return names;
    }
    static QStringList items(const QComboBox& box) {
        QStringList t;
        for (int i = 0; i < box.count(); ++i) t << box.itemText(i);
        return t;
    }
    // The fields GDAL reads in a table, and those of them that are numbers.
    static QStringList ogrFields(const QString& dbf, bool numbersOnly = false) {
        const shpwtest::Run r = shpwtest::run("ogrinfo", {"-so", "-al", dbf});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QStringList names;
        static const QRegularExpression field(QStringLiteral("^(\\S+): (\\w+) \\("));
        for (const QString& line : r.out.split(u'\n'))
            if (const auto m = field.match(line); m.hasMatch())
                if (!numbersOnly || m.captured(2).startsWith(QStringLiteral("Integer")) || m.captured(2) == "Real")
                    names << m.captured(1);
        return names;
    }
    // The file of the map layer of that name (the first, as the map finds it).
    QString layerFile(const QString& name) {
        const int i = w->Map1->Layers().indexOf(name);
        if (i < 0) return {};
        auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(i));
        return layer ? QFileInfo(layer->File()).canonicalFilePath() : QString();
    }
    static QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }
    // GDAL reads exactly the lines clicked on the map, in order, from the shapefile.
    void expectLines(const QString& shp, const std::vector<std::vector<QPoint>>& drawn) {
        const QStringList g = shpwtest::geometries(shpwtest::readsClean(shp, static_cast<int>(drawn.size())));
        ASSERT_EQ(g.size(), static_cast<qsizetype>(drawn.size())) << g.join(u'\n').toStdString();
        for (size_t i = 0; i < drawn.size(); ++i) {
            const std::vector<double> want = mapXY(*w, drawn[i]), got = shpwtest::numbers(g[qsizetype(i)]);
            ASSERT_EQ(got.size(), want.size()) << g[qsizetype(i)].toStdString();
            for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-6);
        }
    }

    MAPF* w = nullptr;
    QString other;
};

// A new theme whose file takes a name the view has is named "roads2"; its table is still the one
// beside its file (other/roads.dbf), not one named after its name.
TEST_F(ThemeFiles, ANumberedNewThemeListsTheFieldsOfItsOwnTable) {
    newLineTheme(other + QStringLiteral("/roads.shp"));
    ASSERT_EQ(current().ThemeName, "roads2");
    lineInput();
    trackClicksOnMap(*w, {{60, 60}, {200, 150}, {330, 80}});
    trackClicksOnMap(*w, {{80, 300}, {350, 320}});
    // Under edit the sheet lists the working copy's fields.
    pickNode(QStringLiteral("roads2"));
    EXPECT_EQ(items(*main->Combo1), (QStringList{"ID"}));
    endEdit(false);
    const QString shp = other + QStringLiteral("/roads.shp");
    shpwtest::readsClean(shp, 2);
    const QStringList own = ogrFields(other + QStringLiteral("/roads.dbf"));
    ASSERT_FALSE(own.isEmpty());

    EXPECT_EQ(themeNames(), (QStringList{"roads2", "roads", "parcels"}));
    // The theme it was numbered beside lists its own, and so does the new one.
    pickNode(QStringLiteral("roads"));
    EXPECT_EQ(items(*main->Combo1), ogrFields(folder + QStringLiteral("/roads.dbf")));
    pickNode(QStringLiteral("roads2"));
    ASSERT_EQ(main->LAYTX->text(), "roads2");
    EXPECT_EQ(items(*main->Combo1), own) << "the label field list";
    main->ThemeTool_Click(7);
    ASSERT_TRUE(main->ClassPic->isVisible());
    EXPECT_EQ(items(*main->Combo3), ogrFields(other + QStringLiteral("/roads.dbf"), true)) << "the gradation fields";
}

// A second roads.shp added is "roads2"; its edit ends under that name, its layer is its own file,
// hiding it leaves the first "roads" on the map, and the project keeps both apart.
TEST_F(ThemeFiles, ASecondFileOfTheSameNameKeepsItsNumberThroughTheEditAndTheProject) {
    ASSERT_TRUE(vtest::ogrShapefile(other + QStringLiteral("/roads.shp"),
                                    "WKT,KIND\n\"LINESTRING (500 500,700 600)\",2\n\"LINESTRING (500 100,900 150)\",3\n",
                                    {"-oo", "AUTODETECT_TYPE=YES"}));
    addFrom(other, {"roads"});
    main->ThemeTool_Click(4);
    settle();
    ASSERT_EQ(themeNames(), (QStringList{"roads2", "roads", "parcels"}));
    pickNode(QStringLiteral("roads2"));
    lineInput();
    trackClicksOnMap(*w, {{60, 60}, {200, 150}});
    endEdit(true);

    const QString second = other + QStringLiteral("/roads.shp");
    shpwtest::readsClean(second, 3);
    shpwtest::readsClean(folder + QStringLiteral("/roads.shp"), 1);
    EXPECT_EQ(themeNames(), (QStringList{"roads2", "roads", "parcels"}));
    EXPECT_EQ(treeNames(), themeNames());
    EXPECT_EQ(current().ThemeName, "roads2");
    EXPECT_EQ(canonical(current().FilePath), canonical(second));
    EXPECT_EQ(layerFile(QStringLiteral("roads2")), canonical(second));
    EXPECT_EQ(layerFile(QStringLiteral("roads")), canonical(folder + QStringLiteral("/roads.shp")));
    EXPECT_EQ(items(*main->Combo1), ogrFields(other + QStringLiteral("/roads.dbf")));

    // Hidden from the tree's menu: its own layer goes, the first roads stays.
    main->ThemePop_Shown(1);
    settle();
    EXPECT_EQ(current().Shown, 0);
    EXPECT_EQ(layerFile(QStringLiteral("roads2")), QString());
    EXPECT_EQ(layerFile(QStringLiteral("roads")), canonical(folder + QStringLiteral("/roads.shp")));

    // Saved and opened again: the same names, each with its own file and table.
    const QString project = tc.root() + QStringLiteral("/道路.VPJ");
    dialogs().answerFile(project);
    main->Mnu_File(3);
    const project::ReadResult r = project::read(ctx().io, project);
    ASSERT_TRUE(r.complete()) << r.reason.toStdString();
    ASSERT_EQ(r.project.views.size(), 1u);
    QStringList saved;
    for (const ThemeRecord& t : r.project.views[0].themes) saved << t.ThemeName + u'=' + canonical(t.FilePath);
    EXPECT_EQ(saved, (QStringList{"roads2=" + canonical(second), "roads=" + canonical(folder + "/roads.shp"),
                                  "parcels=" + canonical(folder + "/parcels.shp")}));
    main->ProjTool_Click(0);  // new project
    settle();
    dialogs().answerFile(project);
    main->Mnu_File(1);
    settle();
    ASSERT_EQ(m1().ViewCount, 1);
    w = &window(1);
    EXPECT_EQ(themeNames(), (QStringList{"roads2", "roads", "parcels"}));
    pickNode(QStringLiteral("roads2"));
    EXPECT_EQ(items(*main->Combo1), ogrFields(other + QStringLiteral("/roads.dbf")));
}

// New line theme, lines drawn; a polygon of another theme selected; the new theme picked again and
// its line input started: its lines are loaded back from its working copy, never the selection.
TEST_F(ThemeFiles, ANewThemesLinesSurviveASelectionOnAnotherTheme) {
    const std::vector<QPoint> a{{60, 60}, {200, 150}, {330, 80}}, b{{80, 300}, {350, 320}}, c{{400, 100}, {450, 300}};
    for (bool drawnFirst : {true, false}) {
        SCOPED_TRACE(drawnFirst ? "lines drawn before the selection" : "nothing drawn before the selection");
        const QString name = drawnFirst ? QStringLiteral("trails") : QStringLiteral("paths");
        const QString shp = other + u'/' + name + QStringLiteral(".shp");
        newLineTheme(shp);
        ASSERT_EQ(current().ThemeName, name);
        lineInput();
        if (drawnFirst) {
            trackClicksOnMap(*w, a);
            trackClicksOnMap(*w, b);
        }

        pickNode(QStringLiteral("parcels"));
        selectParcel(*w);
        ASSERT_EQ(current().SelFlags, "1");
        ASSERT_GT(m1().VertexCount, 0);

        pickNode(name);
        lineInput();
        const QString work = tc.file(QStringLiteral("SPTEMP/") + name + QStringLiteral(".shp"));
        if (drawnFirst) expectLines(work, {a, b});
        trackClicksOnMap(*w, c);
        endEdit(false);
        if (drawnFirst) expectLines(shp, {a, b, c});
        else expectLines(shp, {c});
    }
}

// The vertex buffer is one for all views: a selection made in another view while a new theme waits
// for its first line must not become part of it.
TEST_F(ThemeFiles, ASelectionInAnotherViewStaysOutOfANewThemesFirstLine) {
    newLineTheme(other + QStringLiteral("/trails.shp"));
    lineInput();
    MAPF& second = addView();
    addThemesThroughDialog({"parcels"});
    main->ThemeTool_Click(4);
    second.Map1->setExtent(gis::Rectangle(0, 0, 1000, 800));
    settle();
    selectParcel(second);
    ASSERT_EQ(m1().ThemeTable(0, 2).SelFlags, "1");
    ASSERT_GT(m1().VertexCount, 0);

    main->MdiArea->setActiveSubWindow(w);
    settle();
    ASSERT_EQ(main->ActiveView(), 1);
    const std::vector<QPoint> line{{60, 60}, {200, 150}, {330, 80}};
    trackClicksOnMap(*w, line);
    expectLines(tc.file(QStringLiteral("SPTEMP/trails.shp")), {line});
}

}  // namespace
