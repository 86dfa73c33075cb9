// The view sheet and the theme sheet of the left panel: a fill of the view sheet shows the record
// and changes neither it nor the map, a fill of the theme sheet runs the handlers of the boxes it
// changes; each handler writes the view or theme the sheet shows; renames keep names unique; the
// background colour goes through the colour dialog onto the map.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/paths.h"
#include "project/vpj.h"
#include "support/app.h"
#include "themes/ui/subf2.h"
#include "themes/ui/treeimages.h"

namespace {

using mapviewtest::MapViewTest;

// Every field of a record, to see that nothing of it changed.
QStringList fields(const ThemeRecord& t) {
    return {t.ThemeName, t.WorkName, t.FilePath, t.OrgPath, QString::number(t.ShapeKind),
            QString::number(t.SymStyle), QString::number(t.SymColor), QString::number(t.Shown),
            QString::number(t.OutColor), QString::number(t.SymSize), t.SelLayer, t.SelFlags, t.LabelField,
            t.LabelFont, QString::number(t.LabelSize), QString::number(t.LabelBold),
            QString::number(t.LabelItalic), QString::number(t.LabelColor), QString::number(t.EditState),
            QString::number(t.GradOn), t.GradField, QString::number(t.GradCount), t.GradFile,
            QString::number(t.TopColor), QString::number(t.BottomColor), QString::number(t.UniqueOn),
            QString::number(t.MinScale), QString::number(t.MaxScale)};
}

// The fill colour of the view's top layer.
auto symbolColor(MAPF& w) { return std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(0))->Symbol().Color(); }

QColor textColor(const QLineEdit* e) { return e->palette().color(QPalette::Text); }

class SheetTest : public MapViewTest {
protected:
    void enter(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A polygon theme from a small shapefile, shown on the view's map.
    ThemeRecord& polygonTheme(int v, int slot, const QString& name) {
        const QString shp = shapefile(name, {"POLYGON((0 0,10 0,10 10,0 10,0 0))"});
        return showTheme(v, slot, name, shp);
    }
    // The project saved through the file menu and read back: "name=label field" of each theme of
    // its one view.
    QStringList savedLabelFields() {
        const QString project = tc.root() + QStringLiteral("/labels.VPJ");
        dialogs().answerFile(project);
        main->Mnu_File(3);
        const project::ReadResult r = project::read(ctx().io, project);
        if (!r.complete() || r.project.views.size() != 1u) return {QStringLiteral("unread: ") + r.reason};
        QStringList saved;
        for (const ThemeRecord& t : r.project.views[0].themes) saved << t.ThemeName + u'=' + t.LabelField;
        return saved;
    }
};

class ViewSheet : public SheetTest {};
class ThemeSheet : public SheetTest {};

// ---- the view sheet ----------------------------------------------------------------------------------

TEST_F(ViewSheet, FillShowsTheViewAndChangesNothing) {
    addView();
    MAPF& w = addView();
    const int16_t v = m1().ViewCount;
    main->SSTab1->setCurrentIndex(1);
    for (int s = 0; s < 3; ++s) {
        m1().ThemeTable(s, v).ThemeName = QStringLiteral("T%1").arg(s);
        m1().ThemeTable(s, v).Shown = s == 1 ? 0 : 1;
    }
    m1().ThemeCount(v) = 3;
    m1().ViewTable(v).CoordSys = 2;
    w.Map1->setBackColor(0xFFFFFF);
    m1().ViewTable(v).BackColor = 0xFFFFFF;
    const QString name = m1().ViewTable(v).ViewName;
    const QString caption = main->SSTab1->tabText(1);

    main->ViewPChg();

    EXPECT_EQ(main->VWTXT->text(), caption);
    EXPECT_EQ(main->Label5[1]->text(), " 16777215");
    EXPECT_EQ(main->Label5[2]->text(), " 3");
    EXPECT_EQ(main->Label5[3]->text(), " 2");
    EXPECT_EQ(main->Combo2->currentIndex(), 2);
    EXPECT_EQ(main->Combo2->currentText(), "十進緯度経度");
    EXPECT_EQ(m1().ViewTable(v).ViewName, name);
    EXPECT_EQ(m1().ViewTable(v).CoordSys, 2);
    EXPECT_EQ(m1().ViewTable(v).BackColor, 0xFFFFFF);
    EXPECT_EQ(w.Map1->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(w.Caption(), caption);
}

TEST_F(ViewSheet, TabClickSwitchesThePanelToThatView) {
    addView();
    addView();
    m1().ViewTable(1).CoordSys = 3;
    main->ThemeP->setVisible(true);
    emit main->SSTab1->tabBarClicked(0);
    EXPECT_EQ(main->SSTab1->currentIndex(), 0);
    EXPECT_FALSE(main->ViewP->isHidden());
    EXPECT_TRUE(main->ThemeP->isHidden());
    EXPECT_EQ(main->VWTXT->text(), main->SSTab1->tabText(0));
    EXPECT_EQ(main->Combo2->currentIndex(), 3);
}

TEST_F(ViewSheet, EnterConfirmsTheName) {
    MAPF& w = addView();
    addView();
    main->SSTab1->setCurrentIndex(0);
    main->ViewPChg();
    main->VWTXT->clear();
    QTest::keyClicks(main->VWTXT, "Roads");
    // Until Enter only the record may follow (through other edits); the tab and the window keep the name.
    EXPECT_EQ(textColor(main->VWTXT), QColor(Qt::red));
    EXPECT_NE(main->SSTab1->tabText(0), "Roads");
    QTest::keyClick(main->VWTXT, Qt::Key_Return);
    EXPECT_EQ(textColor(main->VWTXT), QColor(Qt::black));
    EXPECT_EQ(main->SSTab1->tabText(0), "Roads");
    EXPECT_EQ(w.Caption(), "Roads");
    EXPECT_EQ(w.Tag, "Roads");
    EXPECT_EQ(m1().ViewTable(1).ViewName, "Roads");
    EXPECT_EQ(main->View_No("Roads"), 1);

    // An empty name is taken like any other, and the view is still found by it.
    enter(main->VWTXT, "");
    EXPECT_EQ(main->SSTab1->tabText(0), "");
    EXPECT_EQ(w.Caption(), "");
    EXPECT_EQ(w.Tag, "");
    EXPECT_EQ(m1().ViewTable(1).ViewName, "");
    EXPECT_EQ(main->View_No(""), 1);
    EXPECT_EQ(main->ActiveView(), 1);
    main->SSTab1->setCurrentIndex(1);
    w.JustLoaded = 0;
    w.View_Activate();
    EXPECT_EQ(main->SSTab1->currentIndex(), 0);
    EXPECT_EQ(main->ActiveView(), 1);
}

TEST_F(ViewSheet, DuplicateNamesAreNumberedUntilUnique) {
    struct Case {
        const char* label;
        QStringList tabs;     // tab 2 (index 1) is renamed
        QString typed;
        QString expected;
        int messages;
    };
    const Case cases[] = {
        {"other tab in other case", {"A", "x", "View02"}, "view02", "view02 3", 1},
        {"suffix meets an earlier tab", {"A 3", "x", "A"}, "A", "A 3 1", 2},
        {"own name again", {"A", "x", "B"}, "x", "x", 0},
    };
    for (int i = 0; i < 3; ++i) addView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int i = 0; i < 3; ++i) {
            main->SSTab1->setTabText(i, c.tabs[i]);
            window(i + 1).setWindowTitle(c.tabs[i]);
        }
        main->SSTab1->setCurrentIndex(1);
        for (int m = 0; m < c.messages; ++m) dialogs().answerMsgBox(ui::vbOK);
        const auto before = dialogs().messages().size();
        enter(main->VWTXT, c.typed);
        EXPECT_EQ(dialogs().messages().size() - before, c.messages);
        if (c.messages) {
            EXPECT_EQ(dialogs().messages().last(), "既に同一View名が存在します：同一名不可");
        }
        EXPECT_EQ(main->SSTab1->tabText(1), c.expected);
        EXPECT_EQ(window(2).Caption(), c.expected);
        EXPECT_EQ(m1().ViewTable(2).ViewName, c.expected);
    }
}

TEST_F(ViewSheet, CoordinateListWritesCoordSys) {
    addView();
    main->ViewPChg();
    for (int i : {3, 1, 0, 2}) {
        main->Combo2->setCurrentIndex(i);
        emit main->Combo2->activated(i);
        EXPECT_EQ(m1().ViewTable(1).CoordSys, i);
    }
    // Typing leaves no entry selected, at each keystroke; a fill then selects none.
    QTest::keyClicks(main->Combo2->lineEdit(), "x");
    EXPECT_EQ(main->Combo2->currentIndex(), -1);
    EXPECT_EQ(m1().ViewTable(1).CoordSys, -1);
    main->ViewPChg();
    EXPECT_EQ(main->Combo2->currentIndex(), -1);
    EXPECT_EQ(m1().ViewTable(1).CoordSys, -1);
}

TEST_F(ViewSheet, BackgroundColourPaintsTheMap) {
    MAPF& w = addView();
    main->ViewPChg();
    dialogs().answerColor(QColor(255, 0, 0));
    QTest::mouseClick(main->VCOL[0], Qt::LeftButton);
    EXPECT_EQ(w.Map1->BackColor(), 0x0000FFu);
    EXPECT_EQ(m1().ViewTable(1).BackColor, 0x0000FF);
    EXPECT_EQ(main->Label5[1]->text(), " 255");
    QApplication::processEvents();
    const QImage shot = w.Map1->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(255, 0, 0));

    // Cancel leaves box, caption, map and record as they were.
    dialogs().cancelCommon();
    main->PanelColor_Pick(0);
    EXPECT_EQ(w.Map1->BackColor(), 0x0000FFu);
    EXPECT_EQ(m1().ViewTable(1).BackColor, 0x0000FF);
    EXPECT_EQ(main->Label5[1]->text(), " 255");
}

TEST_F(ViewSheet, HelpLineExplainsTheValues) {
    const QStringList titles{"(背景色)", "(読込テーマ数)", "(表示テーマ数)"};
    for (int16_t i = 1; i <= 3; ++i) {
        main->Row_Help(i);
        EXPECT_TRUE(main->PROMSG->text().startsWith(titles[i - 1] + u'\r')) << i;
    }
    main->Row_Help(5);
    EXPECT_TRUE(main->PROMSG->text().isEmpty());
}

// ---- the theme sheet ---------------------------------------------------------------------------------

TEST_F(ThemeSheet, FillShowsTheRecordAndRunsTheBoxesItChanges) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    MAPF& w = addView();
    ThemeRecord& t = polygonTheme(1, 0, "parcels");
    t.SymStyle = 9;
    t.SymColor = 255;
    t.OutColor = 0x00FF00;
    t.SymSize = 3;
    t.MaxScale = 1e20;
    t.LabelField = "name";
    t.LabelFont = "Sans";
    t.GradOn = 1;
    t.GradCount = 4;
    t.GradField = "VAL";
    t.TopColor = 0xFFFFFF;
    ThemeRecord expected = t;
    expected.LabelField = "NAME";  // picked from the table's list, in its spelling
    expected.LabelSize = 8;        // the label box gives labels without a size 8
    const QStringList layersBefore = layerNames(1);
    ASSERT_NE(symbolColor(w), 255u);

    // The gradation is on, but this table has no numeric field to class by: the theme is drawn in its
    // symbol, and the gradation box says so (it said 使用 and opened the panel, which found no field).
    main->ThemePChg("PARCELS");

    EXPECT_EQ(main->LAYTX->text(), "PARCELS");
    EXPECT_EQ(main->Label5[5]->text(), "255");
    EXPECT_EQ(main->Label5[6]->text(), "65280");
    EXPECT_EQ(main->Label5[7]->text(), "ポリゴン");
    EXPECT_EQ(main->Label5[8]->text(), "網掛　中");
    EXPECT_EQ(main->Label5[9]->text(), "16777215");
    EXPECT_EQ(main->Label5[11]->text(), "Sans");
    EXPECT_EQ(main->Text1->text(), "3");
    EXPECT_EQ(main->RMin->text(), "0");
    EXPECT_EQ(main->RMax->text(), "1E+20");
    EXPECT_EQ(main->Combo1->currentText(), "NAME");
    EXPECT_FALSE(main->Check1[0]->isChecked());
    EXPECT_EQ(main->Check1[0]->text(), "未使用");
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_FALSE(main->ClassPic->isVisible());
    EXPECT_TRUE(main->Check1[2]->isChecked());
    EXPECT_EQ(main->Check1[2]->text(), "使用");
    EXPECT_EQ(fields(t), fields(expected));
    // The size box pushed the record's colours onto the layer; the label box labelled it.
    EXPECT_EQ(layerNames(1), layersBefore);
    EXPECT_EQ(symbolColor(w), 255u);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(0));
    auto labels = layer->Labels();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->Field(), "NAME");
    const QStringList before = fields(t);

    // A line style outside its list keeps the style caption; a label field the table lacks selects nothing.
    ThemeRecord& line = m1().ThemeTable(1, 1);
    line = t;
    line.ThemeName = "roads";
    line.ShapeKind = 1;
    line.SymStyle = 7;
    line.LabelField = "NOPE";
    line.Shown = 0;
    line.MinScale = 25000;
    m1().ThemeCount(1) = 2;
    main->ThemePChg("roads");
    EXPECT_EQ(main->Label5[7]->text(), "ライン");
    EXPECT_EQ(main->Label5[8]->text(), "網掛　中");
    EXPECT_EQ(main->RMin->text(), "25000");
    EXPECT_EQ(line.MinScale, 25000);
    EXPECT_EQ(main->Combo1->currentIndex(), -1);
    EXPECT_TRUE(main->Check1[2]->isChecked());  // the box follows LabelField, not the table
    EXPECT_EQ(line.LabelField, "NOPE");
    EXPECT_EQ(line.Shown, 0);

    // An image theme hides the symbol rows; the next polygon fill shows them again.
    ThemeRecord& image = m1().ThemeTable(2, 1);
    image.ThemeName = "photo";
    image.ShapeKind = 4;
    image.FilePath = data_.filePath("photo.tif");
    m1().ThemeCount(1) = 3;
    main->ThemePChg("photo");
    EXPECT_EQ(main->Label5[7]->text(), "イメージ");
    EXPECT_EQ(main->Label5[8]->text(), "tifファイル");
    EXPECT_FALSE(main->VCOL[1]->isVisibleTo(main->ThemeP));
    EXPECT_FALSE(main->Text1->isVisibleTo(main->ThemeP));
    EXPECT_TRUE(main->Combo1->isVisibleTo(main->ThemeP));
    main->ThemePChg("parcels");
    EXPECT_TRUE(main->VCOL[1]->isVisibleTo(main->ThemeP));
    EXPECT_TRUE(main->Text1->isVisibleTo(main->ThemeP));
    EXPECT_EQ(fields(t), before);
}

TEST_F(ThemeSheet, HandlersWriteTheThemeTheSheetShows) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    addView();
    ThemeRecord& a = polygonTheme(1, 0, "alpha");
    ThemeRecord& b = polygonTheme(1, 1, "beta");
    b.LabelField = "NAME";
    main->ThemePChg("alpha");
    m1().CurTheme(1) = 2;  // the current theme moved on to beta meanwhile
    const QStringList betaBefore = fields(b);

    struct Typed {
        QLineEdit* box;
        const char* text;
        std::function<double()> stored;
        double expected;
    };
    const Typed typed[] = {
        {main->Text1, "12.5", [&] { return a.SymSize; }, 12},
        {main->Text1, "13.5", [&] { return a.SymSize; }, 14},
        {main->RMin, "abc", [&] { return a.MinScale; }, 0},
        {main->RMin, "1.5e4", [&] { return a.MinScale; }, 15000},
        {main->RMax, "2 500", [&] { return a.MaxScale; }, 2500},
    };
    for (const Typed& c : typed) {
        SCOPED_TRACE(c.text);
        c.box->clear();
        QTest::keyClicks(c.box, c.text);
        EXPECT_EQ(c.stored(), c.expected);
    }

    dialogs().answerColor(QColor(255, 0, 0));
    main->PanelColor_Pick(1);
    EXPECT_EQ(a.SymColor, 255);
    EXPECT_EQ(main->Label5[5]->text(), " 255");
    dialogs().answerColor(QColor(0, 0, 255));
    main->PanelColor_Pick(4);
    EXPECT_EQ(a.BottomColor, 0xFF0000);
    dialogs().answerColor(QColor(0, 255, 0));
    main->PanelColor_Pick(5);
    EXPECT_EQ(a.LabelColor, 0x00FF00);

    ui::ScriptedDialogs::CommonAnswer font;
    font.FontName = "Serif";
    font.FontSize = 10.5;
    font.FontBold = true;
    dialogs().answerCommon(font);
    main->LabelFont_Pick();
    EXPECT_EQ(a.LabelFont, "Serif");
    EXPECT_EQ(a.LabelSize, 10);
    EXPECT_EQ(a.LabelBold, -1);
    EXPECT_EQ(a.LabelItalic, 0);
    EXPECT_EQ(main->Label5[11]->text(), "Serif");
    dialogs().cancelCommon();
    main->LabelFont_Pick();
    EXPECT_EQ(a.LabelFont, "Serif");

    // Picking a label field while labels are on turns them off first: the sheet's theme's labels,
    // whichever theme another step made current.
    m1().CurTheme(1) = 2;
    main->Check1[2]->setChecked(true);
    main->Combo1->setCurrentIndex(0);
    emit main->Combo1->activated(0);
    // The field is stored when the box is ticked again and labels by it: until then the record holds
    // none, as no label is drawn.
    EXPECT_EQ(a.LabelField, "");
    EXPECT_FALSE(main->Check1[2]->isChecked());
    EXPECT_EQ(main->Check1[2]->text(), "未使用");
    main->Check1[2]->click();
    EXPECT_EQ(a.LabelField, "NAME");

    EXPECT_EQ(fields(b), betaBefore);
}

// Labelled polygon theme P styled in the dialog, which stays open; the image theme picked; every
// theme hidden, which makes the labelled theme Q current and fills the sheet for it; OK in the style
// dialog fills the sheet again for the current theme, Q, which the tree highlights (the image picked
// before is no pick of its own). The image picked again: the sheet shows no fields of Q's table to
// pick, and what the user types into the field box goes to no theme, never to Q.
TEST_F(ThemeSheet, TheSheetShowsAndWritesOnlyTheThemeItNames) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    addView();
    ThemeRecord& p = polygonTheme(1, 0, "P");
    ThemeRecord& image = m1().ThemeTable(1, 1);
    image.ThemeName = image.WorkName = "photo";
    image.ShapeKind = 4;
    image.FilePath = data_.filePath("photo.tif");
    image.MinScale = 5000;
    image.LabelFont = "Serif";
    m1().ThemeCount(1) = 2;
    ThemeRecord& q = polygonTheme(1, 2, "Q");
    p.LabelField = q.LabelField = "NAME";
    q.MaxScale = 90000;
    main->LayLstDraw();

    pickNode("P");
    main->Style_Open();
    QPointer<SUBF2> style = main->StyleDialog;
    ASSERT_TRUE(style);
    pickNode("photo");
    main->Mnu_Edit(5);  // すべてのテーマ非表示
    ASSERT_EQ(main->LAYTX->text(), "Q");
    ASSERT_TRUE(main->Check1[2]->isChecked());
    style->Command1->click();
    vtest::procedureOver();
    EXPECT_EQ(main->LAYTX->text(), "Q");
    EXPECT_EQ(m1().CurTheme(1), 3);
    EXPECT_EQ(themes::ui::nodeNumber(*main->TreeView1, main->TreeView1->currentItem()), 4);
    pickNode("photo");

    EXPECT_EQ(main->LAYTX->text(), "photo");
    EXPECT_EQ(main->Label5[7]->text(), "イメージ");
    EXPECT_EQ(m1().CurTheme(1), 2);
    EXPECT_EQ(main->Combo1->count(), 0);
    EXPECT_EQ(main->RMin->text(), "5000");
    EXPECT_EQ(main->RMax->text(), "0");
    EXPECT_EQ(main->Label5[11]->text(), "Serif");
    main->Combo1->setFocus();
    QTest::keyClicks(main->Combo1, "NAME");
    EXPECT_EQ(q.LabelField, "NAME");
    EXPECT_EQ(image.LabelField, "");
    EXPECT_EQ(q.MaxScale, 90000);
    EXPECT_EQ(p.LabelField, "NAME");

    // The project keeps Q's labels.
    EXPECT_EQ(savedLabelFields(), (QStringList{"P=NAME", "photo=", "Q=NAME"}));

    // A theme whose table cannot be read lists no fields, not those of the theme shown before.
    pickNode("P");
    ASSERT_GT(main->Combo1->count(), 0);
    ASSERT_TRUE(QFile::remove(data_.filePath("Q.dbf")));
    dialogs().answerMsgBox(ui::vbOK);
    pickNode("Q");
    EXPECT_EQ(main->LAYTX->text(), "Q");
    EXPECT_EQ(main->Combo1->count(), 0);
}

// A labelled theme whose table cannot be read (gone, or no dBASE table), or whose table lacks its
// field, is picked after an unlabelled theme or after a labelled one. The field list cannot show the
// stored field; the label box still says the theme is labelled, the theme keeps its field, and a
// table that cannot be read is named in a message. An unlabelled theme without a readable table
// lists nothing without a word. The project saved afterwards keeps the fields.
TEST_F(ThemeSheet, AFieldTheListCannotShowStaysTheThemes) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    addView();
    polygonTheme(1, 0, "plain");
    polygonTheme(1, 1, "labelled").LabelField = "NAME";
    polygonTheme(1, 2, "gone").LabelField = "NAME";
    polygonTheme(1, 3, "junk").LabelField = "NAME";
    polygonTheme(1, 4, "nope").LabelField = "NOPE";
    polygonTheme(1, 5, "bare");
    for (const char* moved : {"gone", "bare"})
        ASSERT_TRUE(QFile::rename(data_.filePath(QStringLiteral("%1.dbf").arg(moved)),
                                  data_.filePath(QStringLiteral("%1.dbf.bak").arg(moved))));
    {
        QFile junk(data_.filePath("junk.dbf"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        junk.write("no dBASE table");
    }
    main->LayLstDraw();

    struct Case {
        const char* before;
        const char* picked;
        const char* field;
        bool listed;  // the table's fields are listed
        bool told;    // a message names the table
    } const cases[] = {
        {"plain", "gone", "NAME", false, true},
        {"labelled", "gone", "NAME", false, true},
        {"plain", "junk", "NAME", false, true},
        {"labelled", "junk", "NAME", false, true},
        {"plain", "nope", "NOPE", true, false},
        {"labelled", "nope", "NOPE", true, false},
        {"labelled", "bare", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 after %2").arg(c.picked, c.before).toStdString());
        pickNode(c.before);
        ASSERT_EQ(main->Check1[2]->isChecked(), QLatin1String(c.before) == QLatin1String("labelled"));
        dialogs().clear();
        if (c.told) dialogs().answerMsgBox(ui::vbOK);
        pickNode(c.picked);

        const ThemeRecord& t = m1().ThemeTable(themes::findTheme(m1(), 1, c.picked), 1);
        const bool labelled = *c.field != 0;
        EXPECT_EQ(main->LAYTX->text(), c.picked);
        EXPECT_EQ(t.LabelField, c.field);
        EXPECT_EQ(main->Check1[2]->isChecked(), labelled);
        EXPECT_EQ(main->Check1[2]->text(), labelled ? "使用" : "未使用");
        EXPECT_EQ(main->Combo1->currentIndex(), -1);
        EXPECT_EQ(main->Combo1->count() > 0, c.listed);
        if (c.told) {
            const QString table = vb::displayPath(data_.filePath(QStringLiteral("%1.dbf").arg(c.picked)));
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_TRUE(dialogs().messages()[0].startsWith(QStringLiteral("属性テーブルを開けません：") + table + u'\n'))
                << dialogs().messages()[0].toStdString();
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty());
        }
    }

    EXPECT_EQ(savedLabelFields(), (QStringList{"plain=", "labelled=NAME", "gone=NAME", "junk=NAME", "nope=NOPE", "bare="}));
}

// The style dialog stays open while the user goes to another view's tab: its OK styles the theme
// it was opened for and leaves the panel on the view now active, not on a theme sheet that names
// nothing and holds the other view's values.
TEST_F(ThemeSheet, StyleOkAfterATabSwitchLeavesThePanelOnTheActiveView) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    addView();
    ThemeRecord& p = polygonTheme(1, 0, "P");
    addView();
    polygonTheme(2, 0, "R");
    emit main->SSTab1->tabBarClicked(0);
    main->LayLstDraw();
    pickNode("P");
    main->Style_Open();
    QPointer<SUBF2> style = main->StyleDialog;
    ASSERT_TRUE(style);
    emit main->SSTab1->tabBarClicked(1);
    ASSERT_EQ(main->ActiveView(), 2);
    QTest::mouseClick(style->STYPE3[3], Qt::LeftButton);
    const int16_t current = m1().CurTheme(2);
    style->Command1->click();
    vtest::procedureOver();

    EXPECT_EQ(p.SymStyle, 3);
    // The sheet shows the current theme of the view now active, the one its tree highlights; the view
    // sheet when it has none.
    const int highlighted = themes::ui::nodeNumber(*main->TreeView1, main->TreeView1->currentItem());
    if (current >= 1) {
        EXPECT_TRUE(main->ViewP->isHidden());
        EXPECT_EQ(main->LAYTX->text(), m1().ThemeTable(current - 1, 2).ThemeName);
        EXPECT_EQ(highlighted, current + 1);
    } else {
        EXPECT_FALSE(main->ViewP->isHidden());
        EXPECT_TRUE(main->ThemeP->isHidden());
        EXPECT_EQ(main->VWTXT->text(), "View02");
        EXPECT_EQ(highlighted, 0);
    }
}

TEST_F(ThemeSheet, RenameKeepsNamesUnique) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    addView();
    polygonTheme(1, 0, "alpha");
    ThemeRecord& b = polygonTheme(1, 1, "beta");
    main->ThemePChg("beta");

    main->LAYTX->clear();
    QTest::keyClicks(main->LAYTX, "gamma");
    EXPECT_EQ(textColor(main->LAYTX), QColor(Qt::red));
    EXPECT_EQ(b.ThemeName, "beta");
    QTest::keyClick(main->LAYTX, Qt::Key_Return);
    EXPECT_EQ(textColor(main->LAYTX), QColor(Qt::black));
    EXPECT_EQ(b.ThemeName, "gamma");
    EXPECT_TRUE(layerNames(1).contains("gamma"));
    EXPECT_FALSE(layerNames(1).contains("beta"));

    // Another theme's name (in any case) is not given twice; an empty name keeps the old one.
    enter(main->LAYTX, "ALPHA");
    EXPECT_EQ(b.ThemeName, "ALPHA2");
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "alpha");
    EXPECT_EQ(main->LAYTX->text(), "ALPHA2");
    enter(main->LAYTX, "");
    EXPECT_EQ(b.ThemeName, "ALPHA2");
}

// A name the program gives layers of its own is refused as a theme's name by both renames, the tree's
// popup and the sheet's name box, with a message: the program takes every layer of such a name off
// the map (the temporary layers at the end of an edit step, a theme's selection layer when that
// theme is hidden), and the theme would go with them while it stays marked shown.
TEST_F(ThemeSheet, RenameRefusesTheProgramsOwnLayerNames) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    addView();
    ThemeRecord& a = polygonTheme(1, 0, "alpha");
    ThemeRecord& b = polygonTheme(1, 1, "beta");
    a.SelLayer = QStringLiteral("alphasel");  // a name kept from a project
    const QString told = QStringLiteral("その名前はプログラムが使用するため、テーマ名にできません。");
    const QStringList names{"LTEMP", "pptemp", "DRAWLIN", "DRWALL", "MEJIRUSI", "0MARK", "PNTTEMP", "LINTEMP",
                            "POLTEMP", "TMPS7", "tmps1", "ALPHASEL", b.SelLayer};
    const struct {
        const char* how;
        std::function<void(const QString&)> rename;
    } paths[] = {
        {"popup",
         [&](const QString& name) {
             pickNode("beta");
             dialogs().answerInput(name);
             main->ThemePop_Shown(3);  // テーマ名称変更
         }},
        {"sheet",
         [&](const QString& name) {
             main->ThemePChg("beta");
             enter(main->LAYTX, name);
         }},
    };
    for (const auto& path : paths)
        for (const QString& name : names) {
            SCOPED_TRACE(std::string(path.how) + " " + name.toStdString());
            const qsizetype before = dialogs().messages().size();
            dialogs().answerMsgBox(ui::vbOK);
            path.rename(name);
            EXPECT_EQ(dialogs().messages().mid(before), QStringList{told});
            EXPECT_EQ(b.ThemeName, "beta");
            EXPECT_TRUE(layerNames(1).contains("beta")) << layerNames(1).join(u',').toStdString();
            EXPECT_EQ(b.Shown, 1);
        }
    EXPECT_EQ(main->LAYTX->text(), "beta");
    // A name of its own kind stays allowed.
    enter(main->LAYTX, "LTEMP2");
    EXPECT_EQ(b.ThemeName, "LTEMP2");
}

}  // namespace
