// The themes of one view on real data, as the user builds them: the Natural Earth countries made
// into a shapefile with a Japanese name, CP932 Japanese values and a numeric field, a line and a
// point shapefile, a BMP and a TIFF placed by world files. All five are added through the add-theme
// dialog, listed in the tree, drawn, restyled from the theme sheet with the map's pixels checked
// after each change, labelled by the Japanese field and graded by the numeric one (breaks checked
// against ogrinfo's minimum and maximum, chips against the classes), and the breaks saved to a .GIN
// file and read back. ThemesScenario walks the same way for the scenario pictures.
#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

#include "grad_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/filelists.h"
#include "platform/ui/listview.h"
#include "platform/vb/text.h"
#include "support/scenario.h"
#include "support/themefiles_fixture.h"
#include "themes/ui/subf1.h"
#include "themes/themetable.h"
#include "themes/ui/treeimages.h"

namespace {

const QString Countries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp");

class RealDataThemes : public gradtest::GradTest {
protected:
    void SetUp() override {
        if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
        folder = data_.filePath(QStringLiteral("国土"));
        QDir().mkpath(folder);
        run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", "-dialect", "SQLite", "-sql",
                        "SELECT geometry, CAST(id AS REAL) * 1.5 + 0.25 AS VAL, '国' || id || '号' AS JNAME FROM countries",
                        file("世界の国.shp"), Countries});
        shapefile("道路", {"LINESTRING (-120 40,-80 35)", "LINESTRING (100 30,140 35)"}, folder);
        shapefile("駅", {"POINT (-100 50)", "POINT (30 -25)"}, folder);
        // Two images over the Southern Ocean, 4 degrees to the pixel: the BMP at 0..20 E, the TIFF at
        // 40..60 E, both from 60 S down.
        writeFile("海図.bmp", themetest::tinyBmp(5, 3));
        writeFile("海図.bmpw", "4\n0\n0\n-4\n2\n-62\n");
        writeFile("衛星.bmp", themetest::tinyBmp(5, 3));
        run("gdal_translate", {"-q", "-of", "GTiff", file("衛星.bmp"), file("衛星.tif")});
        QFile::remove(file("衛星.bmp"));
        writeFile("衛星.tfw", "4\n0\n0\n-4\n42\n-62\n");
    }

    QString file(const QString& name) const { return folder + u'/' + name; }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void run(const QString& tool, const QStringList& args) {
        QProcess p;
        p.start(tool, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static double ogrStat(const QString& shp, const char* fn) {
        QProcess p;
        p.start("ogrinfo", {"-q", "-sql", QStringLiteral("SELECT %1(VAL) FROM \"世界の国\"").arg(QLatin1String(fn)), shp});
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("%1_VAL \\(\\w+\\) = (\\S+)").arg(QLatin1String(fn))).match(out);
        EXPECT_TRUE(m.hasMatch()) << out.toStdString();
        return m.captured(1).toDouble();
    }

    // The theme toolbar's add button, the folder chosen in the dialog's folder list, the files
    // picked in its list and OK pressed. Returns the dialog's list as shown.
    QStringList addThroughDialog(const QStringList& names) {
        main->ThemeTool_Click(0);
        SUBF1* d = main->AddThemeDialog;
        EXPECT_NE(d, nullptr);
        if (!d) return {};
        d->Dir1->setPath(folder);
        QStringList listed;
        auto items = d->LView->ListItems();
        for (int i = 1; i <= items.Count(); ++i) {
            listed << items(i).Text();
            if (names.contains(items(i).Text())) items(i).setSelected(true);
        }
        d->Command1->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return listed;
    }
    // A left click on the theme's node: it becomes current and the theme sheet shows it.
    void pick(const QString& theme) {
        const int16_t slot = themes::findTheme(m1(), 1, theme);
        ASSERT_GE(slot, 0) << theme.toStdString();
        QTreeWidgetItem* item = themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(slot + 2));
        ASSERT_NE(item, nullptr);
        main->Tree_NodePick(Qt::LeftButton, main->TreeView1->visualItemRect(item).center());
        ASSERT_EQ(main->SheetSlot, slot);
    }
    void pickColor(int16_t box, const QColor& c) {
        dialogs().answerColor(c);
        main->PanelColor_Pick(box);
    }
    MAPF& map() { return window(1); }
    QImage drawn() {
        map().Map1->Refresh();
        QApplication::processEvents();
        return map().Map1->image();
    }
    QColor at(double x, double y) {
        const QImage img = drawn();
        const QPointF tw = map().Map1->FromMapPoint(gis::Point(x, y));
        return img.pixelColor(int(vb::twipsToPixelsX(tw.x())), int(vb::twipsToPixelsY(tw.y())));
    }
    static int count(const QImage& img, const QColor& c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == c) ++n;
        return n;
    }

    QString folder;
};

TEST_F(RealDataThemes, AddedDrawnRestyledLabelledAndGraded) {
    addView();
    map().resize(900, 600);
    const QStringList listed = addThroughDialog({"世界の国", "道路", "駅", "海図", "衛星"});
    // Name order in the dialog; queued in that order, so the last one is on top of the tree.
    EXPECT_EQ(listed, (QStringList{"世界の国", "海図", "衛星", "道路", "駅"}));
    EXPECT_EQ(nodeTexts(), (QStringList{"駅", "道路", "衛星", "海図", "世界の国"}));
    EXPECT_EQ(m1().ThemeCount(1), 5);
    const int16_t kinds[] = {0, 1, 4, 4, 2};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(m1().ThemeTable(s, 1).ShapeKind, kinds[s]) << s;
    EXPECT_TRUE(dialogs().messages().isEmpty());

    // Every theme shown, each in its place: the points on top, the countries at the bottom.
    main->ThemeTool_Click(4);
    QStringList names;
    for (const auto& l : map().Map1->Layers()) names << l->Name();
    EXPECT_EQ(names, (QStringList{"駅", "道路", "衛星", "海図", "世界の国"}));
    map().Map1->setExtent(gis::Rectangle(-180, -90, 180, 90));

    // Restyle from the theme sheet; the map follows each change.
    pick("世界の国");
    pickColor(1, QColor(255, 0, 0));
    EXPECT_EQ(at(-50, -10), QColor(255, 0, 0));  // inside Brazil
    const int16_t worldSlot = themes::findTheme(m1(), 1, "世界の国");
    ThemeRecord& world = m1().ThemeTable(worldSlot, 1);
    world.SymSize = 1;
    pickColor(2, QColor(0, 0, 255));
    EXPECT_GT(count(drawn(), QColor(0, 0, 255)), 200);  // the borders
    EXPECT_EQ(at(-50, -10), QColor(255, 0, 0));
    pick("駅");
    pickColor(1, QColor(255, 0, 255));
    EXPECT_EQ(at(-100, 50), QColor(255, 0, 255));
    pick("道路");
    pickColor(1, QColor(0, 255, 255));
    EXPECT_EQ(at(-100, 37.5), QColor(0, 255, 255));  // the middle of the first road
    // The images where their world files put them, over Antarctica, in the BMP's own colour.
    EXPECT_EQ(at(10, -70), QColor(40, 120, 200));
    EXPECT_EQ(at(50, -70), QColor(40, 120, 200));

    // Labels from the Japanese field, in the label colour.
    pick("世界の国");
    pickColor(5, QColor(0, 160, 0));
    ASSERT_GE(main->Combo1->findText("JNAME"), 0);
    main->Combo1->setCurrentIndex(main->Combo1->findText("JNAME"));
    const int greenBefore = count(drawn(), QColor(0, 160, 0));
    main->Check1[2]->click();
    EXPECT_EQ(world.LabelField, "JNAME");
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(map().Map1->Layers().Item("世界の国"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Records()->value(layer->Records()->fieldIndex("JNAME")).toString(), "国242号");
    EXPECT_EQ(greenBefore, 0);
    EXPECT_GT(count(drawn(), QColor(0, 160, 0)), 20);

    // Graded by VAL in five classes over the range ogrinfo gives.
    main->ThemeTool_Click(7);
    ASSERT_TRUE(main->ClassPic->isVisible());
    ASSERT_GE(main->Combo3->findText("VAL"), 0);
    main->Combo3->setCurrentIndex(main->Combo3->findText("VAL"));
    const QString shp = file("世界の国.shp");
    const double lo = ogrStat(shp, "MIN"), hi = ogrStat(shp, "MAX");
    EXPECT_EQ(lo, 6.25);
    EXPECT_EQ(hi, 1341.25);
    main->Text3->setText("5");
    main->Grad_Expand();
    const double step = std::nearbyint((hi - lo) / 4);
    const QStringList breaks = breakColumn();
    ASSERT_EQ(breaks.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(vb::Val(breaks[i]), lo + i * step) << i;
    dialogs().answerColor(QColor(255, 255, 0));
    main->RampColor_Pick(0);
    dialogs().answerColor(QColor(128, 0, 0));
    main->RampColor_Pick(1);
    const QString gin = data_.filePath("区分.GIN");
    dialogs().answerFile(gin);
    main->Gin_Write();
    main->Grad_Apply();
    EXPECT_EQ(world.GradOn, 1);
    EXPECT_EQ(world.GradField, "VAL");
    // The legend: a chip per class (one more than the breaks), each in its class's colour.
    EXPECT_TRUE(main->Picture6->isVisible());
    EXPECT_EQ(main->LView->ListItems().Count(), 6);
    for (int k = 0; k <= 5; ++k) {
        const QImage chip(tc.file(QStringLiteral("temp/COL%1.bmp").arg(k)));
        ASSERT_FALSE(chip.isNull()) << k;
        EXPECT_EQ(chip.pixelColor(chip.width() / 2, chip.height() / 2),
                  vbColor(m1().ClassBreakTable(worldSlot, 1, k).BreakColor)) << k;
    }
    EXPECT_EQ(m1().ClassBreakTable(worldSlot, 1, 0).BreakColor, 0x00FFFF);
    // Brazil (VAL 114.25) lies between the first two breaks: class 1, the ramp's second colour.
    EXPECT_EQ(at(-50, -10), vbColor(m1().ClassBreakTable(worldSlot, 1, 1).BreakColor));
    EXPECT_NE(at(-50, -10), QColor(255, 255, 0));

    // The break file back into another grid.
    main->ThemeTool_Click(7);
    main->Text3->setText("2");
    main->Grad_Expand();
    dialogs().answerFile(gin);
    main->Gin_Read();
    EXPECT_EQ(breakColumn(), breaks);
    EXPECT_EQ(main->Text3->text(), " 5");
}

// The scenario pictures: a view and three themes added through the dialogs, the tree, both sheets,
// the class-break panel and the legend.
TEST_F(RealDataThemes, ThemesScenario) {
    VTEST_SCENARIO_ONLY();
    main->resize(1400, 900);
    main->ProjTool_Click(4);
    map().resize(900, 620);
    vtest::scenarioShot(*main, "01-themes-view-added");
    main->ThemeTool_Click(0);
    SUBF1* d = main->AddThemeDialog;
    ASSERT_NE(d, nullptr);
    d->Dir1->setPath(folder);
    auto items = d->LView->ListItems();
    for (int i = 1; i <= items.Count(); ++i)
        if (QStringList{"世界の国", "道路", "駅"}.contains(items(i).Text())) items(i).setSelected(true);
    vtest::scenarioShot(*d, "02-themes-add-dialog");
    d->Command1->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->ThemeTool_Click(4);
    map().Map1->setExtent(gis::Rectangle(-180, -90, 180, 90));
    QApplication::processEvents();
    vtest::scenarioShot(*main, "03-themes-tree-and-view-sheet");
    pick("世界の国");
    pickColor(1, QColor(230, 200, 120));
    main->Combo1->setCurrentIndex(main->Combo1->findText("JNAME"));
    main->Check1[2]->click();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "04-themes-theme-sheet-labels");
    main->ThemeTool_Click(7);
    main->Combo3->setCurrentIndex(main->Combo3->findText("VAL"));
    main->Text3->setText("6");
    main->Grad_Expand();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "05-themes-class-breaks");
    main->GRDPATH->setText(data_.filePath("x.GIN"));
    main->Grad_Apply();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "06-themes-legend");
}

}  // namespace
