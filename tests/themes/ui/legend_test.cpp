// The gradation legend list: its rows and ranges from the class-break table, columns wide enough
// for their texts, the chip bitmaps in the program folder's temp folder, a build that cannot write its chips, and the list up
// while its theme's classes are drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "grad_fixture.h"
#include "platform/ui/listview.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"
#include "support/app.h"

namespace {

class LegendTest : public gradtest::GradTest {
protected:
    // Theme slot 0 of view 1 with the breaks, their colours and the colour after the last.
    void classes(const std::vector<double>& breaks, const std::vector<int32_t>& colors) {
        ThemeRecord& t = m1().ThemeTable(0, 1);
        t.ThemeName = "区域";
        t.GradField = "VAL";
        t.GradCount = static_cast<int16_t>(breaks.size());
        for (size_t k = 0; k < colors.size(); ++k) {
            if (k < breaks.size()) m1().ClassBreakTable(0, 1, static_cast<int64_t>(k)).BreakValue = breaks[k];
            m1().ClassBreakTable(0, 1, static_cast<int64_t>(k)).BreakColor = colors[k];
        }
    }
    QStringList rows() {
        QStringList out;
        auto items = main->LView->ListItems();
        for (int i = 1; i <= items.Count(); ++i)
            out << items(i).Text() + u'|' + items(i).SmallIcon() + u'|' + items(i).SubItems(1);
        return out;
    }
    QString chip(int k) { return tc.file(QStringLiteral("temp/COL%1.bmp").arg(k)); }
};

TEST_F(LegendTest, RowsShowTheRangesOfTheClasses) {
    struct Case {
        std::vector<double> breaks;
        QStringList rows;
    } cases[] = {
        {{0, 25, 50, 75, 100},
         {"1|COL1| 0未満", "2|COL2| 0～ 25", "3|COL3| 25～ 50", "4|COL4| 50～ 75", "5|COL5| 75～ 100",
          "6|COL6| 100以上"}},
        {{-10, 0}, {"1|COL1|-10未満", "2|COL2|-10～ 0", "3|COL3| 0以上"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breaks.size());
        classes(c.breaks, std::vector<int32_t>(c.breaks.size() + 1, 0x123456));
        main->Class_DSP(0, 1);
        EXPECT_EQ(rows(), c.rows);
        ASSERT_EQ(main->LView->ColumnHeaders().Count(), 2);
        EXPECT_EQ(main->LView->ColumnHeaders().Text(1), "COLOR");
        EXPECT_EQ(main->LView->ColumnHeaders().Text(2), "VAL");
        EXPECT_EQ(main->Label8->text(), "区域");
        EXPECT_EQ(main->ImageList1.Count(), static_cast<int>(c.breaks.size()) + 1);
    }
}

// The columns were left at their first widths (400 and 1200 twips): the class numbers and the
// ranges of large values were cut ("5583～ 1…"). Each column is as wide as its widest text needs.
TEST_F(LegendTest, TheColumnsShowTheirTextsWhole) {
    std::vector<double> breaks;
    for (int k = 0; k < 12; ++k) breaks.push_back(5583.25 + 1234567.125 * k);
    classes(breaks, std::vector<int32_t>(breaks.size() + 1, 0x123456));
    main->Picture6->setVisible(true);
    main->Class_DSP(0, 1);
    QApplication::processEvents();
    const QTreeView* report = main->LView->reportView();
    const QFontMetrics fm(report->font());
    // The text itself, and beside it in the first column the 16-pixel chip; each with the margins
    // the style puts around a cell's text and picture.
    const int margin = 2 * (report->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, report) + 1);
    int number = 0, range = 0;
    auto items = main->LView->ListItems();
    ASSERT_EQ(items.Count(), 13);
    for (int i = 1; i <= items.Count(); ++i) {
        number = std::max(number, fm.horizontalAdvance(items(i).Text()));
        range = std::max(range, fm.horizontalAdvance(items(i).SubItems(1)));
    }
    EXPECT_EQ(items(13).SubItems(1), " 13585821.625以上");
    EXPECT_GE(report->columnWidth(0), 16 + margin + number + margin);
    EXPECT_GE(report->columnWidth(1), range + margin);
    // Short ranges keep the column's own width.
    classes({1, 2}, {0, 0, 0});
    main->Class_DSP(0, 1);
    EXPECT_EQ(report->columnWidth(1), vb::px(1200));
}

TEST_F(LegendTest, ChipsAreWrittenInTheClassColours) {
    const std::vector<int32_t> colors = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    classes({1, 2, 3}, colors);
    QFile::remove(chip(9));
    main->Class_DSP(0, 1);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        QImage img(chip(k));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), vbColor(colors[static_cast<size_t>(k)]));
        EXPECT_TRUE(main->ImageList1.contains(QStringLiteral("COL%1").arg(k + 1)));
    }
    EXPECT_FALSE(QFile::exists(chip(4)));
    // No temporary file is left beside the chips.
    EXPECT_EQ(QDir(tc.file("temp")).entryList(QDir::Files).filter(".tmp"), QStringList{});
}

TEST_F(LegendTest, WithoutTheTempFolderTheListKeepsItsHeadersOnly) {
    classes({0, 25}, {1, 2, 3});
    QDir(tc.file("temp")).removeRecursively();
    main->Class_DSP(0, 1);
    EXPECT_EQ(main->LView->ColumnHeaders().Count(), 2);
    EXPECT_EQ(main->LView->ListItems().Count(), 0);
}

TEST_F(LegendTest, ButtonsHideTheList) {
    classes({0, 25}, {1, 2, 3});
    main->Picture6->setVisible(true);
    main->Class_DSP(0, 1);
    main->Command10->click();
    EXPECT_FALSE(main->Picture6->isVisible());
    main->Picture6->setVisible(true);
    main->Command9->click();
    EXPECT_FALSE(main->Picture6->isVisible());
}

// The list is up while its theme's layer is drawn in classes, whatever took them off: the theme hidden
// from its popup, out of its scale range, its gradation box cleared, its view closed. A removal that
// leaves the layer (another name, another case in the map window) leaves the list, and so does a
// layer built again in its classes: in the same procedure, or by the next draw, which puts the layer
// of a shown theme back (the map window's command LDEL, the main window's removal without regard to
// case). (Each removal of the layer hid the list, while the layer came back in its classes.)
TEST_F(LegendTest, TheListIsUpWhileItsThemesClassesAreDrawn) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"1", "2"});
    MAPF& w = window(1);
    applyRedToBlue(2);
    vtest::procedureOver();
    ASSERT_TRUE(main->Picture6->isVisible());
    // The theme graded and drawn in its classes on the map, the list up for it.
    auto showLegend = [&] {
        t.Shown = 1;
        t.GradOn = 1;
        t.MinScale = t.MaxScale = 0;
        if (w.Map1->Layers().indexOf("grad") < 0) w.LayDraw(0);
        m1().CurTheme(1) = 1;
        main->DRW_CHG();
        if (!main->Picture6->isVisible()) main->ThemePop_Shown(4);  // グラデーション凡例表示
        vtest::procedureOver();
        ASSERT_TRUE(main->Picture6->isVisible());
        ASSERT_EQ(main->Label8->text(), "grad");
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool hidden;
    } cases[] = {
        {"the map window's command LDEL",
         [&] {
             w.Text1.setText(QString());
             w.Text1.setText("LDEL");
         },
         false},
        {"the map window's removal, another case", [&] { w.Layer_Del2("GRAD"); }, false},
        {"the map window's removal of another layer", [&] { w.Layer_Del2("DRAWLIN"); }, false},
        {"the main window's removal, another case", [&] { main->Layer_Del2("GRAD"); }, false},
        {"hiding the theme from its popup", [&] { main->ThemePop_Shown(1); }, true},
        {"its layer built again in its classes",
         [&] {
             w.Layer_Del2("grad");
             w.LayDraw(0);
         },
         false},
        {"out of its scale range",
         [&] {
             const double r = vb::Val(w.SIKU->text());
             t.MinScale = 1.2 * r;
             t.MaxScale = 0.8 * r;
             main->MapTool_Click(9);  // 縮小
         },
         true},
        {"the gradation box cleared",
         [&] {
             main->ThemePChg("grad");
             main->Check1[0]->click();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showLegend();
        c.change();
        vtest::procedureOver();
        EXPECT_EQ(main->Picture6->isVisible(), !c.hidden);
    }

    // Closing another view keeps it; closing the theme's view takes it.
    showLegend();
    addView();
    closeView(2);
    vtest::procedureOver();
    EXPECT_TRUE(main->Picture6->isVisible());
    closeView(1);
    vtest::procedureOver();
    EXPECT_FALSE(main->Picture6->isVisible());
}

}  // namespace
