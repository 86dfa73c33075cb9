// The gradation panel on a theme made by ogr2ogr: the classifiable fields, equal-step breaks over
// the field's range (against ogrinfo's MIN and MAX), applying a ramp to the theme's layer (as the
// map draws it), refused input, typing into the grid and the break file through the dialogs.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <functional>

#include "grad_fixture.h"
#include "support/app.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/vb/text.h"
#include "themes/ginfile.h"
#include "themes/ui/treeimages.h"

namespace {

using gradtest::GradTest;
using mapviewtest::pixelOf;

// A statistic of a field as ogrinfo's SQL gives it.
double ogrStat(const QString& shp, const QString& layer, const QString& fn, const QString& field) {
    QProcess p;
    p.start("ogrinfo", {"-q", "-sql", QStringLiteral("SELECT %1(%2) FROM %3").arg(fn, field, layer), shp});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("%1_%2 \\(\\w+\\) = (\\S+)").arg(fn, field)).match(out);
    EXPECT_TRUE(m.hasMatch()) << out.toStdString();
    return m.captured(1).toDouble();
}

TEST_F(GradTest, OpeningListsTheNumericFieldsAndTheThemesSettings) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"1.5", "7", "12"});
    t.GradField = "cnt";
    t.TopColor = 0x0000FF;
    t.BottomColor = 0x00FF00;
    t.GradCount = 6;
    ASSERT_TRUE(openPanel());
    EXPECT_EQ(comboItems(), (QStringList{"VAL", "CNT"}));  // NAME is text
    EXPECT_EQ(main->Combo3->currentText(), "CNT");         // the stored field, whatever its case
    EXPECT_EQ(vbColorOf(main->ClsCol[0]->palette().color(QPalette::Window)), 0x0000FF);
    EXPECT_EQ(vbColorOf(main->ClsCol[1]->palette().color(QPalette::Window)), 0x00FF00);
    EXPECT_EQ(main->Text3->text(), "6");
    EXPECT_TRUE(main->OUTL->isEnabled());
    EXPECT_TRUE(main->OUTL->isChecked());

    // A line theme: no outline box.
    t.ShapeKind = 1;
    ASSERT_TRUE(openPanel());
    EXPECT_FALSE(main->OUTL->isEnabled());
    EXPECT_FALSE(main->OUTL->isChecked());
}

// A command that failed or was cancelled before (here a new theme whose file dialog is cancelled)
// leaves the shared failure flag set; the panel opens all the same.
TEST_F(GradTest, AnEarlierFailureDoesNotKeepThePanelClosed) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    numericTheme("grad", {"1.5", "7", "12"});
    m1().NewLayKind = 3;
    dialogs().cancelCommon();
    main->CMDTXT.setText(QString());
    main->CMDTXT.setText("NEWLAY");
    ASSERT_EQ(m1().ReadErr, 1);
    EXPECT_TRUE(openPanel());
}

TEST_F(GradTest, ATableWithoutNumericFieldsRefusesThePanel) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    addView();
    showTheme(1, 0, "plain", shapefile("plain", {"POLYGON((0 0,1 0,1 1,0 1,0 0))"}));
    dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(openPanel());
    EXPECT_EQ(dialogs().messages(), QStringList{"グラデーション表示可能なフィールドがありません"});
    EXPECT_FALSE(main->ClassPic->isVisible());
}

TEST_F(GradTest, ExpandingStepsOverTheFieldsRangeAsOgrinfoSeesIt) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    numericTheme("grad", {"40", "3.25", "", "103.25", "17"});
    ASSERT_TRUE(openPanel());
    const double lo = ogrStat(shp_, "grad", "MIN", "VAL"), hi = ogrStat(shp_, "grad", "MAX", "VAL");
    ASSERT_EQ(lo, 3.25);
    ASSERT_EQ(hi, 103.25);
    struct Case {
        int count;
    } cases[] = {{2}, {5}, {11}, {100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        main->Text3->setText(QString::number(c.count));
        main->Grad_Expand();
        ASSERT_EQ(main->Grid1->Rows(), c.count + 1);
        EXPECT_EQ(main->Grid1->TextMatrix(0, 1), "VAL");
        const double step = std::nearbyint((hi - lo) / (c.count - 1));
        const QStringList breaks = breakColumn();
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(vb::Val(breaks[i]), lo + i * step) << "row " << i + 1;
            EXPECT_EQ(main->Grid1->TextMatrix(i + 1, 0), QString::number(i + 1));
        }
        EXPECT_EQ(main->Grid1->Row(), c.count);
        EXPECT_EQ(main->Grid1->Col(), 1);
    }

    // Too few classes: the message, the box back to 2, the grid as it was.
    const QStringList before = breakColumn();
    for (const char* text : {"1", "0", "-4", "1.4"}) {
        main->Text3->setText(text);
        dialogs().answerMsgBox(ui::vbOK);
        main->Grad_Expand();
        EXPECT_EQ(main->Text3->text(), "2") << text;
        EXPECT_EQ(breakColumn(), before) << text;
    }
    EXPECT_EQ(dialogs().messages().size(), 4);
    EXPECT_EQ(dialogs().messages().back(), "グラデーション階層は２以上必要です");

    // The box holds no more than 100.
    main->Text3->setText("150");
    EXPECT_EQ(main->Text3->text(), "100");
}

TEST_F(GradTest, ApplyingDrawsTheRampOnTheThemesLayer) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"0", "5", "10"});
    ASSERT_TRUE(openPanel());
    EXPECT_EQ(colorAt(0), QColor(0, 255, 0));  // the theme's own colour before
    dialogs().answerColor(QColor(255, 0, 0));
    main->RampColor_Pick(0);
    dialogs().answerColor(QColor(0, 0, 255));
    main->RampColor_Pick(1);
    main->Text3->setText("4");
    main->Grad_Expand();  // 0, 3, 6, 9: the value 10 lies beyond the last break
    ASSERT_EQ(breakColumn(), (QStringList{"0", "3", "6", "9"}));
    main->GRDPATH->setText("/nowhere/x.GIN");
    main->Grad_Apply();

    EXPECT_EQ(t.GradOn, 1);
    EXPECT_EQ(t.GradField, "VAL");
    EXPECT_EQ(t.GradCount, 4);
    EXPECT_EQ(t.GradFile, "/nowhere/x.GIN");
    EXPECT_EQ(t.TopColor, 0x0000FF);
    EXPECT_EQ(t.BottomColor, 0xFF0000);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(window(1).Map1->Layers().Item("grad"));
    ASSERT_TRUE(layer);
    auto r = std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layer->Renderer());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->BreakCount(), 4);
    EXPECT_EQ(r->Field(), "VAL");
    EXPECT_EQ(r->Break(3), 9);
    // The channels step by 255 / 4, rounded to 64: the value 0 starts class 1 of 0..4, 5 lies in
    // class 2 and 10, beyond the last break, in the bottom colour.
    EXPECT_EQ(colorAt(0), QColor(191, 0, 64));
    EXPECT_EQ(colorAt(1), QColor(127, 0, 128));
    EXPECT_EQ(colorAt(2), QColor(0, 0, 255));

    // The panel goes, the legend comes with the classes of the theme.
    EXPECT_FALSE(main->ClassPic->isVisible());
    EXPECT_TRUE(main->Picture6->isVisible());
    EXPECT_EQ(main->Label8->text(), "grad");
    EXPECT_EQ(main->LView->ListItems().Count(), 5);
    EXPECT_EQ(m1().ClassBreakTable(0, 1, 4).BreakColor, 0xFF0000);

    // Applying again while the legend is shown hides it.
    main->Grad_Apply();
    EXPECT_FALSE(main->Picture6->isVisible());
}

// A graded theme's layer built again (its scale range puts it back, the theme shown again, all
// themes shown) is drawn in its classes, as the sheet and the legend still show them; a layer built
// before (one symbol) lost them. Switched off on the sheet, the theme comes back in its one symbol.
TEST_F(GradTest, AGradedThemeBuiltAgainKeepsItsClasses) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"0", "5", "10"});
    MAPF& w = window(1);
    w.Map1->setExtent(w.Map1->FullExtent());  // where the theme shown again on the empty map brings it
    applyRedToBlue(4, false);
    const QColor graded[] = {colorAt(0), colorAt(1), colorAt(2)};
    ASSERT_EQ(graded[1], QColor(127, 0, 128));
    // A scale range about the scale shown.
    const double r = vb::Val(w.SIKU->text());
    t.MinScale = 1.2 * r;
    t.MaxScale = 0.8 * r;
    // 縮小 (1.5 times), 拡大 (half) and 縮小: out of the range at both sides, then in it at 1.125.
    auto outAndBack = [&] {
        for (int tool : {9, 8, 9}) main->MapTool_Click(static_cast<int16_t>(tool));
    };

    const std::pair<const char*, std::function<void()>> rebuilds[] = {
        {"縮小 and 拡大 across the range", [&] {
             main->MapTool_Click(9);
             ASSERT_TRUE(layerNames(1).isEmpty());
             main->MapTool_Click(8);
             main->MapTool_Click(9);
         }},
        {"テーマの非表示, テーマの表示", [&] {
             main->ThemePop_Shown(1);
             main->ThemePop_Hidden(1);
         }},
        {"すべてのテーマ表示", [&] {
             main->ThemePop_Shown(1);
             main->MnuED[4]->trigger();
         }},
    };
    for (const auto& [how, rebuild] : rebuilds) {
        SCOPED_TRACE(how);
        rebuild();
        vtest::procedureOver();
        ASSERT_EQ(layerNames(1), QStringList{"grad"});
        auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item("grad"));
        ASSERT_TRUE(std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layer->Renderer()));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(colorAt(k), graded[k]) << k;
        EXPECT_EQ(main->Label8->text(), "grad");
        EXPECT_EQ(main->LView->ListItems().Count(), 5);
    }
    // The outline left off in the panel stays off.
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item("grad"));
    auto classes = std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layer->Renderer());
    ASSERT_TRUE(classes);
    EXPECT_FALSE(classes->Symbol(1).Outline());

    // The sheet's gradation box cleared: one symbol, also once the range puts the layer back.
    main->ThemePChg("grad");
    main->Check1[0]->click();
    EXPECT_EQ(t.GradOn, 0);
    outAndBack();
    ASSERT_EQ(layerNames(1), QStringList{"grad"});
    EXPECT_EQ(colorAt(1), QColor(0, 255, 0));
}

// A graded theme with labels is drawn in its classes and with its labels whatever builds or touches
// its layer: the gradation applied, the theme hidden and shown, graded again, its scale range, a drag
// in the tree that moves another theme past it. Clearing the label box leaves the classes, clearing
// the gradation box the labels. (A layer held one renderer: the labels took the place of the classes
// and the classes that of the labels.)
TEST_F(GradTest, AGradedThemeKeepsItsLabelsAndALabelledThemeItsClasses) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"0", "5", "10"});
    MAPF& w = window(1);
    auto image = [&]() -> const QImage& {
        w.Map1->Refresh();
        QApplication::processEvents();
        return w.Map1->image();
    };
    // Square k's colour near its corner, away from its label; and the label's white pixels inside it.
    auto fillOf = [&](int k) { return image().pixelColor(pixelOf(w, 20 * k + 1.5, 1.5)); };
    auto labelPixels = [&](int k) {
        const QImage& img = image();
        const QPoint a = pixelOf(w, 20 * k + 1, 9), b = pixelOf(w, 20 * k + 9, 1);
        int n = 0;
        for (int y = a.y(); y <= b.y(); ++y)
            for (int x = a.x(); x <= b.x(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 200 && c.green() > 200 && c.blue() > 200;
            }
        return n;
    };
    const QColor own(0, 255, 0);
    const QColor classes[] = {QColor(191, 0, 64), QColor(127, 0, 128), QColor(0, 0, 255)};
    auto drawn = [&](bool inClasses, bool labelled) -> ::testing::AssertionResult {
        for (int k = 0; k < 3; ++k) {
            const QColor want = inClasses ? classes[k] : own;
            if (fillOf(k) != want)
                return ::testing::AssertionFailure() << "square " << k << " is " << fillOf(k).name().toStdString()
                                                     << ", not " << want.name().toStdString();
            if ((labelPixels(k) > 0) != labelled)
                return ::testing::AssertionFailure() << "square " << k << (labelled ? " has no label" : " is labelled");
        }
        return ::testing::AssertionSuccess();
    };
    auto applyGradation = [&] {
        applyRedToBlue(4);
        main->Legend_Close();
    };
    auto clickBox = [&](int box) {
        main->ThemePChg("grad");
        main->Check1[size_t(box)]->click();
        vtest::procedureOver();
    };

    // ラベル表示 使用 on the sheet, in white.
    t.LabelColor = 0xFFFFFF;
    t.LabelSize = 12;
    t.LabelBold = 1;
    main->ThemePChg("grad");
    main->Combo1->setCurrentIndex(main->Combo1->findText("NAME"));
    main->Check1[2]->click();
    ASSERT_EQ(t.LabelField, "NAME");
    ASSERT_TRUE(drawn(false, true));

    applyGradation();
    EXPECT_TRUE(drawn(true, true)) << "graded";
    main->ThemePop_Shown(1);   // テーマの非表示
    main->ThemePop_Hidden(1);  // テーマの表示
    vtest::procedureOver();
    EXPECT_TRUE(drawn(true, true)) << "hidden and shown";
    applyGradation();
    EXPECT_TRUE(drawn(true, true)) << "graded again";
    // Out of its scale range and back.
    const double r = vb::Val(w.SIKU->text());
    t.MinScale = 1.2 * r;
    t.MaxScale = 0.8 * r;
    for (int tool : {9, 8, 9}) main->MapTool_Click(static_cast<int16_t>(tool));
    vtest::procedureOver();
    ASSERT_EQ(layerNames(1), QStringList{"grad"});
    EXPECT_TRUE(drawn(true, true)) << "its scale range";
    t.MinScale = t.MaxScale = 0;

    // Another theme dragged past it in the tree: node 3 onto node 2.
    showTheme(1, 1, "other", shapefile("other", {"POLYGON((200 200,210 200,210 210,200 210,200 200))"}));
    main->LayLstDraw();
    dragInTree(nodeCentre(3), nodeCentre(2));
    vtest::procedureOver();
    ASSERT_EQ(layerNames(1), (QStringList{"other", "grad"}));
    EXPECT_TRUE(drawn(true, true)) << "a drag in the tree";

    clickBox(2);  // ラベル表示 cleared
    EXPECT_TRUE(drawn(true, false)) << "the label box cleared";
    main->ThemePChg("grad");
    main->Combo1->setCurrentIndex(main->Combo1->findText("NAME"));
    main->Check1[2]->click();
    EXPECT_TRUE(drawn(true, true)) << "the label box ticked again";
    clickBox(0);  // グラデーション cleared
    EXPECT_EQ(t.GradOn, 0);
    EXPECT_TRUE(drawn(false, true)) << "the gradation box cleared";
}

// A theme graded in 4 classes, saved in a project (its line holds the gradation on, the field, the
// count and the colours), and the project opened again: the theme is drawn in its classes and its
// sheet says グラデーション 使用. They are the break file's when it was graded from one, else the equal
// steps that 展開 gives over the field; the legend lists them. The box cleared and ticked again
// draws them again. (The theme came back in its single symbol while its sheet said 使用, and ticking
// the box only opened the panel.)
TEST_F(GradTest, AGradedThemeOpensFromItsProjectInItsClasses) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    struct Case {
        const char* label;
        const char* name;
        QStringList ginBreaks;  // the break file the grid was loaded from; none: expanded
        std::vector<double> breaks;
    } cases[] = {
        {"expanded over the field", "expanded", {}, {0, 3, 6, 9}},
        {"from a break file", "filed", {"1", "4", "8", "20"}, {1, 4, 8, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ThemeRecord* t = &numericTheme(c.name, {"0", "5", "10"});
        ASSERT_TRUE(openPanel());
        dialogs().answerColor(QColor(255, 0, 0));
        main->RampColor_Pick(0);
        dialogs().answerColor(QColor(0, 0, 255));
        main->RampColor_Pick(1);
        if (c.ginBreaks.isEmpty()) {
            main->Text3->setText("4");
            main->Grad_Expand();
        } else {
            const QString gin = tc.root() + "/breaks.GIN";
            ASSERT_EQ(themes::Gin_Write(ctx().io, gin, c.ginBreaks), 0);
            dialogs().answerFile(gin);
            main->Gin_Read();
        }
        main->Grad_Apply();
        main->Legend_Close();
        vtest::procedureOver();
        const QColor graded[] = {colorAt(0), colorAt(1), colorAt(2)};
        ASSERT_NE(graded[0], graded[2]);

        const QString project = tc.root() + u'/' + c.name + ".VPJ";
        dialogs().answerFile(project);
        main->Mnu_File(3);  // 名前を付けて保存
        main->Mnu_File(0);  // 新規
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(m1().ViewCount, 0);
        m1().ClassBreakTable.Erase();  // nothing of this run's classes is left to find
        dialogs().answerFile(project);
        main->Mnu_File(1);  // 開く
        vtest::procedureOver();
        ASSERT_EQ(m1().ViewCount, 1);
        t = &m1().ThemeTable(0, 1);
        ASSERT_EQ(t->ThemeName, c.name);
        ASSERT_EQ(t->GradOn, 1);
        ASSERT_EQ(layerNames(1), QStringList{c.name});

        for (int k = 0; k < 3; ++k) EXPECT_EQ(colorAt(k), graded[k]) << "square " << k;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m1().ClassBreakTable(0, 1, k).BreakValue, c.breaks[size_t(k)]) << k;
        main->LayLstDraw();
        pickNode(c.name);
        EXPECT_TRUE(main->Check1[0]->isChecked());
        EXPECT_EQ(main->Check1[0]->text(), "使用");
        main->GradPanel_Close();
        main->ThemePop_Shown(4);  // グラデーション凡例表示
        vtest::procedureOver();
        EXPECT_TRUE(main->Picture6->isVisible());
        EXPECT_EQ(main->LView->ListItems().Count(), 5);

        // The box cleared: one symbol, the legend gone; ticked again: the classes, as before.
        main->Check1[0]->click();
        vtest::procedureOver();
        EXPECT_EQ(t->GradOn, 0);
        EXPECT_EQ(colorAt(1), QColor(0, 255, 0));
        EXPECT_FALSE(main->Picture6->isVisible());
        main->Check1[0]->click();
        vtest::procedureOver();
        EXPECT_EQ(t->GradOn, 1);
        EXPECT_TRUE(main->Check1[0]->isChecked());
        for (int k = 0; k < 3; ++k) EXPECT_EQ(colorAt(k), graded[k]) << "square " << k << ", the box ticked";
        main->GradPanel_Close();

        main->Mnu_File(0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs().clear();
    }
}

// A graded theme whose classes cannot be had (its field gone from its table) is drawn in its symbol,
// and its sheet's box says 未使用; ticking it opens the panel to grade it and says 未使用 still.
TEST_F(GradTest, AGradationWithoutClassesSaysSoOnTheSheet) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"0", "5", "10"});
    t.GradOn = 1;
    t.GradField = "GONE";
    t.GradCount = 4;
    main->LayLstDraw();
    pickNode("grad");
    vtest::procedureOver();
    EXPECT_EQ(colorAt(1), QColor(0, 255, 0));
    EXPECT_FALSE(main->Check1[0]->isChecked());
    EXPECT_EQ(main->Check1[0]->text(), "未使用");
    main->Check1[0]->click();
    EXPECT_FALSE(main->Check1[0]->isChecked());
    EXPECT_EQ(main->Check1[0]->text(), "未使用");
    EXPECT_TRUE(main->ClassPic->isVisible());
    EXPECT_EQ(t.GradOn, 1);
    EXPECT_EQ(colorAt(1), QColor(0, 255, 0));
}

TEST_F(GradTest, RefusedInputLeavesTheThemeAndTheMapAlone) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"0", "5", "10"});
    ASSERT_TRUE(openPanel());
    main->Text3->setText("4");
    main->Grad_Expand();
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(window(1).Map1->Layers().Item("grad"));
    ASSERT_TRUE(layer);
    const auto renderer = layer->Renderer();
    struct Case {
        const char* count;
        const char* message;
    } cases[] = {
        {"3", "グラデーション階層と設定値の数が合いません。展開し直してください"},
        {"5", "グラデーション階層と設定値の数が合いません。展開し直してください"},
        {"-3", "グラデーション階層は１以上にしてください"},
        {"0.4", "グラデーション階層は１以上にしてください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The box's change rule lets these through; applying checks them.
        main->Text3->setText(c.count);
        main->ClassPic->setVisible(true);
        dialogs().answerMsgBox(ui::vbOK);
        main->Grad_Apply();
        EXPECT_EQ(dialogs().messages().back(), c.message);
        EXPECT_EQ(t.GradOn, 0);
        EXPECT_EQ(t.GradCount, 0);
        EXPECT_EQ(layer->Renderer(), renderer);
        EXPECT_EQ(colorAt(0), QColor(0, 255, 0));
        EXPECT_TRUE(main->ClassPic->isVisible());
        EXPECT_FALSE(main->Picture6->isVisible());
    }
    // A count of 0 does nothing at all.
    const size_t shown = dialogs().shown().size();
    main->Text3->setText("0");
    main->Grad_Apply();
    EXPECT_EQ(dialogs().shown().size(), shown);
    EXPECT_EQ(t.GradOn, 0);
}

TEST_F(GradTest, TheGridOpensEmptyForASecondTheme) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    numericTheme("first", {"10", "20", "30"});
    ASSERT_TRUE(openPanel());
    main->Text3->setText("3");
    main->Grad_Expand();
    ASSERT_EQ(breakColumn(), (QStringList{"10", "20", "30"}));
    main->Grad_Apply();
    ASSERT_EQ(m1().ClassBreakTable(0, 1, 0).BreakValue, 10);

    ThemeRecord& second = numericTheme("second", {"1", "2"}, 1);
    ASSERT_EQ(m1().CurTheme(1), 2);
    ASSERT_TRUE(openPanel());
    for (int r = 0; r < main->Grid1->Rows(); ++r)
        for (int c = 0; c < main->Grid1->Cols(); ++c)
            EXPECT_EQ(main->Grid1->TextMatrix(r, c), "") << r << "," << c;
    // Applied as it stands, the grid gives the second theme no break of the first.
    main->Text3->setText(QString::number(main->Grid1->Rows() - 1));
    main->Grad_Apply();
    EXPECT_EQ(second.GradOn, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m1().ClassBreakTable(1, 1, k).BreakValue, 0) << k;
    EXPECT_EQ(m1().ClassBreakTable(0, 1, 2).BreakValue, 30);
}

// Picking a theme in the tree fills the theme sheet, and the sheet's boxes do what they do when the
// user changes them: the gradation box opens the panel for a graded theme, the label box labels a
// labelled one. A box the fill clears takes nothing from the map.
TEST_F(GradTest, PickingThemesInTheTreeRunsTheSheetsBoxes) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& plain = numericTheme("plain", {"1", "2"}, 0);
    ThemeRecord& graded = numericTheme("graded", {"0", "50", "100"}, 1);
    graded.GradOn = 1;
    graded.GradField = "cnt";
    graded.GradCount = 4;
    ThemeRecord& labelled = numericTheme("labelled", {"3"}, 2);
    labelled.LabelField = "name";
    ThemeRecord& hidden = numericTheme("hidden", {"4"}, 3);
    hidden.Shown = 0;
    main->Layer_Del2("hidden");
    main->LayLstDraw();
    auto layerOf = [&](const char* name) -> std::shared_ptr<gis::MapLayer> {
        const gis::Layers& layers = window(1).Map1->Layers();
        const int i = layers.indexOf(name, Qt::CaseSensitive);
        return i < 0 ? nullptr : std::dynamic_pointer_cast<gis::MapLayer>(layers.Item(i));
    };
    auto pick = [&](int slot) {
        QTreeWidgetItem* item = themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(slot + 2));
        ASSERT_NE(item, nullptr);
        main->Tree_NodePick(Qt::LeftButton, main->TreeView1->visualItemRect(item).center());
        ASSERT_EQ(m1().CurTheme(1), slot + 1);
        ASSERT_EQ(main->LAYTX->text(), m1().ThemeTable(slot, 1).ThemeName);
    };

    pick(0);
    EXPECT_FALSE(main->ClassPic->isVisible());
    // The panel used on the plain theme and closed again.
    ASSERT_TRUE(openPanel());
    main->Text3->setText("2");
    main->Grad_Expand();
    ASSERT_EQ(breakColumn(), (QStringList{"1", "2"}));
    main->GradPanel_Close();
    // A graded theme: the panel opens for it, on its own settings and an empty grid.
    pick(1);
    EXPECT_TRUE(main->ClassPic->isVisible());
    EXPECT_TRUE(main->Check1[0]->isChecked());
    EXPECT_EQ(main->Check1[0]->text(), "使用");
    EXPECT_EQ(main->Combo3->currentText(), "CNT");
    EXPECT_EQ(main->Text3->text(), "4");
    EXPECT_EQ(main->Grid1->TextMatrix(1, 1), "");
    // Drawn in classes as the panel applies them.
    main->Text3->setText("3");
    main->Grad_Expand();
    main->Grad_Apply();
    ASSERT_TRUE(std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layerOf("graded")->Renderer()));
    main->Legend_Close();

    // A labelled theme: its labels are built, by the table's spelling of the field.
    pick(2);
    auto labels = layerOf("labelled")->Labels();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->Field(), "NAME");
    EXPECT_EQ(labelled.LabelField, "NAME");
    EXPECT_EQ(labelled.LabelSize, 8);
    EXPECT_TRUE(main->Check1[2]->isChecked());

    // Back to the graded theme: the label box it clears leaves its classes on the map.
    pick(1);
    EXPECT_FALSE(main->Check1[2]->isChecked());
    EXPECT_TRUE(std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layerOf("graded")->Renderer()));
    EXPECT_TRUE(layerOf("labelled")->Labels());

    // An ungraded hidden theme after the graded one: the box follows, the theme stays hidden.
    pick(3);
    EXPECT_FALSE(main->Check1[0]->isChecked());
    EXPECT_EQ(main->Check1[0]->text(), "未使用");
    EXPECT_EQ(hidden.Shown, 0);
    EXPECT_EQ(hidden.GradOn, 0);
    EXPECT_FALSE(layerOf("hidden"));
    EXPECT_EQ(plain.Shown, 1);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// The panel's X hides the panel with the focus on it, and the focus goes on to the next control of
// the main window: when that is the other view's window (as the order of the controls made it on
// the user's screen), its view must not become the active one.
TEST_F(GradTest, ClosingThePanelLeavesTheActiveView) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    numericTheme("graded", {"0", "50", "100"});
    MAPF& w1 = window(1);
    MAPF& w2 = addView();
    main->SSTab1->setCurrentIndex(0);
    ASSERT_EQ(main->ActiveView(), 1);
    ASSERT_EQ(main->MdiArea->activeSubWindow(), &w1);
    ASSERT_TRUE(openPanel());
    QWidget::setTabOrder(main->Command11, &w2);
    QTest::mouseClick(main->Command11, Qt::LeftButton);
    EXPECT_FALSE(main->ClassPic->isVisible());
    EXPECT_EQ(main->ActiveView(), 1);
    EXPECT_EQ(main->SSTab1->currentIndex(), 0);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), &w1);
}

// The county table: BIR74 over 248..21588 in five classes gives the breaks 248, 5583, 10918, 16253
// and 21588. Each feature, those on a break and the largest too, is drawn in the colour of the
// legend row whose range holds it, so every chip is the colour of its class on the map.
TEST_F(GradTest, MapAndLegendAgreeOnEveryBreak) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    addView();
    window(1).resize(900, 400);
    const QList<double> births = {248, 1000, 5583, 8000, 10918, 13000, 16253, 19000, 21588};
    QByteArray csv = "WKT,NAME,BIR74\n";
    for (int i = 0; i < births.size(); ++i)
        csv += QStringLiteral("\"%1\",C%2,%3\n").arg(square(i)).arg(i + 1).arg(births[i]).toUtf8();
    const QString shp = data_.path() + QStringLiteral("/county.shp");
    ASSERT_TRUE(vtest::ogrShapefile(shp, csv, {"-oo", "AUTODETECT_TYPE=YES"}));
    showTheme(1, 0, "county", shp);
    window(1).Map1->setExtent(gis::Rectangle(-10, -80, 180, 90));

    // Which legend row holds the value, by the row's own words.
    auto rowOf = [&](double v) {
        auto items = main->LView->ListItems();
        for (int r = 1; r <= items.Count(); ++r) {
            const QString text = items(r).SubItems(1);
            if (text.endsWith(QStringLiteral("未満")) && v < vb::Val(text.chopped(2))) return r;
            if (text.endsWith(QStringLiteral("以上")) && v >= vb::Val(text.chopped(2))) return r;
            const qsizetype tilde = text.indexOf(u'～');
            if (tilde > 0 && v >= vb::Val(text.left(tilde)) && v < vb::Val(text.mid(tilde + 1))) return r;
        }
        return 0;
    };
    auto chipOf = [&](int row) {
        const QIcon icon = main->ImageList1.Picture(main->LView->ListItems()(row).SmallIcon());
        const QImage img = icon.pixmap(16, 16).toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    };

    struct Case {
        const char* firstBreak;  // typed over the first break; null keeps the computed one
        QStringList breaks;
        QStringList rows;
    } cases[] = {
        {nullptr,
         {"248", "5583", "10918", "16253", "21588"},
         {" 248未満", " 248～ 5583", " 5583～ 10918", " 10918～ 16253", " 16253～ 21588", " 21588以上"}},
        {"1000",
         {"1000", "5583", "10918", "16253", "21588"},
         {" 1000未満", " 1000～ 5583", " 5583～ 10918", " 10918～ 16253", " 16253～ 21588", " 21588以上"}},
    };
    QSet<int> classesSeen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstBreak ? c.firstBreak : "computed");
        ASSERT_TRUE(openPanel());
        main->Combo3->setCurrentIndex(main->Combo3->findText("BIR74"));
        ASSERT_EQ(main->Combo3->currentText(), "BIR74");
        // Ramp steps that are no whole numbers: 128 / 5 rounds to 26.
        dialogs().answerColor(QColor(255, 128, 0));
        main->RampColor_Pick(0);
        dialogs().answerColor(QColor(0, 0, 255));
        main->RampColor_Pick(1);
        main->Text3->setText("5");
        main->Grad_Expand();
        if (c.firstBreak) {
            main->Grid1->setCurrentCell(1, 1);
            QTest::keyClicks(main->Grid1, c.firstBreak);
        }
        ASSERT_EQ(breakColumn(), c.breaks);
        main->Legend_Close();
        main->Grad_Apply();
        ASSERT_TRUE(main->Picture6->isVisible());
        QStringList rows;
        auto items = main->LView->ListItems();
        for (int r = 1; r <= items.Count(); ++r) rows << items(r).SubItems(1);
        ASSERT_EQ(rows, c.rows);
        for (int i = 0; i < births.size(); ++i) {
            SCOPED_TRACE(births[i]);
            const int row = rowOf(births[i]);
            ASSERT_GT(row, 0);
            classesSeen.insert(row - 1);
            EXPECT_EQ(colorAt(i), chipOf(row));
            EXPECT_EQ(chipOf(row), vbColor(m1().ClassBreakTable(0, 1, row - 1).BreakColor));
        }
    }
    // Every class had a feature on the map: each chip was matched against its class's colour.
    EXPECT_EQ(classesSeen.size(), 6);
    EXPECT_EQ(rowOf(21588), 6);
}

TEST_F(GradTest, TypingReplacesACellAfterAMoveAndEditsItAfterwards) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    numericTheme("grad", {"0", "100"});
    ASSERT_TRUE(openPanel());
    main->Text3->setText("3");
    main->Grad_Expand();
    ui::FlexGrid& g = *main->Grid1;
    g.setCurrentCell(2, 1);
    EXPECT_EQ(main->GridCellFresh, 1);
    QTest::keyClicks(&g, "72");
    EXPECT_EQ(g.TextMatrix(2, 1), "72");
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(g.TextMatrix(2, 1), "7");
    QTest::keyClick(&g, Qt::Key_Backspace);
    QTest::keyClick(&g, Qt::Key_Backspace);  // an empty text stays empty
    EXPECT_EQ(g.TextMatrix(2, 1), "");
    // A backspace right after a move replaces the text too, with the control character.
    g.setCurrentCell(1, 1);
    main->Grid_KeyIn(8);
    EXPECT_EQ(g.TextMatrix(1, 1), QString(QChar(8)));
    EXPECT_EQ(vb::Val(g.TextMatrix(1, 1)), 0);
}

TEST_F(GradTest, BreakFileSavedAndLoadedThroughTheDialogsGivesTheSameGrid) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    numericTheme("grad", {"3", "103"});
    ASSERT_TRUE(openPanel());
    main->Text3->setText("5");
    main->Grad_Expand();
    main->Grid1->setTextMatrix(3, 1, "55,5");  // a comma stays inside its quotes
    const QStringList saved = breakColumn();
    const QString gin = tc.root() + "/breaks.GIN";

    dialogs().answerFile(gin);
    main->Gin_Write();
    const auto& save = dialogs().shown().back();
    EXPECT_EQ(save.state.DialogTitle, "グラデーションファイルの保存");
    EXPECT_EQ(save.state.Filter, "All files(*.*)|*.*|設定 files (*.GIN)|*.GIN");
    EXPECT_EQ(save.state.FilterIndex, 2);
    EXPECT_EQ(main->GRDPATH->text(), gin);
    QFile f(gin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"3\"\r\n\"28\"\r\n\"55,5\"\r\n\"78\"\r\n\"103\"\r\n"));
    f.close();

    // Another grid, then the file back.
    main->Text3->setText("2");
    main->Grad_Expand();
    dialogs().answerFile(gin);
    main->Gin_Read();
    EXPECT_EQ(dialogs().shown().back().state.DialogTitle, "グラデーションファイルの読込");
    EXPECT_EQ(dialogs().shown().back().state.FileName, gin);  // starts on GRDPATH
    EXPECT_EQ(main->Text3->text(), " 5");
    EXPECT_EQ(breakColumn(), saved);
    EXPECT_EQ(main->Grid1->TextMatrix(5, 0), "5");
    EXPECT_EQ(main->Grid1->TextMatrix(0, 1), "VAL");

    // Over the existing file: No keeps it as it was.
    main->Grid1->setTextMatrix(1, 1, "0");
    dialogs().answerFile(gin);
    dialogs().answerMsgBox(ui::vbNo);
    dialogs().answerMsgBox(ui::vbOK);
    main->Gin_Write();
    const auto shown = dialogs().shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].message.text, "指定の設定ファイルが既に存在します、上書きしますか？\n" + gin);
    EXPECT_EQ(shown[shown.size() - 2].message.style, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    EXPECT_EQ(shown[shown.size() - 2].message.title, "RURファイル上書き確認");
    EXPECT_EQ(shown.back().message.text, "グラデーション設定ファイルの保存は中止されました");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\"3\""));
    f.close();

    // A quote in a cell would not read back: refused before anything is asked or written.
    main->Grid1->setTextMatrix(2, 1, "2\"8");
    dialogs().answerFile(gin);
    dialogs().answerMsgBox(ui::vbOK);
    main->Gin_Write();
    EXPECT_EQ(dialogs().messages().back(), themes::ginUnwritableMessage(2));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\"3\""));
    f.close();

    // Cancel changes nothing, not even the path.
    main->GRDPATH->setText("kept");
    dialogs().cancelCommon();
    main->Gin_Read();
    EXPECT_EQ(main->GRDPATH->text(), "kept");
}

// A break file of one item: one break row, and applying it colours the theme in two classes,
// below the break and from it on, with a legend of two rows.
TEST_F(GradTest, ABreakFileOfOneItemAppliesTwoClasses) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    ThemeRecord& t = numericTheme("grad", {"0", "5", "10"});
    ASSERT_TRUE(openPanel());
    QFile f(tc.root() + "/one.GIN");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"5\"\r\n");
    f.close();
    dialogs().answerFile(f.fileName());
    main->Gin_Read();
    EXPECT_EQ(main->Text3->text(), " 1");
    EXPECT_EQ(breakColumn(), QStringList{"5"});
    dialogs().answerColor(QColor(255, 0, 0));
    main->RampColor_Pick(0);
    dialogs().answerColor(QColor(0, 0, 255));
    main->RampColor_Pick(1);
    main->Grad_Apply();
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(t.GradOn, 1);
    EXPECT_EQ(t.GradCount, 1);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(window(1).Map1->Layers().Item("grad"));
    ASSERT_TRUE(layer);
    auto r = std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layer->Renderer());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->BreakCount(), 1);
    EXPECT_EQ(r->Break(0), 5);
    EXPECT_EQ(colorAt(0), QColor(255, 0, 0));  // 0 lies below the break
    EXPECT_EQ(colorAt(2), QColor(0, 0, 255));  // 10 lies beyond it
    ASSERT_TRUE(main->Picture6->isVisible());
    EXPECT_EQ(main->LView->ListItems().Count(), 2);
    EXPECT_EQ(main->LView->ListItems()(1).SubItems(1), " 5未満");
    EXPECT_EQ(main->LView->ListItems()(2).SubItems(1), " 5以上");
}

TEST_F(GradTest, LoadingHandMadeAndBrokenFiles) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    numericTheme("grad", {"3", "103"});
    ASSERT_TRUE(openPanel());
    auto write = [&](const QByteArray& bytes) {
        QFile f(tc.root() + "/hand.GIN");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("10,20,30\r\n");
    dialogs().answerFile(tc.root() + "/hand.GIN");
    main->Gin_Read();
    EXPECT_EQ(main->Text3->text(), " 3");
    EXPECT_EQ(breakColumn(), (QStringList{"10", "20", "30"}));

    write("");
    dialogs().answerFile(tc.root() + "/hand.GIN");
    main->Gin_Read();
    EXPECT_EQ(main->Text3->text(), " 0");
    EXPECT_EQ(main->Grid1->Rows(), 1);

    // A file cut inside a quote: the message, the grid as it was.
    main->Text3->setText("2");
    main->Grad_Expand();
    const QStringList before = breakColumn();
    write("\"10\"\r\n\"2");
    dialogs().answerFile(tc.root() + "/hand.GIN");
    dialogs().answerMsgBox(ui::vbOK);
    main->Gin_Read();
    EXPECT_EQ(dialogs().messages().back(), themes::ginFormatMessage());
    EXPECT_EQ(breakColumn(), before);
}

}  // namespace
