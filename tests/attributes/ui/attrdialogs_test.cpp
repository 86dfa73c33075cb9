// The condition search and statistics dialogs driven through their controls, checked against GDAL,
// and the coding sheet printed to a PDF.
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStyle>
#include <QStandardPaths>

#include "attr_fixture.h"
#include "attributes/codingsheet.h"
#include "attributes/gdal.h"
#include "attributes/search.h"
#include "attributes/tables.h"
#include "platform/dbf/table.h"
#include "platform/vb/text.h"
#include "support/pdfpages.h"

namespace attrtest {
namespace {

// GDAL's aggregates of a query, by column name ("  mn (Real) = -18.0").
std::map<QString, double> ogrAggregates(const QString& shp, const QString& sql) {
    const QString text = QString::fromUtf8(ogr::run("ogrinfo", {"-ro", "-q", "-sql", sql, shp}));
    std::map<QString, double> values;
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed();
        const qsizetype eq = t.indexOf(QStringLiteral(" = "));
        if (eq < 0 || !t.contains(u'(')) continue;
        values[t.section(u' ', 0, 0)] = t.mid(eq + 3).toDouble();
    }
    return values;
}

void clickItem(QListWidget& list, const QString& text) {
    const auto found = list.findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text;
    list.scrollToItem(found.first());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.first()).center());
}

TEST_F(AttrTest, ConditionSearchThroughItsControlsFindsWhatGdalFinds) {
    main->ThemeTool_Click(8);
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("VElms Pro Ver2.00 条件検索　( ctry.shp )"));
    EXPECT_EQ(d->List1->count(), 6);
    EXPECT_EQ(d->LView->ColumnHeaders().Text(1), QStringLiteral("レコード№"));

    // VAL > (the first record's value, 101): the sample list holds every record's value.
    clickItem(*d->List1, QStringLiteral("VAL"));
    EXPECT_EQ(d->List2->count(), 177);
    d->San[2]->click();
    clickItem(*d->List2, QStringLiteral("101"));
    d->San[6]->click();
    clickItem(*d->List1, QStringLiteral("KANA"));
    d->San[1]->click();
    d->Text1->insert(QStringLiteral(" 三の倍数"));  // typed through the input method
    EXPECT_EQ(d->Text1->text(), QStringLiteral("VAL > 101 AND KANA = 三の倍数"));
    d->Command3[0]->click();
    const int expected = ogrCount(QStringLiteral("VAL > 101 AND KANA = '三の倍数'"));
    ASSERT_GT(expected, 0);
    EXPECT_EQ(m1().JyoCount, expected);
    EXPECT_EQ(theme->SelFlags.count(u'1'), expected);
    EXPECT_EQ(d->LView->ListItems().Count(), expected);
    EXPECT_EQ(d->Label1->text(), QStringLiteral("177レコード中 %1件を検出しました").arg(expected));
    // The result line shows whole in the dialog as it opened.
    EXPECT_TRUE(d->rect().contains(d->Label1->geometry()));
    EXPECT_LE(d->Label1->fontMetrics().horizontalAdvance(d->Label1->text()), d->Label1->width());
    EXPECT_EQ(m1().JyoMode, 1);
    // The map window took the result as its selection.
    EXPECT_EQ(m1().SelCount, expected);

    // Within the selection.
    d->Command1->click();
    EXPECT_TRUE(d->Text1->text().isEmpty());
    QTest::keyClicks(d->Text1, QStringLiteral("NUM < 500"));
    d->Command3[2]->click();
    EXPECT_EQ(m1().JyoCount, ogrCount(QStringLiteral("VAL > 101 AND KANA = '三の倍数' AND NUM < 500")));

    // A refused condition changes neither the result nor the flags, and the map window is not
    // told to rebuild its selection from the record list.
    const QString flags = theme->SelFlags;
    const int count = m1().JyoCount;
    const int selected = m1().SelCount;
    const int16_t mode = m1().JyoMode;
    d->Text1->setText(QStringLiteral("NAMAE = 1"));
    dialogs().answerMsgBox(ui::vbOK);
    d->Command3[0]->click();
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("条件式に矛盾があります"));
    EXPECT_EQ(theme->SelFlags, flags);
    EXPECT_EQ(m1().JyoCount, count);
    EXPECT_EQ(m1().JyoMode, mode);
    EXPECT_EQ(m1().SelCount, selected);

    // From the attribute window the open dialog is only brought to the front.
    SUBF3& w = openWindow();
    EXPECT_EQ(SUBF7::showFor(*main, true), d);
    w.Tool_Dispatch(3);
    EXPECT_EQ(main->CondSearch, d);
    d->Command4->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->CondSearch, nullptr);
}

// The condition search open from the theme menu, not modal, behind the attribute window: the
// window's 条件検索 button and its table menu's 条件検索 bring that dialog to the front, raised and
// active, as it stands (the one dialog, still not modal).
TEST_F(AttrTest, TheOpenConditionSearchComesToTheFrontFromTheAttributeWindow) {
    main->Mnu_Theme(4);  // テーマ → 条件検索
    QPointer<SUBF7> d = main->CondSearch;
    ASSERT_TRUE(d);
    SUBF3& w = openWindow();
    const struct {
        const char* what;
        std::function<void()> press;
    } cases[] = {
        {"条件検索 button", [&] { QTest::mouseClick(&(*w.Tool1)(3), Qt::LeftButton); }},
        {"table menu's 条件検索", [&] { w.MnuTbl1[6]->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), main.get());
        c.press();
        QApplication::processEvents();
        ASSERT_TRUE(d);
        EXPECT_EQ(main->CondSearch, d.data());
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->isModal());
        EXPECT_EQ(QApplication::activeWindow(), d.data());
    }
    d->close();
}

// A refused condition selects nothing: neither the hits of the search before it, which the user
// has cleared since, nor, once another theme is picked, the first theme's hits as the other's
// selection, on which a delete would act.
TEST_F(AttrTest, ARefusedConditionBringsNoEarlierHitsBack) {
    SUBF7& d = search(QStringLiteral("NUM < 100"));
    ASSERT_GT(m1().JyoCount, 1);
    ASSERT_EQ(m1().SelCount, m1().JyoCount);
    auto refuse = [&](SUBF7& dialog) {
        dialog.Text1->setText(QStringLiteral("NAMAE = 1"));
        dialogs().answerMsgBox(ui::vbOK);
        dialog.Command3[0]->click();
        EXPECT_EQ(dialogs().messages().last(), QStringLiteral("条件式に矛盾があります"));
    };
    auto nothingSelected = [&](const ThemeRecord& t) {
        EXPECT_EQ(m1().SelCount, 0);
        EXPECT_EQ(t.SelFlags, QString());
        EXPECT_FALSE(layerNames(1).contains(t.SelLayer));
        EXPECT_FALSE(tc.exists(t.SelLayer + QStringLiteral(".shp")));
    };
    // The map toolbar's clear.
    main->MapTool_Click(7);
    nothingSelected(*theme);
    refuse(d);
    nothingSelected(*theme);

    // Another theme picked, searched from a dialog opened for it.
    d.Command4->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ThemeRecord& other = showTheme(1, 1, QStringLiteral("other"), shp);
    main->Sel_Change();
    main->ThemeTool_Click(8);
    ASSERT_NE(main->CondSearch, nullptr);
    refuse(*main->CondSearch);
    nothingSelected(other);
    EXPECT_EQ(theme->SelFlags, QString());
}

// The sample list follows the theme's table as the search does: once the theme is deleted from the
// view, a field clicked offers none of its values, and the user learns why.
TEST_F(AttrTest, TheSampleListOffersNoValuesOfADeletedTheme) {
    main->ThemeTool_Click(8);
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    clickItem(*d->List1, QStringLiteral("NUM"));
    ASSERT_GT(d->List2->count(), 100);
    main->ThemeTool_Click(1);  // the theme deleted from the view
    ASSERT_EQ(m1().ThemeCount(1), 0);
    dialogs().answerMsgBox(ui::vbOK);
    clickItem(*d->List1, QStringLiteral("NUM"));
    EXPECT_EQ(d->List2->count(), 0);
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("検索対象のテーマがありません"));
    d->close();
}

// The table menu's condition search of a theme under shape edit walks the edit's working table:
// whether the edit has switched the theme onto its working copy, or the theme was created new and
// has no file of its own until the edit ends. The map window takes the hits from the working copy.
struct WorkingCopyCase {
    const char* name;
    bool created;
};

class SearchUnderEdit : public AttrTest, public ::testing::WithParamInterface<WorkingCopyCase> {};

TEST_P(SearchUnderEdit, TheTableMenusSearchFindsTheRecordsOfTheWorkingCopy) {
    // The working copy as the start of an edit leaves it (the table's code page with it).
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(data_.filePath(QStringLiteral("ctry") + ext), tc.file(QStringLiteral("SPTEMP/ctry") + ext)));
    QFile::copy(data_.filePath(QStringLiteral("ctry.cpg")), tc.file(QStringLiteral("SPTEMP/ctry.cpg")));
    // The edit has changed a value that the theme's own table does not hold.
    {
        auto rs = dbf::openTable(tc.file(QStringLiteral("SPTEMP/ctry.dbf")), dbf::dbOpenTable, false);
        rs->MoveFirst();
        rs->Edit();
        rs->Fields(QStringLiteral("NUM")).setValue(99999);
        rs->Update();
        rs->Close();
    }
    if (GetParam().created) {
        theme->FilePath = data_.filePath(QStringLiteral("fresh.shp"));  // nothing there yet
        theme->OrgPath.clear();
    } else {
        theme->OrgPath = shp;
        theme->FilePath = tc.file(QStringLiteral("SPTEMP/ctry.shp"));
    }
    theme->EditState = 1;
    ASSERT_EQ(ogrCount(QStringLiteral("NUM = 99999")), 0);

    SUBF3& w = openWindow();
    w.Tbl_Menu(6);
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isModal());
    d->Text1->setText(QStringLiteral("NUM = 99999"));
    d->Command3[0]->click();
    EXPECT_EQ(d->Label1->text(), QStringLiteral("177レコード中 1件を検出しました"));
    EXPECT_EQ(theme->SelFlags, flagsWith(177, {1}));
    ASSERT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().SelList(0), 1);
    EXPECT_EQ(ogrFeatures(tc.file(theme->SelLayer + QStringLiteral(".shp"))), 1);
    EXPECT_TRUE(layerNames(1).contains(theme->SelLayer));
    d->close();
}

INSTANTIATE_TEST_SUITE_P(Themes, SearchUnderEdit,
                         ::testing::Values(WorkingCopyCase{"SwitchedOntoItsWorkingCopy", false},
                                           WorkingCopyCase{"CreatedNew", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The dialog is not modal: a search after the user picked another theme writes the selection of
// the theme it walked, and the map shows it so (its selection layer, read by GDAL, holds the hits).
// The current theme's selection and SelList stay as they were, and no later redraw takes the result
// onto the current theme; once the searched theme is picked again, SelList is what the map shows.
TEST_F(AttrTest, ASearchOnAThemeNoLongerCurrentShowsItsResultOnTheMap) {
    main->ThemeTool_Click(8);
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    // The user makes another theme current meanwhile, with one feature of it selected.
    ThemeRecord& other = showTheme(1, 1, QStringLiteral("other"), shp);
    other.SelFlags = flagsWith(177, {1});
    main->Sel_Change();
    ASSERT_EQ(m1().SelCount, 1);

    d->Text1->setText(QStringLiteral("NUM < 100"));
    d->Command3[0]->click();
    const int hits = ogrCount(QStringLiteral("NUM < 100"));
    ASSERT_GT(hits, 1);
    EXPECT_EQ(theme->SelFlags.count(u'1'), hits);
    EXPECT_EQ(ogrFeatures(tc.file(theme->SelLayer + QStringLiteral(".shp"))), hits);
    EXPECT_TRUE(layerNames(1).contains(theme->SelLayer));

    auto otherKeepsItsSelection = [&] {
        EXPECT_EQ(m1().CurTheme(1), 2);
        EXPECT_EQ(other.SelFlags, flagsWith(177, {1}));
        EXPECT_EQ(m1().SelCount, 1);
        EXPECT_EQ(m1().SelList(0), 1);
    };
    otherKeepsItsSelection();
    EXPECT_EQ(m1().JyoMode, 0);
    window(1).Map1->Refresh();
    otherKeepsItsSelection();

    // The searched theme picked again: its list is its highlight.
    m1().CurTheme(1) = 1;
    main->Sel_Change();
    ASSERT_EQ(m1().SelCount, hits);
    for (int k = 0; k < hits; ++k) EXPECT_EQ(theme->SelFlags[m1().SelList(k) - 1], u'1') << k;
    EXPECT_EQ(ogrFeatures(tc.file(theme->SelLayer + QStringLiteral(".shp"))), hits);

    // The dialog's select-all (its hidden button) on the theme while the other one is current again.
    m1().CurTheme(1) = 2;
    main->Sel_Change();
    d->Ken_All();
    EXPECT_EQ(theme->SelFlags, QString(177, u'1'));
    EXPECT_EQ(ogrFeatures(tc.file(theme->SelLayer + QStringLiteral(".shp"))), 177);
    otherKeepsItsSelection();
    EXPECT_EQ(m1().JyoMode, 0);
}

// Every result box shows a number that reads as its value: whole where it fits, else rounded to the
// digits the box holds, keeping its exponent, never with characters cut off. Numbers of fifteen
// digits and a minimum of 8.437061156E-05, as a theme's real field gives them (country areas).
TEST_F(AttrTest, StatisticsBoxesShowEachValueRoundedToWhatTheBoxHolds) {
    const QString nums = data_.filePath(QStringLiteral("nums.shp"));
    ASSERT_TRUE(vtest::ogrShapefile(nums,
                                    "WKT,AMOUNT\n"
                                    "\"POINT (1 1)\",4012.76558905434\n"
                                    "\"POINT (2 2)\",1234.56789012345\n"
                                    "\"POINT (3 3)\",3301.12345678912\n"
                                    "\"POINT (4 4)\",12045.6283760011\n"
                                    "\"POINT (5 5)\",0.00008437061156\n",
                                    {"-oo", "AUTODETECT_TYPE=YES"}));
    showTheme(1, 1, QStringLiteral("nums"), nums, 0);
    const auto ref = ogrAggregates(nums, QStringLiteral("SELECT MAX(AMOUNT) AS mx, MIN(AMOUNT) AS mn, COUNT(*) AS n, "
                                                        "AVG(AMOUNT) AS av, SUM(AMOUNT) AS sm FROM nums"));
    SUBF3& w = openWindow();
    w.Mnu_Field(3);
    SUBF8* s = child<SUBF8>(w);
    ASSERT_NE(s, nullptr);
    s->Combo1->setCurrentText(QStringLiteral("AMOUNT"));
    s->Command1->click();
    QApplication::processEvents();
    const char* names[5] = {"mx", "mn", "n", "av", "sm"};
    for (int i = 0; i < 5; ++i) {
        const QLabel& box = *s->Label2[i];
        const QString text = box.text();
        SCOPED_TRACE(std::string(names[i]) + " " + text.toStdString());
        // The whole text stands in the box, centred.
        const QRect room = box.contentsRect();
        const QRect drawn = box.style()->itemTextRect(box.fontMetrics(), room, box.alignment(), true, text);
        EXPECT_LE(box.fontMetrics().horizontalAdvance(text), room.width());
        EXPECT_TRUE(room.contains(drawn));
        EXPECT_TRUE(box.alignment() & Qt::AlignHCenter);
        // It reads as GDAL's value, to at least eight significant digits.
        const double value = ref.at(QLatin1String(names[i]));
        EXPECT_NEAR(vb::Val(text), value, 1e-8 * std::abs(value));
    }
    EXPECT_EQ(s->Label2[2]->text(), QStringLiteral("5"));
    EXPECT_TRUE(s->Label2[1]->text().endsWith(QStringLiteral("E-05")));
    s->close();
}

// A selection layer takes the theme table's .cpg along; nothing of it stays in the program folder
// once the program has ended, also when its theme left the view before.
TEST_F(AttrTest, NoSelectionLayerFileStaysAfterTheEnd) {
    search(QStringLiteral("NUM < 100")).close();
    const QString sel = theme->SelLayer;
    ASSERT_TRUE(tc.exists(sel + QStringLiteral(".cpg")));
    main->ThemeTool_Click(1);  // the theme deleted from the view
    ASSERT_EQ(m1().ThemeCount(1), 0);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(QDir(tc.path()).entryList({QStringLiteral("TMPS*")}, QDir::Files), QStringList());
}

TEST_F(AttrTest, StatisticsEqualGdalsForEveryRowWhateverASearchOrAnEditStartLeft) {
    const QString sql = QStringLiteral(
        "SELECT MIN(VAL) AS mn, MAX(VAL) AS mx, COUNT(*) AS n, AVG(VAL) AS av, SUM(VAL) AS sm FROM ctry");
    auto check = [&](SUBF8& s, const QString& where) {
        s.Combo1->setCurrentText(QStringLiteral("VAL"));
        s.Command1->click();
        const auto ref = ogrAggregates(shp, sql + where);
        const char* names[5] = {"mx", "mn", "n", "av", "sm"};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(s.Label2[i]->text().toDouble(), ref.at(QLatin1String(names[i])),
                        1e-9 * std::max(1.0, std::abs(ref.at(QLatin1String(names[i])))))
                << names[i] << " " << s.Label2[i]->text().toStdString();
    };
    SUBF3& w = openWindow();
    w.Mnu_Field(3);
    SUBF8* all = child<SUBF8>(w);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isModal());
    EXPECT_EQ(all->LView->ListItems().Count(), 177);
    check(*all, QString());
    // A text field is refused.
    all->Combo1->setCurrentText(QStringLiteral("name"));
    dialogs().answerMsgBox(ui::vbOK);
    all->Command1->click();
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("選択されたフィールドは数字タイプ項目ではありません"));
    all->close();

    // A search result, then another theme put under edit, whose start selects every record of that
    // theme through the record list: the list and the statistics are still this window's whole
    // table, and no record-list mode is left.
    search(QStringLiteral("VAL > 101")).close();
    ASSERT_EQ(theme->SelFlags.count(u'1'), ogrCount(QStringLiteral("VAL > 101")));
    const QString stations =
        shapefile(QStringLiteral("駅"), {"POINT (1 1)", "POINT (2 2)", "POINT (3 3)", "POINT (4 4)", "POINT (5 5)"});
    showTheme(1, 1, QStringLiteral("駅"), stations, 0);
    main->LayLstDraw();
    pickNode(QStringLiteral("駅"));
    for (int i = 0; i < 2 && (*main->CMBTN1)(6).Tag() != "ON"; ++i)
        QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
    QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);  // ノードの追加: the edit starts
    ASSERT_EQ(m1().ThemeTable(1, 1).EditState, 1);
    EXPECT_EQ(m1().JyoMode, 0);
    w.Tool_Dispatch(4);
    SUBF8* some = child<SUBF8>(w);
    ASSERT_NE(some, nullptr);
    EXPECT_EQ(some->LView->ListItems().Count(), 177);
    check(*some, QString());
    // Sorting the list by a column twice reverses it.
    some->Syu_Sort(4);
    const QString firstUp = some->LView->ListItems()(1).SubItems(4);
    some->Syu_Sort(4);
    EXPECT_NE(some->LView->ListItems()(1).SubItems(4), firstUp);
    some->close();
    // A record-list mode left behind by anything else narrows nothing either.
    m1().JyoMode = 2;
    w.Mnu_Field(3);
    SUBF8* again = child<SUBF8>(w);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m1().JyoMode, 0);
    EXPECT_EQ(again->LView->ListItems().Count(), 177);
    check(*again, QString());
    again->close();
}

// A theme of eight points whose table the engine wrote: numbers with empty cells, negatives, a
// large and a tiny one; dates, logical values and text with empty cells, cases that fold to the
// same text, and numbers as text.
class MixedTableTest : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        if (IsSkipped()) return;
        const QString shp = data_.filePath(QStringLiteral("mixed.shp"));
        QByteArray csv = "WKT,ID\n";
        for (int i = 1; i <= 8; ++i) csv += QStringLiteral("\"POINT (%1 %1)\",%1\n").arg(i).toUtf8();
        ASSERT_TRUE(vtest::ogrShapefile(shp, csv));
        // The table GDAL wrote gives way to the engine's, which holds dates and logical values.
        for (const char* file : {"mixed.dbf", "mixed.cpg"}) QFile::remove(data_.filePath(QString::fromLatin1(file)));
        const QVariant none;
        attrtest::makeTable(data_, QStringLiteral("mixed"),
                            {{"AMOUNT", dbf::dbDouble, 0}, {"CNT", dbf::dbLong, 0}, {"DAY", dbf::dbDate, 0},
                             {"FLAG", dbf::dbBoolean, 0}, {"NAME", dbf::dbText, 12}},
                            {{5.0, 3, QDate(2001, 1, 2), true, "abc"},
                             {none, -2, none, false, "ABC"},
                             {-7.25, none, QDate(1999, 12, 31), none, "10"},
                             {98765432109.0, 10, QDate(1868, 1, 1), true, "9"},
                             {-3.5e-7, 9, none, true, none},
                             {0.1, none, QDate(2024, 2, 29), false, "Abd"},
                             {none, 0, QDate(2000, 1, 1), none, "abc"},
                             {123456.789, -100000, none, false, QStringLiteral("東京")}})
            ->Close();
        showTheme(1, 1, QStringLiteral("mixed"), shp, 0);
    }
    QString table() const { return data_.filePath(QStringLiteral("mixed.dbf")); }
};

// The statistics are those of the listed cells read back as the list shows them (an empty cell as
// 0, a date as its year, a logical value as 0), whatever order the list is sorted in, and for the
// numbers those of GDAL's SQL with an empty cell taken as 0.
TEST_F(MixedTableTest, StatisticsAreThoseOfTheListedCellsInEveryOrder) {
    SUBF3& w = openWindow();
    w.Mnu_Field(3);
    SUBF8* s = child<SUBF8>(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->LView->ListItems().Count(), 8);
    const QString dbf = table();
    auto check = [&](const QString& field, int column, const char* when) {
        SCOPED_TRACE(field.toStdString() + ", " + when);
        s->Combo1->setCurrentText(field);
        s->Command1->click();
        const int n = s->LView->ListItems().Count();
        double maximum = 0, minimum = 0, sum = 0;
        for (int i = 1; i <= n; ++i) {
            const double v = vb::Val(s->LView->ListItems()(i).SubItems(column));
            maximum = i == 1 ? v : std::max(maximum, v);
            minimum = i == 1 ? v : std::min(minimum, v);
            sum += v;
        }
        auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::abs(b); };
        EXPECT_PRED2(near, vb::Val(s->Label2[0]->text()), maximum) << s->Label2[0]->text().toStdString();
        EXPECT_PRED2(near, vb::Val(s->Label2[1]->text()), minimum) << s->Label2[1]->text().toStdString();
        EXPECT_EQ(s->Label2[2]->text(), QString::number(n));
        EXPECT_PRED2(near, vb::Val(s->Label2[4]->text()), sum) << s->Label2[4]->text().toStdString();
        EXPECT_PRED2(near, vb::Val(s->Label2[3]->text()), sum / n) << s->Label2[3]->text().toStdString();
        if (field == QStringLiteral("AMOUNT") || field == QStringLiteral("CNT")) {
            const QList<QStringList> g = attrtest::sqlite(
                dbf, QStringLiteral("SELECT MAX(COALESCE(%1, 0)), MIN(COALESCE(%1, 0)), SUM(COALESCE(%1, 0)) FROM mixed")
                         .arg(field));
            ASSERT_EQ(g.size(), 2);
            EXPECT_PRED2(near, maximum, g[1][0].toDouble());
            EXPECT_PRED2(near, minimum, g[1][1].toDouble());
            EXPECT_PRED2(near, sum, g[1][2].toDouble());
        }
    };
    const QStringList numeric = {"AMOUNT", "CNT", "DAY", "FLAG"};
    for (int f = 0; f < numeric.size(); ++f) check(numeric[f], f + 1, "table order");
    EXPECT_EQ(s->Label2[0]->text(), QStringLiteral("0")) << "logical values count as 0";
    s->Syu_Sort(5);
    s->Syu_Sort(1);
    s->Syu_Sort(1);
    for (int f = 0; f < numeric.size(); ++f) check(numeric[f], f + 1, "sorted");
    s->close();
}

// A hit list shows its records as a list of its own items showed them, in every order its column
// headers sort it into: by the text of a column without regard to case, rows of equal text keeping
// the order they had, the same column twice reversing. The statistics list shows every record, the
// condition search's list the records the search found.
TEST_F(MixedTableTest, HitListsSortAsAListOfTheirOwnItems) {
    // The records listed as items, one by one, under the list's columns.
    auto itemsOf = [&](ui::ListView& list, const std::vector<int>& records) {
        auto items = std::make_unique<ui::ListView>();
        for (int c = 1; c <= list.ColumnHeaders().Count(); ++c)
            items->ColumnHeaders().Add(list.ColumnHeaders().Text(c), list.ColumnHeaders().Width(c));
        const dbf::RecordsetPtr rs = dbf::openTable(table());
        for (int r : records) {
            rs->setAbsolutePosition(r - 1);
            ui::ListItem item = items->ListItems().Add(attributes::recordNumberText(r));
            for (int j = 0; j < rs->Fields().Count(); ++j) item.setSubItems(j + 1, dbf::valueText(rs->Fields(j).Value()));
        }
        rs->Close();
        return items;
    };
    auto rowsOf = [](ui::ListView& list) {
        QList<QStringList> rows;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            QStringList cells{list.ListItems()(i).Text()};
            for (int k = 1; k <= 5; ++k) cells << list.ListItems()(i).SubItems(k);
            rows << cells;
        }
        return rows;
    };
    // The header clicks of a dialog, each on its list and, as the dialog takes a click, on the items.
    auto clicks = [&](ui::ListView& list, const std::vector<int>& records, const std::function<void(int)>& click,
                      const int16_t& last) {
        const auto items = itemsOf(list, records);
        ASSERT_EQ(rowsOf(list), rowsOf(*items));
        for (int column : {5, 5, 1, 0, 3, 3, 2, 5, 4}) {
            SCOPED_TRACE(column);
            const bool reverse = column == last;
            click(column);
            items->setSorted(true);
            if (reverse) items->setSortOrder(items->SortOrder() == ui::lvwAscending ? ui::lvwDescending : ui::lvwAscending);
            items->setSortKey(column);
            EXPECT_EQ(rowsOf(list), rowsOf(*items));
        }
    };

    SUBF3& w = openWindow();
    w.Tool_Dispatch(4);
    SUBF8* s = child<SUBF8>(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rowsOf(*s->LView)[3], (QStringList{"000004", "98765432109", "10", "1868/01/01", "True", "9"}));
    EXPECT_EQ(rowsOf(*s->LView)[1][1], QString()) << "an empty cell";
    {
        SCOPED_TRACE("statistics");
        clicks(*s->LView, {1, 2, 3, 4, 5, 6, 7, 8}, [&](int column) { s->Syu_Sort(column); }, main->LastSortKey);
    }
    s->close();
    w.close();

    SUBF7& d = search(QStringLiteral("CNT < 5"));
    ASSERT_EQ(d.Label1->text(), QStringLiteral("8レコード中 4件を検出しました"));
    EXPECT_EQ(rowsOf(*d.LView)[3], (QStringList{"000008", "123456.789", "-100000", "", "False", QStringLiteral("東京")}));
    {
        SCOPED_TRACE("condition search");
        clicks(*d.LView, {1, 2, 7, 8}, [&](int column) { d.Ken_Sort(column); }, main->SortCol);
    }
    // A search after the sorts lists its hits in record order again.
    d.Command3[0]->click();
    EXPECT_EQ(rowsOf(*d.LView), rowsOf(*itemsOf(*d.LView, {1, 2, 7, 8})));
    d.Ken_Clear();
    EXPECT_EQ(d.LView->ListItems().Count(), 0);
}

TEST(CodingSheet, FieldsAndPages) {
    const auto f = attributes::codingFields({"Page", "id", "PAGE ", "Id1", "page"});
    EXPECT_EQ(f.page, 4);
    EXPECT_EQ(f.id, 1);
    EXPECT_EQ(attributes::codingFields({"pAGE", "ID"}).page, -1);
    const std::pair<int, int> pages[] = {{0, 0}, {1, 1}, {51, 1}, {52, 2}, {53, 2}, {104, 3}, {177, 4}};
    for (const auto& [records, count] : pages) EXPECT_EQ(attributes::codingPages(records), count) << records;
}

// The pages of a PDF as pdftotext reads them, one string a page (poppler-utils).
QStringList pdfPages(const QString& pdf) {
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    if (!text.waitForFinished() || text.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The top left corner of each word on the first page of a PDF, in points (the first of each text).
std::map<QString, QPointF> firstPageWords(const QString& pdf) {
    QProcess text;
    text.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    if (!text.waitForFinished()) return {};
    std::map<QString, QPointF> words;
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]+)</word>"));
    for (auto it = word.globalMatch(QString::fromUtf8(text.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        words.try_emplace(m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return words;
}

class CodingSheetPrint : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        if (IsSkipped()) return;
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    }
    // A theme of the first `records` countries whose PAGE and ID are Japanese text, and its window.
    SUBF3& openSheetTable(int records) {
        const QString path = data_.filePath(QStringLiteral("sheet%1.shp").arg(records));
        ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", "-dialect", "SQLite", "-sql",
                             QStringLiteral("SELECT Geometry, '図郭' || (rowid / 10 + 1) AS PAGE, "
                                            "'番号' || (rowid + 1) AS ID FROM countries LIMIT %1").arg(records),
                             path, QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp")});
        showTheme(1, 0, QStringLiteral("sheet%1").arg(records), path);
        return openWindow();
    }
    // The printer dialog of the window's file menu, answered with a PDF file (or a printer).
    void choose(SUBF3& w, const QString& pdf, const QString& printerName = {}) {
        ui::ScriptedDialogs::CommonAnswer printer;
        printer.FileName = pdf;
        printer.PrinterName = printerName;
        printer.Orientation = 2;
        dialogs().answerCommon(printer);
        w.Mnu_File(0);
    }
    // "PAGE ID" of every record, in the recordset's order.
    static QStringList rows(SUBF3& w) {
        QStringList out;
        const dbf::RecordsetPtr rs = w.Data1->Recordset();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            out << dbf::valueText(rs->Fields(QStringLiteral("PAGE")).Value()) + u' ' +
                       dbf::valueText(rs->Fields(QStringLiteral("ID")).Value());
        return out;
    }
};

// 52 records a page: a page that fills up is followed by another, so 52 records give a second page
// with the ruling only; an empty table prints nothing and says nothing.
TEST_F(CodingSheetPrint, PagesOfFiftyTwoRecordsToThePdfOfThePrinterDialog) {
    const struct {
        int records;
        std::vector<int> perPage;  // the records each page carries
    } cases[] = {{0, {}}, {3, {3}}, {52, {52, 0}}, {53, {52, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        SUBF3& w = openSheetTable(c.records);
        const QString pdf = data_.filePath(QStringLiteral("sheet%1.pdf").arg(c.records));
        choose(w, pdf);
        const QStringList values = c.records ? rows(w) : QStringList();
        const qsizetype shown = dialogs().messages().size();
        w.Mnu_File(1);
        EXPECT_EQ(dialogs().messages().size(), shown);
        if (c.perPage.empty()) {
            EXPECT_FALSE(QFileInfo::exists(pdf));
            w.close();
            continue;
        }
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), qsizetype(c.perPage.size()));
        int record = 0;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QString& page = pages[p];
            // (pdftotext lays the ideographic spaces out as blanks)
            EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("【\\s+コーディングシート\\s+】"))))
                << page.toStdString();
            EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("TILE\\s+SEQ"))));
            EXPECT_EQ(page.count(QStringLiteral("図郭")), c.perPage[p]);
            // Each record's row: its PAGE under TILE, its ID under SEQ, in the table's order.
            qsizetype at = 0;
            for (int k = 0; k < c.perPage[p]; ++k, ++record) {
                const QStringList pair = values[record].split(u' ');
                const QRegularExpression row(QRegularExpression::escape(pair[0]) + QStringLiteral("\\s+") +
                                             QRegularExpression::escape(pair[1]) + QStringLiteral("\\b"));
                const QRegularExpressionMatch m = row.match(page, at);
                ASSERT_TRUE(m.hasMatch()) << values[record].toStdString() << "\n" << page.toStdString();
                at = m.capturedEnd();
            }
        }
        EXPECT_TRUE(w.Data1->Recordset()->Eof());
        w.close();
    }
    // The places on the sheet, in twips (20 a point) from each other: SEQ 1000 right of TILE, the
    // first record 150 below the titles, a row 200 high.
    const auto words = firstPageWords(data_.filePath(QStringLiteral("sheet53.pdf")));
    for (const char* w : {"TILE", "SEQ", "図郭1", "番号1", "番号2"}) ASSERT_TRUE(words.count(QString::fromUtf8(w))) << w;
    const auto at = [&](const char* w) { return words.at(QString::fromUtf8(w)) * 20; };
    EXPECT_NEAR(at("SEQ").x() - at("TILE").x(), 1000, 10);
    EXPECT_NEAR(at("番号1").x() - at("図郭1").x(), 1000, 10);
    EXPECT_NEAR(at("図郭1").x(), at("TILE").x(), 10);
    EXPECT_NEAR(at("図郭1").y() - at("TILE").y(), 150, 10);
    EXPECT_NEAR(at("番号2").y() - at("番号1").y(), 200, 10);
}

// The printer dialog's Cancel keeps the last choice and prints nothing; a file or printer the sheet
// cannot be printed on is named in a message.
TEST_F(CodingSheetPrint, CancelKeepsTheChoiceAndAFailedPrintSaysSo) {
    SUBF3& w = openSheetTable(3);
    const QString pdf = data_.filePath(QStringLiteral("kept.pdf"));
    choose(w, pdf);
    dialogs().cancelCommon();
    w.Mnu_File(0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(dialogs().messages().isEmpty());
    w.Mnu_File(1);
    EXPECT_EQ(pdfPages(pdf).size(), 1);

    const struct {
        QString pdf, printer, message;
    } failures[] = {
        {QStringLiteral("/nonexistent-folder/x/sheet.pdf"), {},
         QStringLiteral("PDFファイル /nonexistent-folder/x/sheet.pdf に書き込めません：処理中止")},
        {{}, QStringLiteral("no-such-printer"), QStringLiteral("プリンタ no-such-printer に印刷できません：処理中止")},
    };
    for (const auto& f : failures) {
        choose(w, f.pdf, f.printer);
        dialogs().answerMsgBox(ui::vbOK);
        w.Mnu_File(1);
        EXPECT_EQ(dialogs().messages().last(), f.message);
    }
}

// The sheet is printed on the paper the printer dialog chose, in its orientation.
TEST_F(CodingSheetPrint, SheetTakesThePaperTheDialogChose) {
    if (!vtest::havePdfTools()) GTEST_SKIP() << "poppler-utils not installed";
    SUBF3& w = openSheetTable(3);
    const struct {
        QPageSize::PageSizeId paper;
        int orientation;
        QSizeF points;  // the page as it stands
    } cases[] = {{QPageSize::A3, 2, {1190.55, 841.89}}, {QPageSize::B4, 1, {708.66, 1000.63}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        const QString pdf = data_.filePath(QStringLiteral("paper%1.pdf").arg(c.paper));
        ui::ScriptedDialogs::CommonAnswer printer;
        printer.FileName = pdf;
        printer.PaperSize = QPageSize(c.paper);
        printer.Orientation = c.orientation;
        printer.ColorMode = 1;
        dialogs().answerCommon(printer);
        w.Mnu_File(0);
        w.Mnu_File(1);
        EXPECT_TRUE(dialogs().messages().isEmpty());
        const QList<QSizeF> pages = vtest::pdfPageSizes(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_NEAR(pages[0].width(), c.points.width(), 0.5);
        EXPECT_NEAR(pages[0].height(), c.points.height(), 0.5);
    }
}

TEST_F(AttrTest, CodingSheetNeedsAPageField) {
    const QString plain = data_.filePath(QStringLiteral("plain.shp"));
    ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", plain, QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp")});
    showTheme(1, 0, QStringLiteral("plain"), plain);
    SUBF3& w = openWindow();
    dialogs().answerMsgBox(ui::vbOK);
    w.Coding_Print();
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("PAGEフィールドが存在しません：処理中止"));
}

// The user's way through the attribute side: the table of a theme, a search, its statistics.
TEST_F(AttrTest, AttributesScenario) {
    VTEST_SCENARIO_ONLY();
    theme->SelFlags = flagsWith(177, {3, 7, 12});
    m1().SelCount = 3;
    SUBF3& w = openWindow();
    w.setGeometry(330, 0, 620, 440);
    QApplication::processEvents();
    vtest::scenarioShot(*main, QStringLiteral("01-attribute-window"));
    w.Tool_Dispatch(6);
    w.Combo1->setCurrentText(QStringLiteral("VAL"));
    w.Check1[1]->click();
    QApplication::processEvents();
    vtest::scenarioShot(*main, QStringLiteral("02-sort-panel"));
    w.Command6->click();
    (*w.Tool1)(9).click();
    QApplication::processEvents();
    vtest::scenarioShot(*main, QStringLiteral("03-sorted-with-highlight"));

    (*w.Tool1)(3).click();
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    clickItem(*d->List1, QStringLiteral("KANA"));
    d->San[1]->click();
    d->Text1->insert(QStringLiteral(" 三の倍数"));  // typed through the input method
    d->Command3[0]->click();
    QApplication::processEvents();
    vtest::scenarioShot(*d, QStringLiteral("04-condition-search"));
    d->Command6->click();

    (*w.Tool1)(4).click();
    SUBF8* s = child<SUBF8>(w);
    ASSERT_NE(s, nullptr);
    s->Combo1->setCurrentText(QStringLiteral("VAL"));
    s->Command1->click();
    QApplication::processEvents();
    vtest::scenarioShot(*s, QStringLiteral("05-statistics"));
    s->close();
}

}  // namespace
}  // namespace attrtest
