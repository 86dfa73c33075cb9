// The attribute window on a real table: opening from the theme toolbar, CP932 values, the selection
// in both directions, sort with highlight, and the copy written back only where it belongs.
#include <QMdiArea>
#include <QRegularExpression>
#include <QProcess>

#include <optional>

#include "attr_fixture.h"
#include "attributes/codingsheet.h"
#include "editing/workcopy.h"
#include "platform/dbf/dao.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/widget/mapcontrol.h"
#include "support/tablerows.h"

namespace attrtest {
namespace {

using ::testing::ElementsAre;

TEST_F(AttrTest, OpensFromTheThemeToolbarAndShowsEveryRowWithItsJapaneseText) {
    SUBF3& w = openWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("属性情報ctry.DBF"));
    EXPECT_EQ(w.Tag, QStringLiteral("1"));
    EXPECT_TRUE(main->MdiArea->subWindowList().contains(&w));
    EXPECT_TRUE(tc.exists("DBTEMP.dbf"));
    EXPECT_TRUE(m1().AttrWindows.UBound() == 1 && m1().AttrWindows(1) == nullptr);

    // Every row and field as GDAL reads the same table.
    const QList<QStringList> ref = ogr::parseCsv(QString::fromUtf8(
        ogr::run("ogr2ogr", {"-f", "CSV", "/vsistdout/", shp, "-select", "name,KANA,VAL"})));
    ASSERT_EQ(ref.size(), 178);
    const ui::DBGridModel& model = *w.TDBGrid1->gridModel();
    ASSERT_EQ(model.rowCount(), 177);
    const QStringList header = {"id", "name", "NUM", "VAL", "KANA", "PAGE"};
    for (int c = 0; c < header.size(); ++c) EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), header[c]);
    for (int r = 0; r < 177; ++r) {
        EXPECT_EQ(model.data(model.index(r, 1)).toString(), ref[r + 1][0]) << r;
        EXPECT_EQ(model.data(model.index(r, 4)).toString(), ref[r + 1][1]) << r;
        EXPECT_DOUBLE_EQ(model.data(model.index(r, 3)).toString().toDouble(), ref[r + 1][2].toDouble()) << r;
    }
    EXPECT_EQ(model.data(model.index(2, 4)).toString(), QStringLiteral("三の倍数"));  // W. Sahara, 732
}

TEST_F(AttrTest, SelectedFeaturesAreMarkedAndTheStepButtonsWrap) {
    setFlags(*theme, flagsWith(177, {2, 4}));
    m1().SelCount = 2;
    SUBF3& w = openWindow();  // marks at load
    EXPECT_THAT(markedRecords(w), ElementsAre(2, 4));
    EXPECT_THAT(w.SelRecNos, ElementsAre(2, 4));
    dbf::Recordset& rs = *w.Data1->Recordset();
    EXPECT_EQ(rs.AbsolutePosition(), 0);

    // From row 1: +1, +2, then round to row 2; backwards from row 2 round to row 4, then row 2.
    std::vector<int> rows;
    for (QPushButton* b : {w.Command10, w.Command10, w.Command10, w.Command11, w.Command11}) {
        b->click();
        rows.push_back(rs.AbsolutePosition() + 1);
        EXPECT_EQ(w.TDBGrid1->currentIndex().row(), rs.AbsolutePosition());
    }
    EXPECT_THAT(rows, ElementsAre(2, 4, 2, 4, 2));

    // Cleared, the kept rows still lead the steps; select all marks every row.
    (*w.Tool1)(1).click();
    EXPECT_EQ(w.TDBGrid1->SelBookmarks().Count(), 0);
    w.Command10->click();
    EXPECT_THAT(markedRecords(w), ElementsAre(4));
    w.Tool_Dispatch(0);
    EXPECT_EQ(w.TDBGrid1->SelBookmarks().Count(), 177);
}

// A click on grid rows changes the grid's row selection and nothing else: the selection a
// condition search made stays the theme's selection, on the map (its selection layer, read by GDAL)
// and in the lists.
TEST_F(AttrTest, ClickingGridRowsLeavesTheThemesSelectionAsTheSearchMadeIt) {
    SUBF7& d = search(QStringLiteral("NUM < 100"));
    const int hits = ogrCount(QStringLiteral("NUM < 100"));
    ASSERT_GT(hits, 3);
    ASSERT_EQ(m1().SelCount, hits);
    const QString flags = theme->SelFlags;
    std::vector<int32_t> selList, jyoList;
    for (int i = 0; i < hits; ++i) {
        selList.push_back(m1().SelList(i));
        jyoList.push_back(m1().JyoList(i));
    }
    const QString selLayer = tc.file(theme->SelLayer + QStringLiteral(".shp"));
    ASSERT_EQ(ogrFeatures(selLayer), hits);
    d.close();

    SUBF3& w = openWindow();
    ui::DBGrid& grid = *w.TDBGrid1;
    auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, grid.visualRect(grid.model()->index(row, 1)).center());
    };
    clickRow(2, {});
    EXPECT_THAT(markedRecords(w), ElementsAre(3));
    clickRow(5, Qt::ControlModifier);
    EXPECT_THAT(markedRecords(w), ElementsAre(3, 6));
    // The grid's current row follows the click, and the recordset with it.
    EXPECT_EQ(w.Data1->Recordset()->AbsolutePosition(), 5);
    // Shift extends from the last row clicked; a plain click starts afresh.
    clickRow(7, Qt::ShiftModifier);
    EXPECT_THAT(markedRecords(w), ElementsAre(3, 6, 7, 8));
    clickRow(0, {});
    EXPECT_THAT(markedRecords(w), ElementsAre(1));

    EXPECT_EQ(theme->SelFlags, flags);
    EXPECT_EQ(m1().SelCount, hits);
    EXPECT_EQ(m1().JyoCount, hits);
    for (int i = 0; i < hits; ++i) {
        EXPECT_EQ(m1().SelList(i), selList[i]) << i;
        EXPECT_EQ(m1().JyoList(i), jyoList[i]) << i;
    }
    EXPECT_TRUE(layerNames(1).contains(theme->SelLayer));
    EXPECT_EQ(ogrFeatures(selLayer), hits);
}

// With nothing selected the highlight takes the rows lit before away (and the rows kept for the
// steps), and leaves the current row where it is.
TEST_F(AttrTest, HighlightWithNothingSelectedClearsTheRowsLitBefore) {
    setFlags(*theme, flagsWith(177, {2, 4}));
    m1().SelCount = 2;
    SUBF3& w = openWindow();
    ASSERT_THAT(markedRecords(w), ElementsAre(2, 4));
    w.Jump_Click(1);
    const int row = w.Data1->Recordset()->AbsolutePosition();
    // The map toolbar's clear-selection button.
    main->MapTool_Click(7);
    ASSERT_EQ(m1().SelCount, 0);
    (*w.Tool1)(9).click();
    EXPECT_EQ(w.TDBGrid1->SelBookmarks().Count(), 0);
    EXPECT_EQ(w.Data1->Recordset()->AbsolutePosition(), row);
    w.Command10->click();
    EXPECT_EQ(w.TDBGrid1->SelBookmarks().Count(), 0);
    EXPECT_EQ(w.Data1->Recordset()->AbsolutePosition(), row);
}

TEST_F(AttrTest, HighlightAfterASortMarksTheFlaggedRecords) {
    setFlags(*theme, flagsWith(177, {1, 5, 100}));
    m1().SelCount = 3;
    SUBF3& w = openWindow();
    // The sort panel: name descending, no second key.
    w.Tool_Dispatch(6);
    EXPECT_TRUE(w.Picture1->isVisibleTo(&w));
    EXPECT_EQ(w.Combo2->itemText(0), QStringLiteral("なし"));
    w.Combo1->setCurrentText(QStringLiteral("name"));
    w.Check1[1]->click();
    EXPECT_FALSE(w.Check1[0]->isChecked());
    w.Command6->click();
    EXPECT_FALSE(w.Picture1->isVisibleTo(&w));
    EXPECT_TRUE(w.Data1->ReadOnly());
    dbf::Recordset& rs = *w.Data1->Recordset();
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields("name").Value().toString(), QStringLiteral("Zimbabwe"));

    (*w.Tool1)(1).click();
    (*w.Tool1)(9).click();
    EXPECT_THAT(markedRecords(w), ElementsAre(1, 5, 100));
    // The steps go to them in the order shown: names descending.
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        w.Command10->click();
        names << rs.Fields("name").Value().toString();
    }
    QStringList expected = names;
    std::sort(expected.begin(), expected.end(), std::greater<>());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), 3);
}

// Highlighting after a condition search lights the hits and nothing else: the row lit by the marking
// at load goes.
TEST_F(AttrTest, HighlightAfterAConditionSearchLightsTheHitsOnly) {
    setFlags(*theme, flagsWith(177, {1}));
    m1().SelCount = 1;
    SUBF3& w = openWindow();
    ASSERT_THAT(markedRecords(w), ElementsAre(1));

    (*w.Tool1)(3).click();
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    d->Text1->setText(QStringLiteral("NUM <= 31"));
    d->Command3[0]->click();
    // GDAL's hits, by record number (its feature ids count from 0).
    std::vector<int> hits;
    const QString listing = QString::fromUtf8(ogr::run("ogrinfo", {"-ro", "-q", "-where", "NUM <= 31", shp, "ctry"}));
    static const QRegularExpression feature(QStringLiteral("OGRFeature\\(ctry\\):(\\d+)"));
    for (auto it = feature.globalMatch(listing); it.hasNext();) hits.push_back(it.next().captured(1).toInt() + 1);
    ASSERT_EQ(hits.size(), 6u);
    ASSERT_EQ(std::count(hits.begin(), hits.end(), 1), 0);
    EXPECT_EQ(m1().SelCount, 6);

    (*w.Tool1)(9).click();
    EXPECT_EQ(markedRecords(w), hits);
    EXPECT_EQ(w.TDBGrid1->SelBookmarks().Count(), 6);
    d->close();
}

TEST_F(AttrTest, EachWindowShowsAndCountsItsOwnTable) {
    SUBF3& first = openWindow();
    // A second theme, a table of the countries below 100.
    const QString small = data_.filePath(QStringLiteral("small.shp"));
    ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", "-dialect", "SQLite", "-sql",
                         CountriesSql + QStringLiteral(" WHERE CAST(id AS integer) < 100"), small,
                         QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp")});
    showTheme(1, 1, QStringLiteral("small"), small);
    SUBF3& second = openWindow();
    EXPECT_EQ(second.TblName, QStringLiteral("DBTEMP_2"));
    const int smallRows = ogrCount(QStringLiteral("NUM < 100"));
    ASSERT_GT(smallRows, 0);
    EXPECT_EQ(second.TDBGrid1->gridModel()->rowCount(), smallRows);
    EXPECT_EQ(first.TDBGrid1->gridModel()->rowCount(), 177);

    // The statistics of the first window count its own table.
    first.Tool_Dispatch(4);
    SUBF8* stats = child<SUBF8>(first);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->LView->ListItems().Count(), 177);
    stats->close();

    second.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tc.exists("DBTEMP_2.dbf"));
    EXPECT_EQ(m1().AttrWindows(1), nullptr);
    EXPECT_EQ(m1().AttrCount, 2);
}

// ---- write-back ----------------------------------------------------------------------------------

TEST_F(AttrTest, ClosingDuringAShapeEditLeavesTheWorkingTableAlone) {
    const QString work = tc.file("SPTEMP/ctry.dbf");
    ASSERT_TRUE(QFile::copy(data_.filePath("ctry.dbf"), work));
    theme->EditState = 1;
    SUBF3& w = openWindow();
    EXPECT_EQ(w.TDBGrid1->gridModel()->rowCount(), 177);
    // The shape edit writes its table meanwhile (a row added for a new shape).
    {
        auto rs = dbf::openTable(work, dbf::dbOpenTable, false);
        rs->AddNew();
        rs->Update();
        rs->Close();
    }
    const QByteArray edited = tc.readFile("SPTEMP/ctry.dbf");
    w.close();
    EXPECT_EQ(tc.readFile("SPTEMP/ctry.dbf"), edited);
}

TEST_F(AttrTest, TableEditGoesBackThroughTheWorkingTableOnlyFromItsOwnWindow) {
    SUBF3& w = openWindow();
    SUBF3& other = openWindow();
    w.Tbl_Menu(0);
    EXPECT_EQ(theme->EditState, 2);
    EXPECT_FALSE(w.MnuTbl1[0]->isVisible());
    EXPECT_TRUE(w.MnuTbl1[1]->isVisible());
    QFile own(data_.filePath("ctry.dbf"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(tc.readFile("SPTEMP/ctry.dbf"), own.readAll());

    // The hidden edit button makes the grid editable; a cell edit goes into the window's copy.
    w.Tool_Dispatch(8);
    ui::DBGridModel& model = *w.TDBGrid1->gridModel();
    ASSERT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("フィジー"))) << model.editError;

    // The other window is no party to the edit: its closing writes nothing.
    const QByteArray before = tc.readFile("SPTEMP/ctry.dbf");
    other.close();
    EXPECT_EQ(tc.readFile("SPTEMP/ctry.dbf"), before);

    // Saving: the working table and the theme's own table take the edit; the layer is back.
    dialogs().answerMsgBox(ui::vbYes);
    w.Tbl_Menu(2);
    EXPECT_EQ(dbf::openTable(data_.filePath("ctry.dbf"))->Fields("name").Value().toString(), QStringLiteral("フィジー"));
    EXPECT_EQ(dbf::openTable(tc.file("SPTEMP/ctry.dbf"))->Fields("name").Value().toString(), QStringLiteral("フィジー"));
    EXPECT_TRUE(layerNames(1).contains(QStringLiteral("ctry")));
    EXPECT_EQ(theme->EditState, 2);

    // Ending without saving: the edit stops, nothing more is written.
    dialogs().answerMsgBox(ui::vbNo);
    w.Tbl_Menu(1);
    EXPECT_EQ(theme->EditState, 0);
    EXPECT_TRUE(w.MnuTbl1[0]->isVisible());
    EXPECT_TRUE(w.TDBGrid1->Italic());
}

// A table edit under way is not lost unasked: the program's end and a new project ask as they ask
// about a shape edit. Cancel keeps everything; Yes writes the rows back into the theme's own table
// (GDAL reads them there), from the window that carries the edit or, once that window is closed,
// from the working table it left them in.
class TableEditAtTheEnd : public AttrTest {
protected:
    // The table edit, with the first row's name changed in the grid.
    SUBF3& editFirstName() {
        SUBF3& w = openWindow();
        w.Tbl_Menu(0);
        w.Tool_Dispatch(8);
        ui::DBGridModel& model = *w.TDBGrid1->gridModel();
        EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("フィジー"))) << model.editError;
        return w;
    }
    QString firstName() { return ogr::rows(shp).value(1).value(1); }
    const QStringList question{QStringLiteral("編集中のテーマがあります、編集内容を保存しますか。:ctry")};
};

TEST_F(TableEditAtTheEnd, TheProgramsEndSavesItFromItsWindow) {
    ASSERT_NE(firstName(), QStringLiteral("フィジー"));
    SUBF3& w = editFirstName();
    dialogs().answerMsgBox(ui::vbCancel);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(dialogs().messages(), question);
    EXPECT_EQ(theme->EditState, 2);
    EXPECT_TRUE(w.TableEditOwner);

    dialogs().answerMsgBox(ui::vbYes);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(dialogs().messages(), question + question);
    EXPECT_EQ(firstName(), QStringLiteral("フィジー"));
}

TEST_F(TableEditAtTheEnd, ANewProjectSavesItFromTheWorkingTable) {
    SUBF3& w = editFirstName();
    w.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(theme->EditState, 2);
    dialogs().answerMsgBox(ui::vbCancel);
    main->Mnu_File(0);
    EXPECT_EQ(dialogs().messages(), question);
    EXPECT_EQ(m1().ViewCount, 1);
    EXPECT_NE(firstName(), QStringLiteral("フィジー"));

    dialogs().answerMsgBox(ui::vbYes);
    main->Mnu_File(0);
    EXPECT_EQ(m1().ViewCount, 0);
    EXPECT_EQ(firstName(), QStringLiteral("フィジー"));
}

TEST_F(AttrTest, ATableEditCannotStartWhileTheShapesAreUnderEdit) {
    SUBF3& w = openWindow();
    theme->EditState = 1;
    dialogs().answerMsgBox(ui::vbOK);
    w.Tbl_Menu(0);
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("編集中のテーマです、テーブルの編集は出来ません"));
    EXPECT_EQ(theme->EditState, 1);
    EXPECT_FALSE(w.TableEditOwner);
    EXPECT_FALSE(tc.exists("SPTEMP/ctry.dbf"));
}

// A SPTEMP made after the start that a run of another program folder took first (its SPTEMP a link
// to it) is that run's: the table edit is refused where it begins, told as the shape edit is told,
// and nothing starts.
TEST_F(AttrTest, ATableEditCannotStartInAWorkingFolderAnotherRunHolds) {
    SUBF3& w = openWindow();
    const QString work = tc.file("SPTEMP");
    ASSERT_TRUE(QDir(work).removeRecursively());
    ASSERT_EQ(ctx().folder.take(), "");
    ASSERT_TRUE(QDir().mkdir(work));
    vtest::TestContext other;
    ASSERT_TRUE(QDir(other.file("SPTEMP")).removeRecursively());
    ASSERT_TRUE(QFile::link(work, other.file("SPTEMP")));
    ASSERT_EQ(other.context().folder.take(), "");

    dialogs().answerMsgBox(ui::vbOK);
    w.Tbl_Menu(0);
    const QString held = "このフォルダの VelmsLt は既に実行中です：\n" + work + "\n実行中の VelmsLt をお使いください。";
    ASSERT_EQ(dialogs().messages(), QStringList{held});
    EXPECT_EQ(dialogs().shown().back().message.style, ui::vbOKOnly | ui::vbExclamation);
    EXPECT_EQ(theme->EditState, 0);
    EXPECT_FALSE(w.TableEditOwner);
    EXPECT_FALSE(w.MnuTbl1[1]->isVisible());  // 編集を終了
    EXPECT_FALSE(tc.exists("SPTEMP/ctry.dbf"));

    // The shape edit's refusal is the same.
    dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::refusesShapeEdit(ctx(), *theme));
    EXPECT_EQ(dialogs().messages(), (QStringList{held, held}));
}

// A table edit's write that fails is told, with its cause, and nothing is taken for done: a start
// whose working table cannot be written starts no edit; a save (編集の終了 → はい, or 編集内容を保存)
// that cannot replace the theme's table leaves the edit on, the rows shown again and the theme's
// layer back on the map.
TEST_F(AttrTest, ATableEditsWriteThatFailsIsToldAndTheEditGoesOn) {
    const struct {
        const char* what;
        int16_t command;  // 0 the start, 1 the end, 2 the save
    } cases[] = {{"the start", 0}, {"編集の終了", 1}, {"編集内容を保存", 2}};
    const QString ownDbf = data_.filePath("ctry.dbf");
    const QByteArray own = mapviewtest::bytes(ownDbf);
    SUBF3& w = openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().clear();
        if (c.command == 0) {
            ASSERT_TRUE(QDir().mkdir(tc.file("SPTEMP/ctry.dbf")));
        } else {
            w.Tbl_Menu(0);
            ASSERT_EQ(theme->EditState, 2);
            // The theme's table, a folder now: nothing may replace it.
            ASSERT_TRUE(QFile::remove(ownDbf));
            ASSERT_TRUE(QDir().mkdir(ownDbf));
            dialogs().answerMsgBox(ui::vbYes);  // 編集内容を保存しますか
            dialogs().answerMsgBox(ui::vbYes);  // 編集を始めた後に…書き換えられています → 上書き
        }
        dialogs().answerMsgBox(ui::vbOK);
        w.Tbl_Menu(c.command);
        ASSERT_FALSE(dialogs().messages().isEmpty());
        EXPECT_EQ(dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルではなくフォルダです");
        EXPECT_EQ(theme->EditState, c.command == 0 ? 0 : 2);
        EXPECT_EQ(w.TableEditOwner, c.command != 0);
        EXPECT_EQ(w.MnuTbl1[1]->isVisible(), c.command != 0);  // 編集を終了
        ASSERT_NE(w.TDBGrid1->gridModel(), nullptr);
        EXPECT_EQ(w.TDBGrid1->gridModel()->rowCount(), 177);
        EXPECT_TRUE(layerNames(1).contains(QStringLiteral("ctry")));

        // As before the case: no edit, the theme's own table in place.
        if (c.command == 0) {
            ASSERT_TRUE(QDir().rmdir(tc.file("SPTEMP/ctry.dbf")));
        } else {
            ASSERT_TRUE(QDir().rmdir(ownDbf));
            QFile restore(ownDbf);
            ASSERT_TRUE(restore.open(QIODevice::WriteOnly) && restore.write(own) == own.size());
            restore.close();
            dialogs().answerMsgBox(ui::vbNo);
            w.Tbl_Menu(1);
            ASSERT_EQ(theme->EditState, 0);
        }
    }
}

TEST_F(AttrTest, LayerRemovalNotesTheExtentAndTakesTheSelectionLayerToo) {
    SUBF3& w = openWindow();
    gis::MapControl& map = *window(1).Map1;
    const gis::Rectangle extent = map.Extent();
    // The removal and the rebuild in one change of the map, as the table edit's write-back holds
    // them: a draw in between puts a shown theme's layer back.
    std::optional<gis::MapControl::DrawsHeld> held(&map);
    w.Layer_Del2(QStringLiteral("CTRY"));  // letter case counts
    EXPECT_TRUE(layerNames(1).contains(QStringLiteral("ctry")));
    ASSERT_TRUE(w.SavedExtent.has_value());
    w.Layer_Del2(QStringLiteral("ctry"));
    EXPECT_FALSE(layerNames(1).contains(QStringLiteral("ctry")));
    theme->Shown = 0;
    w.LayDraw();
    EXPECT_TRUE(layerNames(1).contains(QStringLiteral("ctry")));
    EXPECT_EQ(theme->Shown, 1);
    EXPECT_TRUE(mapviewtest::SameRect(map.Extent(), extent));

    // A failure of the loader (here no extent was noted) leaves "ERR:" and the error's message in
    // the shared status text; the layer added before it stays.
    w.Layer_Del2(QStringLiteral("ctry"));
    w.SavedExtent.reset();
    m1().LastErrorText.clear();
    w.LayDraw();
    held.reset();
    EXPECT_EQ(m1().LastErrorText, QStringLiteral("ERR:表示範囲が記録されていません"));
    EXPECT_TRUE(layerNames(1).contains(QStringLiteral("ctry")));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

}  // namespace
}  // namespace attrtest

namespace attrtest {
namespace {

// The grid fills the window; the step buttons stand under it, each shown whole: as wide as its
// caption needs, inside the window and clear of the last-record button at the grid's bottom right
// corner (at the window's first size the design's places would put that button over the right end
// of "▼ 次の選択行へ").
TEST_F(AttrTest, TheGridFollowsTheWindowsSizeWithTheButtonsAroundIt) {
    SUBF3& w = openWindow();
    QApplication::processEvents();
    const QSize first = w.size();
    for (const QSize size : {first, QSize(700, 500), QSize(520, 330)}) {
        w.resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(size.width());
        for (QPushButton* step : {w.Command10, w.Command11}) {
            EXPECT_GE(step->width(), step->sizeHint().width());
            EXPECT_TRUE(w.Form->rect().contains(step->geometry()));
            EXPECT_FALSE(step->geometry().intersects(w.Command9[1]->geometry()));
        }
        EXPECT_LT(w.Command11->geometry().right(), w.Command10->x());
        const QRect grid = w.TDBGrid1->geometry();
        EXPECT_EQ(grid.right(), w.Form->width() - 1);
        EXPECT_LE(w.Command10->geometry().bottom(), w.Form->height());
        EXPECT_NEAR(w.Command10->y(), grid.bottom() + 1 + vb::twipsToPixelsY(70), 1.5);
        EXPECT_EQ(w.Command11->y(), w.Command10->y());
        EXPECT_EQ(w.Command9[1]->y(), grid.bottom() + 1);
        EXPECT_EQ(w.Command9[0]->geometry().bottom() + 1, grid.top());
        EXPECT_EQ(w.Command9[1]->geometry().right(), grid.right());
    }
}

}  // namespace
}  // namespace attrtest

namespace attrtest {
namespace {

TEST_F(AttrTest, ABrokenTableIsNamedAndLeavesTheGridEmpty) {
    const QString bad = data_.filePath(QStringLiteral("bad.shp"));
    ASSERT_TRUE(QFile::copy(shp, bad));
    QFile dbf(data_.filePath(QStringLiteral("bad.dbf")));
    ASSERT_TRUE(dbf.open(QIODevice::WriteOnly));
    dbf.write("this is no table");
    dbf.close();
    ThemeRecord& t = m1().ThemeTable(1, 1);
    t.ThemeName = t.WorkName = QStringLiteral("bad");
    t.FilePath = bad;
    m1().ThemeCount(1) = 2;
    m1().CurTheme(1) = 2;
    dialogs().answerMsgBox(ui::vbOK);
    SUBF3& w = openWindow();
    // The user's table is named, not the copy the window would have read it from.
    const QString said = dialogs().messages().last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("属性テーブルを開けません："))) << said;
    EXPECT_EQ(said.section(u'\n', 1),
              QStringLiteral("テーブル「bad.dbf」の形式を認識できません：ヘッダーが途中で切れています"));
    EXPECT_EQ(w.TDBGrid1->gridModel()->rowCount(), 0);
    // The buttons of an empty window do nothing.
    for (int16_t i = 0; i < 10; ++i) w.Tool_Dispatch(i == 3 || i == 4 ? 0 : i);
    w.Command10->click();
    w.Jump_Click(1);
    w.close();
}

// A theme without its table: the window names the table and says why in Japanese, and opens empty.
TEST_F(AttrTest, AMissingTableIsNamedWithItsCauseInJapanese) {
    const QString lone = data_.filePath(QStringLiteral("lone.shp"));
    ASSERT_TRUE(QFile::copy(shp, lone));
    ThemeRecord& t = m1().ThemeTable(1, 1);
    t.ThemeName = t.WorkName = QStringLiteral("lone");
    t.FilePath = lone;
    m1().ThemeCount(1) = 2;
    m1().CurTheme(1) = 2;
    dialogs().answerMsgBox(ui::vbOK);
    SUBF3& w = openWindow();
    const QString said = dialogs().messages().last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("属性テーブルを開けません：")) &&
                said.endsWith(u'\n' + vb::standardText(vb::err::FileNotFound)))
        << said;
    EXPECT_EQ(w.TDBGrid1->gridModel()->rowCount(), 0);
    w.close();
}

}  // namespace
}  // namespace attrtest


namespace attrtest {
namespace {

// ---- memo texts ----------------------------------------------------------------------------------

// A theme whose table has a memo column, made current in slot 1 of the view: two points, the first
// with a memo text, the second without.
class MemoTable : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        if (IsSkipped()) return;
        memoShp = shapefile(QStringLiteral("memo"), {QStringLiteral("POINT (1 1)"), QStringLiteral("POINT (2 2)")});
        ASSERT_TRUE(QFile::remove(data_.filePath(QStringLiteral("memo.dbf"))));
        auto db = dbf::DBEngine::OpenDatabase(data_.path());
        db->TableDefs().Append(dbf::TableDef{"memo.dbf", {{"ID", dbf::dbLong, 0}, {"NOTE", dbf::dbMemo, 0}}});
        auto rs = db->OpenRecordset("memo");
        for (int id : {1, 2}) {
            rs->AddNew();
            rs->Fields(0).setValue(id);
            if (id == 1) rs->Fields(1).setValue(QStringLiteral("東京タワーの覚え書き"));
            rs->Update();
        }
        db->Close();
        memoTheme = &showTheme(1, 1, QStringLiteral("memo"), memoShp, 0);
    }
    // The memo column of the grid, row by row.
    static QStringList notes(SUBF3& w) {
        const ui::DBGridModel& model = *w.TDBGrid1->gridModel();
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, 1)).toString();
        return out;
    }
    // The table name that the header of a memo file gives.
    QByteArray memoName(const QString& path) { return readBytes(path).mid(8, 8); }
    static QByteArray readBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString memoShp;
    ThemeRecord* memoTheme = nullptr;
};

// The window's copy takes the memo file along, named for the copy: every window shows the texts, and
// a window's own copy goes with its memo file when it closes.
TEST_F(MemoTable, EveryWindowsCopyShowsTheMemoTexts) {
    SUBF3& first = openWindow();
    EXPECT_EQ(notes(first), (QStringList{QStringLiteral("東京タワーの覚え書き"), QString()}));
    EXPECT_EQ(memoName(tc.file("DBTEMP.dbt")), "DBTEMP  ");
    SUBF3& second = openWindow();
    ASSERT_EQ(second.TblName, QStringLiteral("DBTEMP_2"));
    EXPECT_EQ(notes(second), notes(first));
    EXPECT_EQ(memoName(tc.file("DBTEMP_2.dbt")), "DBTEMP_2");
    second.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tc.exists("DBTEMP_2.dbf"));
    EXPECT_FALSE(tc.exists("DBTEMP_2.dbt"));
    first.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The countries have no memo column: their copy leaves no memo file of the earlier table beside it.
    m1().CurTheme(1) = 1;
    SUBF3& countries = openWindow();
    ASSERT_EQ(countries.TblName, QStringLiteral("DBTEMP"));
    EXPECT_FALSE(tc.exists("DBTEMP.dbt"));
}

// A memo text typed into the grid during a table edit goes into the window's copy, and saving gives
// the theme's own table and memo file the text (its memo file naming it, not the copy); the condition
// search's copy reads it too.
TEST_F(MemoTable, AMemoTextWrittenThroughTheCopyReachesTheTheme) {
    SUBF3& w = openWindow();
    w.Tbl_Menu(0);
    ASSERT_EQ(memoTheme->EditState, 2);
    w.Tool_Dispatch(8);
    ui::DBGridModel& model = *w.TDBGrid1->gridModel();
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("大阪城の覚え書き"))) << model.editError;
    dialogs().answerMsgBox(ui::vbYes);
    w.Tbl_Menu(1);
    EXPECT_EQ(memoTheme->EditState, 0);

    const QStringList texts{QStringLiteral("東京タワーの覚え書き"), QStringLiteral("大阪城の覚え書き")};
    EXPECT_EQ(vtest::tableColumn(data_.filePath("memo.dbf"), "NOTE"), QVariantList(texts.begin(), texts.end()));
    EXPECT_EQ(memoName(data_.filePath("memo.dbt")), "memo    ");
    EXPECT_EQ(notes(w), texts);

    SUBF7& d = search(QStringLiteral("ID = 2"));
    EXPECT_EQ(memoName(tc.file("DBTEMP2.dbt")), "DBTEMP2 ");
    d.close();
}

// The table edit's copy back over a table without memo columns leaves no stale memo file beside it (one
// that an earlier table of that name left).
TEST_F(AttrTest, ACopyBackLeavesNoStaleMemoFile) {
    QByteArray stale(512, '\0');
    stale[0] = 1;
    stale[21] = 2;
    QFile f(data_.filePath("ctry.dbt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stale);
    f.close();
    SUBF3& w = openWindow();
    EXPECT_FALSE(tc.exists("DBTEMP.dbt"));  // the copy has no memo file of its own to take
    w.Tbl_Menu(0);
    dialogs().answerMsgBox(ui::vbYes);
    w.Tbl_Menu(1);
    EXPECT_FALSE(QFile::exists(data_.filePath("ctry.dbt")));
    EXPECT_FALSE(tc.exists("SPTEMP/ctry.dbt"));
    EXPECT_EQ(ogr::rows(shp).size(), 178);
}

// The window holds its theme, not a slot or a path. Whatever the user does to the list (a theme added
// or pasted above it, the theme dragged down, one above it deleted) or to the theme's files (its shape
// edit started, then ended), the window's highlight marks the rows of that theme's selection as it is
// now, and its layer rebuild puts that theme's layer back.
enum class ListTurn { AddedAbove, PastedAbove, DraggedDown, DeletedAbove, ShapeEditStarted, ShapeEditEnded };

class AttrWindowFollows : public AttrTest, public ::testing::WithParamInterface<ListTurn> {
protected:
    // Another theme of the countries put at the top of the list, as the add dialog queues it.
    void addAbove(const QString& name) {
        const QString copy = data_.filePath(name + QStringLiteral(".shp"));
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
            QFile::copy(data_.filePath(QStringLiteral("ctry") + ext), data_.filePath(name + QLatin1String(ext)));
        auto& q = m1().ThemeAddQueue;
        q.Paths.ReDim(0, 1);
        q.Paths(0) = copy;
        q.Count = 1;
        q.Mode = 1;
        main->Tree_AddQueued();
    }
    void pressNode(int node) {
        QTreeWidgetItem* item = themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(node));
        ASSERT_NE(item, nullptr);
        main->Tree_NodePick(Qt::LeftButton, main->TreeView1->visualItemRect(item).center());
    }
    void turn(ListTurn t) {
        switch (t) {
        case ListTurn::AddedAbove: addAbove(QStringLiteral("above")); break;
        case ListTurn::PastedAbove:
            main->ThemeTool_Click(2);
            main->ThemeTool_Click(3);
            break;
        case ListTurn::DraggedDown: {
            addAbove(QStringLiteral("above"));
            main->LayLstDraw();
            pressNode(3);  // ctry, under "above"
            main->Tree_DragStart(Qt::LeftButton);
            QTreeWidgetItem* target = themes::ui::nodeAt(*main->TreeView1, 2);
            main->Tree_DragTrack(main->TreeView1->visualItemRect(target).center());
            main->Tree_DropMove();
            ASSERT_EQ(m1().ThemeTable(0, 1).ThemeName, QStringLiteral("ctry"));
            // and back down again, under the other
            main->LayLstDraw();
            pressNode(2);
            main->Tree_DragStart(Qt::LeftButton);
            target = themes::ui::nodeAt(*main->TreeView1, 3);
            main->Tree_DragTrack(main->TreeView1->visualItemRect(target).center());
            main->Tree_DropMove();
            addAbove(QStringLiteral("top"));
            break;
        }
        case ListTurn::DeletedAbove:
            addAbove(QStringLiteral("above"));
            addAbove(QStringLiteral("top"));
            pickNode(QStringLiteral("top"));
            main->ThemeTool_Click(1);
            break;
        case ListTurn::ShapeEditStarted:
        case ListTurn::ShapeEditEnded:
            addAbove(QStringLiteral("above"));
            pickNode(QStringLiteral("ctry"));
            main->ThemeTool_Click(6);
            QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);  // polygon input: onto the working copy
            ASSERT_EQ(ctry().EditState, 1);
            if (t == ListTurn::ShapeEditEnded) {
                dialogs().answerMsgBox(ui::vbNo);
                main->Mnu_Theme(0);  // テーマ → 編集終了
                ASSERT_EQ(ctry().EditState, 0);
            }
            break;
        }
    }
    ThemeRecord& ctry() { return m1().ThemeTable(themes::findTheme(m1(), 1, QStringLiteral("ctry")), 1); }
};

TEST_P(AttrWindowFollows, ItsHighlightAndLayerRebuildActOnItsThemeAsItIsNow) {
    SUBF3& w = openWindow();
    turn(GetParam());
    const qsizetype asked = dialogs().messages().size();  // the end of an edit asks
    ASSERT_GT(themes::findTheme(m1(), 1, QStringLiteral("ctry")), 0) << "the theme no longer stands where it was opened";

    // The theme's selection made anew, then highlighted in the window.
    pickNode(QStringLiteral("ctry"));
    SUBF7& d = search(QStringLiteral("NUM < 50"));
    d.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<int> hits;
    for (qsizetype r = 0; r < ctry().SelFlags.size(); ++r)
        if (ctry().SelFlags[r] == u'1') hits.push_back(static_cast<int>(r + 1));
    ASSERT_EQ(static_cast<int>(hits.size()), ogrCount(QStringLiteral("NUM < 50")));
    // Another theme current meanwhile: the window still marks its own theme's rows.
    pickNode(m1().ThemeTable(0, 1).ThemeName);
    w.Tool_Dispatch(9);
    EXPECT_EQ(markedRecords(w), hits);
    EXPECT_EQ(dialogs().messages().size(), asked) << dialogs().messages().join(u'\n').toStdString();
    ASSERT_EQ(m1().SelCount, 0) << "the current theme has nothing selected";

    // The layer rebuild takes the theme's layer off its view's map and puts it back (in one change
    // of the map, as the table edit's write-back does).
    const gis::MapControl::DrawsHeld held(window(1).Map1);
    w.Layer_Del2(ctry().ThemeName);
    EXPECT_FALSE(layerNames(1).contains(ctry().ThemeName));
    w.LayDraw();
    EXPECT_TRUE(layerNames(1).contains(ctry().ThemeName));
    EXPECT_EQ(m1().LastErrorText, QString());
}

INSTANTIATE_TEST_SUITE_P(Turns, AttrWindowFollows,
                         ::testing::Values(ListTurn::AddedAbove, ListTurn::PastedAbove, ListTurn::DraggedDown,
                                           ListTurn::DeletedAbove, ListTurn::ShapeEditStarted,
                                           ListTurn::ShapeEditEnded));

// Once its theme is deleted the window says so at the next action that needs it, and changes nothing.
TEST_F(AttrWindowFollows, ItsThemeDeletedIsTold) {
    SUBF3& w = openWindow();
    addAbove(QStringLiteral("above"));
    pickNode(QStringLiteral("ctry"));
    main->ThemeTool_Click(1);
    ASSERT_LT(themes::findTheme(m1(), 1, QStringLiteral("ctry")), 0);
    dialogs().answerMsgBox(ui::vbOK);
    w.Tool_Dispatch(9);
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("この属性表示のテーマはビューから削除されています"));
    dialogs().answerMsgBox(ui::vbOK);
    w.Tool_Dispatch(4);
    EXPECT_EQ(dialogs().messages().size(), 2);
    EXPECT_EQ(child<SUBF8>(*main), nullptr);
}

// The layer rebuild labels the window's own theme on its own view's map, also while another view is
// active with a labelled theme of its own current; that theme's layer is left as it is.
TEST_F(AttrWindowFollows, TheLayerRebuildLabelsItsOwnTheme) {
    theme->LabelField = QStringLiteral("name");
    theme->LabelSize = 9;
    SUBF3& w = openWindow();
    addView();
    ASSERT_EQ(main->ActiveView(), 2);
    ThemeRecord& other = showTheme(2, 0, QStringLiteral("other"), shp);
    other.LabelField = QStringLiteral("KANA");  // its labels not drawn yet
    auto layerOf = [&](int v, const QString& name) -> gis::MapLayer* {
        for (const auto& l : window(v).Map1->Layers())
            if (l->Name() == name) return dynamic_cast<gis::MapLayer*>(l.get());
        return nullptr;
    };
    ASSERT_NE(layerOf(2, QStringLiteral("other")), nullptr);

    {
        const gis::MapControl::DrawsHeld held(window(1).Map1);
        w.Layer_Del2(QStringLiteral("ctry"));
        w.LayDraw();
    }
    gis::MapLayer* rebuilt = layerOf(1, QStringLiteral("ctry"));
    ASSERT_NE(rebuilt, nullptr);
    const auto labels = rebuilt->Labels();
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->Field(), QStringLiteral("name"));
    EXPECT_EQ(layerOf(2, QStringLiteral("other"))->Labels(), nullptr);
    EXPECT_EQ(m1().LastErrorText, QString());
}

// The table edit follows its theme too: after a theme is added above it, its end writes the rows back
// into the theme's own table (GDAL reads them there); and the theme takes no shape edit while its
// table is under edit, so its table is never replaced by the shape edit's.
TEST_F(AttrWindowFollows, ATableEditEndsIntoItsThemeAfterTheListChanged) {
    SUBF3& w = openWindow();
    w.Tbl_Menu(0);
    ASSERT_EQ(ctry().EditState, 2);
    w.Tool_Dispatch(8);
    ui::DBGridModel& model = *w.TDBGrid1->gridModel();
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("フィジー"))) << model.editError;
    addAbove(QStringLiteral("above"));
    pickNode(QStringLiteral("ctry"));

    // The edit toolbar's add pressed for the theme: refused, nothing written.
    const QByteArray table = [&] {
        QFile f(data_.filePath("ctry.dbf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    main->ThemeTool_Click(6);
    dialogs().answerMsgBox(ui::vbOK);
    QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("テーブル編集中のテーマです、図形の編集は出来ません"));
    EXPECT_EQ(ctry().EditState, 2);
    EXPECT_EQ(ctry().FilePath, shp);

    dialogs().answerMsgBox(ui::vbYes);
    w.Tbl_Menu(1);
    EXPECT_EQ(ctry().EditState, 0);
    EXPECT_FALSE(w.TableEditOwner);
    const QList<QStringList> rows = ogr::rows(shp);
    ASSERT_EQ(rows.size(), 178);
    EXPECT_EQ(rows[1][1], QStringLiteral("フィジー"));
    EXPECT_EQ(ogrFeatures(shp), 177);
    EXPECT_NE(table, QByteArray());
}

}  // namespace
}  // namespace attrtest
