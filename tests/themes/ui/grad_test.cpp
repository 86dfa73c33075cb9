// The gradation panel on a theme made by ogr2ogr: the classifiable fields, equal-step breaks over
// the field's range (against ogrinfo's MIN and MAX), applying a ramp to the theme's layer (as the
// map draws it), refused input, typing into the grid and the break file through the dialogs.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

#include "grad_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/vb/text.h"
#include "themes/ginfile.h"

namespace {

using gradtest::GradTest;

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
    // The lowest value in the first class, the highest beyond the last break in the bottom colour.
    EXPECT_EQ(colorAt(0), QColor(255, 0, 0));
    EXPECT_EQ(colorAt(2), QColor(0, 0, 255));
    const QColor middle = colorAt(1);  // 5 lies in class 2 of 0..4
    EXPECT_EQ(middle, QColor(128, 0, 128));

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
        {"-3", "グラデーション階層は２以上必要です"},
        {"1", "グラデーション階層は２以上必要です"},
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
    EXPECT_EQ(shown[shown.size() - 2].message.text, "指定の設定ファイルが既に存在します、上書きしますか？");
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
