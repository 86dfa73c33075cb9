// The edit toolbar, the end of editing and save as on a real main window with a Natural Earth theme:
// an add command puts the theme onto a working copy that GDAL reads as the theme itself, ending the
// edit gives back files that read the same, a load that cannot be whole is refused, a failed save
// leaves the theme's files as they were and keeps the edit, save as writes the chosen name and asks
// before replacing; and a scenario that digitises a polygon with the mouse.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "editing/endedit.h"
#include "editing/save/ask.h"
#include "mapview/themelayer.h"
#include "platform/dbf/dao.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/vb/text.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"
#include "support/journal.h"
#include "support/ogrshape.h"
#include "support/scenario.h"
#include "support/tablerows.h"
#include "themes/ui/subf2.h"
#include "themes/ui/treeimages.h"

using namespace mapviewtest;

namespace {

const QString kCountries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries");
const QStringList kExts{".shp", ".shx", ".dbf"};

// ogrinfo's full listing of a shapefile, without the lines that name the file or its layer and
// without the header's extent: the writer of working copies pads the header's box outward by a
// ten-thousandth (checked on its own below); every feature, field and value is compared.
QString listing(const QString& shp) {
    const shpwtest::Run r = shpwtest::run("ogrinfo", {"-al", "-ro", shp});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QStringList kept;
    for (const QString& line : r.out.split(u'\n'))
        if (!line.startsWith("INFO: Open of") && !line.contains("using driver") && !line.startsWith("Layer name:") &&
            !line.startsWith("OGRFeature(") && !line.startsWith("Extent:"))
            kept << line;
    return kept.join(u'\n');
}

// The header's box (xmin, ymin, xmax, ymax) as ogrinfo reports it.
std::vector<double> headerBox(const QString& shp) {
    const shpwtest::Run r = shpwtest::run("ogrinfo", {"-al", "-so", "-ro", shp});
    const auto m = QRegularExpression(R"(Extent: \(([-\d.]+), ([-\d.]+)\) - \(([-\d.]+), ([-\d.]+)\))").match(r.out);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
}

// Box a holds box b, no more than a ten-thousandth (of each coordinate's size) larger.
::testing::AssertionResult HoldsClosely(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != 4 || b.size() != 4) return ::testing::AssertionFailure() << "no extent";
    for (int i = 0; i < 4; ++i) {
        const double outward = i < 2 ? b[i] - a[i] : a[i] - b[i];
        if (outward < -1e-9 || outward > 1.01e-4 * std::abs(b[i]) + 1e-6)
            return ::testing::AssertionFailure() << "coordinate " << i << ": " << a[i] << " against " << b[i];
    }
    return ::testing::AssertionSuccess();
}

class EditToolTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
    }

    // The countries, copied into the test's data folder, as the current theme of view 1 on the map,
    // with the edit toolbar built for it.
    ThemeRecord& openCountries() {
        for (const QString& e : kExts) QFile::copy(kCountries + e, data_.path() + "/countries" + e);
        own = data_.path() + "/countries.shp";
        ThemeRecord& t = showTheme(1, 0, "countries", own, 2);
        main->ThemeTool_Click(6);
        return t;
    }
    // A polygon theme "memo" whose table has the memo columns SHAPE and NOTE, one row with texts in
    // both, current in view 1 with the edit toolbar built for it.
    ThemeRecord& openMemoTheme() {
        const QString shp = data_.path() + "/memo.shp";
        EXPECT_TRUE(vtest::ogrShapefile(shp, "WKT,X\n\"POLYGON ((1 1,1 10,10 10,10 1,1 1))\",1\n"));
        EXPECT_TRUE(QFile::remove(data_.path() + "/memo.dbf"));
        auto db = dbf::DBEngine::OpenDatabase(data_.path());
        db->TableDefs().Append(
            dbf::TableDef{"memo.dbf", {{"ID", dbf::dbLong, 0}, {"SHAPE", dbf::dbMemo, 0}, {"NOTE", dbf::dbMemo, 0}}});
        auto rs = db->OpenRecordset("memo");
        rs->AddNew();
        rs->Fields(0).setValue(1);
        rs->Fields(1).setValue("Polygon");
        rs->Fields(2).setValue(QStringLiteral("最初の区画"));
        rs->Update();
        db->Close();
        ThemeRecord& t = showTheme(1, 0, "memo", shp, 2);
        main->ThemeTool_Click(6);
        return t;
    }
    ThemeRecord& theme() { return m1().ThemeTable(0, 1); }
    QString work() { return tc.file("SPTEMP/countries.shp"); }
    std::vector<QByteArray> ownBytes() {
        std::vector<QByteArray> out;
        for (const QString& e : kExts) out.push_back(bytes(data_.path() + "/countries" + e));
        return out;
    }
    void clickEditButton(int i) { QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton); }

    MAPF* w = nullptr;
    QString own;
};

TEST_F(EditToolTest, StartAndEndOfAnEditGiveBackFilesThatReadTheSame) {
    ThemeRecord& t = openCountries();
    const QString before = listing(own);
    const std::vector<double> box = headerBox(own);
    ASSERT_TRUE(before.contains("Feature Count: 177"));
    ASSERT_EQ((*main->CMBTN3)(0).Tag(), "3");
    m1().MapToolMode(1) = 3;
    clickEditButton(0);
    // On the working copy, digitising polygons, every feature loaded and a feature mark after them.
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, work());
    EXPECT_EQ(t.OrgPath, own);
    EXPECT_EQ(m1().MapEditMode(1), 3);
    EXPECT_EQ(m1().MapToolMode(1), 0);
    EXPECT_EQ(m1().VertexX(m1().VertexCount - 1), FeatureMarkX);
    EXPECT_EQ((*main->CMBTN3)(0).Value(), 0);
    EXPECT_EQ((*main->CMBTN3)(1).Value(), 1);
    EXPECT_EQ(listing(work()), before);
    // A second click on the theme in edit switches nothing and rewrites the same.
    clickEditButton(1);
    EXPECT_EQ(t.OrgPath, own);
    EXPECT_EQ(m1().MapEditMode(1), 4);
    EXPECT_EQ(listing(work()), before);

    // The theme menu's Yes: out of edit, then saved back.
    t.EditState = 0;
    EXPECT_TRUE(main->HENEND());
    EXPECT_EQ(t.FilePath, own);
    EXPECT_EQ(t.ThemeName, "countries");
    EXPECT_EQ(t.Shown, 1);
    EXPECT_EQ(listing(own), before);
    EXPECT_TRUE(HoldsClosely(headerBox(own), box));
    shpwtest::readsClean(own, 177);
    EXPECT_FALSE(QFile::exists(editing::journalPath(tc.path())));
    EXPECT_EQ(QDir(data_.path()).entryList(QDir::Files).size(), 3);  // no backup or temporary file left
}

// A journal left by a save whose folder is away (a medium not mounted) does not stop the end of
// editing of another theme: the edit is saved, and the user learns which earlier save is unfinished
// and where.
TEST_F(EditToolTest, AnUnfinishedSaveElsewhereDoesNotStopTheEndOfEditing) {
    ThemeRecord& t = openCountries();
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1);
    const QString gone = tc.root() + "/medium/roads.shp";
    tc.writeFile("ENDEDIT.JNL", vtest::journalText("ready", {{gone, {}, {}}}));

    t.EditState = 0;
    dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(main->HENEND());
    EXPECT_EQ(dialogs().messages(),
              QStringList{"前回の保存が終わっていません：\n" + gone + "\nフォルダが見つかりません：" + tc.root() +
                          "/medium\n保存先が使えるようになった時に片付けます（記録：" + tc.file("ENDEDIT1.JNL") +
                          "）\n保存先のファイルがもう無い場合は、この記録を削除すると片付けを終えます"});
    EXPECT_EQ(t.FilePath, own);
    shpwtest::readsClean(own, 177);
    EXPECT_FALSE(tc.exists("ENDEDIT.JNL"));
    EXPECT_TRUE(tc.exists("ENDEDIT1.JNL"));
}

TEST_F(EditToolTest, ALoadThatCannotBeWholeIsRefused) {
    ThemeRecord& t = openCountries();
    m1().VertexCapacity = 2000;  // far fewer entries than the countries have
    tc.dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(0);
    EXPECT_TRUE(tc.dialogs().messages().last().contains("読み込めませんでした"));
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(t.FilePath, own);
    EXPECT_TRUE(t.OrgPath.isEmpty());
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(m1().VertexCount, 0);
    // A theme whose own file is gone has nothing to load either; the buffer's content is not it.
    m1().VertexCapacity = 400000;
    ASSERT_TRUE(QFile::remove(own));
    tc.dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(1);
    EXPECT_TRUE(tc.dialogs().messages().last().contains("読み込めませんでした"));
    EXPECT_EQ(t.EditState, 0);
    EXPECT_FALSE(QFile::exists(work()));
}

TEST_F(EditToolTest, AWorkingCopyThatCannotBeWrittenIsNotSwitchedTo) {
    ThemeRecord& t = openCountries();
    // SPTEMP is not a folder: no working copy can be written there.
    ASSERT_TRUE(QDir(tc.file("SPTEMP")).removeRecursively());
    QFile blocker(tc.file("SPTEMP"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    tc.dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(1);
    // The cause as the failed write gave it: the file in SPTEMP and what stood in the way.
    const QString told = tc.dialogs().messages().last();
    EXPECT_TRUE(told.startsWith("ファイルの書き込みに失敗しました\n" + tc.file("SPTEMP/"))) << told.toStdString();
    EXPECT_TRUE(told.endsWith("パスの途中にフォルダでないものがあります")) << told.toStdString();
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(t.FilePath, own);
    EXPECT_TRUE(t.OrgPath.isEmpty());
    EXPECT_EQ(m1().MapEditMode(1), 0);
}

// A file whose name leaves no room for the names its working copy's files take in SPTEMP: the edit is
// refused naming the user's file and why, and nothing is written there. The longest name that leaves
// room is edited, saved and read back.
TEST_F(EditToolTest, AFileNameTooLongForItsWorkingCopyIsRefusedByItsOwnName) {
    const QStringList points{"POINT (10 10)", "POINT (30 30)"};
    const QString tooLong = shapefile(QString(246, u'a'), points);
    ThemeRecord& refused = showTheme(1, 0, QString(246, u'a'), tooLong, 0);
    main->ThemeTool_Click(6);
    tc.dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(0);
    vtest::procedureOver();
    EXPECT_EQ(tc.dialogs().messages(),
              QStringList{tooLong + QStringLiteral(" はファイル名が長すぎるため、図形の編集は出来ません。\n"
                                                   "編集用のコピーを SPTEMP フォルダに作れません。"
                                                   "ファイル名を短くしてからお使いください。")});
    EXPECT_EQ(refused.EditState, 0);
    EXPECT_EQ(refused.FilePath, tooLong);
    EXPECT_EQ(QDir(tc.file("SPTEMP")).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString longest = shapefile(QString(229, u'b'), points);
    ThemeRecord& t = showTheme(1, 1, QString(229, u'b'), longest, 0);
    clickEditButton(0);
    vtest::procedureOver();
    ASSERT_EQ(t.EditState, 1);
    vtest::clickOnMap(*w, vtest::pixelOf(*w, 20, 20));
    vtest::procedureOver();
    tc.dialogs().answerMsgBox(ui::vbYes);
    main->Mnu_Theme(0);
    vtest::procedureOver();
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(longest, 3)).size(), 3);
}

TEST_F(EditToolTest, AnotherThemeInEditRefusesTheCommand) {
    openCountries();
    ThemeRecord& other = m1().ThemeTable(0, 2);
    other.ThemeName = other.WorkName = "other";
    other.EditState = 1;
    m1().MapToolMode(1) = 3;
    tc.dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(2);
    EXPECT_EQ(tc.dialogs().messages().last(), "編集中のテーマがあります、編集終了後に図形処理を行ってください");
    EXPECT_EQ(m1().MapToolMode(1), 0);
    EXPECT_EQ((*main->CMBTN3)(2).Value(), 1);  // nothing started: the button shows raised
    EXPECT_EQ(theme().EditState, 0);
    EXPECT_EQ(m1().MapEditMode(1), 0);
}

TEST_F(EditToolTest, AFailedEndOfEditingKeepsTheFilesAndTheEdit) {
    ThemeRecord& t = openCountries();
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1);
    const auto original = ownBytes();
    // The working table is gone (a cleaned SPTEMP): nothing may replace the theme's files.
    ASSERT_TRUE(QFile::remove(tc.file("SPTEMP/countries.dbf")));
    t.EditState = 0;
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(main->HENEND());
    EXPECT_EQ(tc.dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルまたはフォルダが見つかりません");
    EXPECT_EQ(ownBytes(), original);
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, work());
    EXPECT_EQ(t.OrgPath, own);
    // A target that cannot be written (its name taken by a folder) stops it the same way, once the
    // user, told that the file is not the one the edit began from, has the edit written over it.
    QFile::copy(kCountries + ".dbf", tc.file("SPTEMP/countries.dbf"));
    ASSERT_TRUE(QFile::remove(data_.path() + "/countries.shx"));
    ASSERT_TRUE(QDir().mkdir(data_.path() + "/countries.shx"));
    tc.dialogs().answerMsgBox(ui::vbYes);
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(main->HENEND());
    EXPECT_EQ(tc.dialogs().messages().at(tc.dialogs().messages().size() - 2),
              editing::changedSinceEditText({data_.path() + "/countries.shx"}));
    EXPECT_EQ(tc.dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルではなくフォルダです");
    EXPECT_EQ(bytes(own), original[0]);
    EXPECT_EQ(bytes(data_.path() + "/countries.dbf"), original[2]);
    EXPECT_FALSE(QFile::exists(editing::journalPath(tc.path())));
}

TEST_F(EditToolTest, SaveAsWritesTheChosenNameAndAsksBeforeReplacing) {
    ThemeRecord& t = openCountries();
    const QString before = listing(own);
    clickEditButton(0);
    // Cancel: nothing is said, the edit goes on.
    tc.dialogs().cancelCommon();
    EXPECT_FALSE(main->HENEND2());
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, work());
    EXPECT_EQ(t.OrgPath, own);

    // A name without extension is the base itself (not cut four characters short).
    QDir().mkpath(tc.root() + "/out");
    const QString chosen = tc.root() + "/out/saved";
    tc.dialogs().answerFile(chosen);
    EXPECT_TRUE(main->HENEND2());
    const ui::ScriptedDialogs::Shown& dialog = tc.dialogs().shown().back();
    EXPECT_EQ(dialog.state.Filter, "All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
    EXPECT_EQ(dialog.state.FilterIndex, 2);
    EXPECT_EQ(listing(chosen + ".shp"), before);
    EXPECT_EQ(t.FilePath, chosen + ".shp");
    EXPECT_EQ(t.OrgPath, chosen + ".shp");
    EXPECT_EQ(t.WorkName, "saved");
    EXPECT_EQ(t.ThemeName, "saved");
    const std::vector<QByteArray> saved{bytes(chosen + ".shp"), bytes(chosen + ".shx"), bytes(chosen + ".dbf")};

    // The chosen files are there: the question, answered No, stops the save with nothing touched.
    const ThemeRecord kept = t;
    tc.dialogs().answerFile(chosen + ".SHP");
    tc.dialogs().answerMsgBox(ui::vbNo);
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(main->HENEND2());
    const QStringList said = tc.dialogs().messages();
    EXPECT_EQ(said[said.size() - 2], "指定のSHPファイルが既に存在します、上書きしますか？\n" + chosen + ".shp");
    EXPECT_EQ(said.last(), "SHPファイルの保存は中止されました");
    EXPECT_EQ(t.FilePath, kept.FilePath);
    // Answered Yes, but the working copy of the new name is not there: the files stay as they are.
    tc.dialogs().answerFile(chosen + ".shp");
    tc.dialogs().answerMsgBox(ui::vbYes);
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(main->HENEND2());
    EXPECT_EQ(tc.dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルまたはフォルダが見つかりません");
    EXPECT_EQ((std::vector<QByteArray>{bytes(chosen + ".shp"), bytes(chosen + ".shx"), bytes(chosen + ".dbf")}), saved);
    // The theme's own files were never touched.
    EXPECT_EQ(listing(own), before);
}

TEST_F(EditToolTest, TheSelectionLayerIsExportedUnderTheGivenName) {
    openCountries();
    w->ALL_Select();
    const ThemeRecord& t = theme();
    ASSERT_TRUE(QFile::exists(tc.file(t.SelLayer + ".shp")));
    QString name = tc.root() + "/picked.shp";
    w->CRT_SHP2(name);
    for (const QString& e : kExts) EXPECT_EQ(bytes(tc.root() + "/picked" + e), bytes(tc.file(t.SelLayer + e))) << e.toStdString();
    // Through the dialog: the existing files are asked about; No keeps them.
    tc.dialogs().answerFile(tc.root() + "/picked.shp");
    tc.dialogs().answerMsgBox(ui::vbNo);
    tc.dialogs().answerMsgBox(ui::vbOK);
    QFile::remove(tc.file(t.SelLayer + ".dbf"));
    w->CRT_SHP();
    EXPECT_EQ(tc.dialogs().messages().last(), "SHPファイルの保存は中止されました");
    EXPECT_TRUE(QFile::exists(tc.root() + "/picked.dbf"));
    // Without the selection layer's table the export fails and says so; the earlier files stay.
    const QByteArray dbf = bytes(tc.root() + "/picked.dbf");
    tc.dialogs().answerMsgBox(ui::vbOK);
    w->CRT_SHP2(name);
    EXPECT_EQ(tc.dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルまたはフォルダが見つかりません");
    EXPECT_EQ(bytes(tc.root() + "/picked.dbf"), dbf);
}

TEST_F(EditToolTest, StartByCopyOnTheSplineWordAndTheFieldCheck) {
    ThemeRecord& t = openCountries();
    w->Text1.setText(QString());
    w->Text1.setText("SPL");
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, work());
    EXPECT_EQ(bytes(work()), bytes(own));
    // The countries have no field "gainame".
    tc.dialogs().answerMsgBox(ui::vbOK);
    w->ADDPOINT();
    EXPECT_EQ(tc.dialogs().messages().last(), "アクティブなテーマにgainameフィールドが存在しません");
    m1().CurTheme(1) = 0;
    tc.dialogs().answerMsgBox(ui::vbOK);
    w->ADDPOINT();
    EXPECT_EQ(tc.dialogs().messages().last(), "アクティブなテーマがありません");
}

TEST_F(EditToolTest, ThePointToolbarMovesAndDeletesTheSelectedPoints) {
    const QString pts = shapefile("pts", {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)"});
    ThemeRecord& t = showTheme(1, 0, "pts", pts, 0);
    main->ThemeTool_Click(6);
    ASSERT_EQ((*main->CMBTN3)(0).Tag(), "1");
    const struct {
        int button;
        QString flags;
        QString message;
    } refusals[] = {
        {1, "", "選択状態のフューチャーがありません"},
        {2, "", "選択状態のフューチャーがありません"},
        {2, "000", "選択状態のフューチャーがありません"},  // flags, but none set
        {1, "110", "選択状態のポイントは１点のみにして下さい"},
        {1, "111", "選択状態のポイントは１点のみにして下さい"},
    };
    for (const auto& r : refusals) {
        setFlags(t, r.flags);
        main->Selection_Follow();  // as a selection leaves it
        tc.dialogs().answerMsgBox(ui::vbOK);
        clickEditButton(r.button);
        EXPECT_EQ(tc.dialogs().messages().last(), r.message);
    }
    // Another slot shows the same file, by whatever path leads to it (a linked folder, another
    // spelling): neither moves nor deletes.
    const QString linked = tc.root() + "/linked";
    ASSERT_TRUE(QFile::link(QFileInfo(pts).path(), linked));
    ThemeRecord& twin = m1().ThemeTable(1, 1);
    for (const QString& file : {pts, linked + "/pts.shp", linked + "/PTS.SHP", tc.file("temp/../../linked/./pts.shp")}) {
        SCOPED_TRACE(file.toStdString());
        twin.ThemeName = "twin";
        twin.FilePath = file;
        setFlags(t, "100");
        main->Selection_Follow();
        tc.dialogs().answerMsgBox(ui::vbOK);
        clickEditButton(2);
        EXPECT_EQ(tc.dialogs().messages().last(), "同一のテーマが使用中です、編集は出来ません");
        EXPECT_EQ(t.EditState, 0);
    }
    twin = ThemeRecord{};

    // One point selected: the move reloads the points and waits for the target on the map; the
    // selection stays the one point to move.
    m1().DelList(3) = 7;
    clickEditButton(1);
    EXPECT_EQ(w->Text1.Text(), "XY");
    EXPECT_EQ(m1().DelList(3), 0);
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().SelList(0), 1);
    EXPECT_EQ(t.SelFlags, "100");
    EXPECT_EQ(t.EditState, 0);  // until the target is picked
    // The delete copies the selection, lists it and deletes by the theme's kind; the theme is then
    // on its working copy, in edit, and the move waits no more.
    m1().IdenIds(0) = 5;
    clickEditButton(2);
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(m1().ClipRecCount, 1);
    EXPECT_EQ(m1().DelCount, 0);
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.OrgPath, pts);
    const QStringList kept = shpwtest::geometries(shpwtest::readsClean(t.FilePath, 2));
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept[0].contains("POINT (20 20)"));
    EXPECT_TRUE(kept[1].contains("POINT (30 30)"));
    EXPECT_EQ(m1().IdenIds(0), 0);
    EXPECT_EQ(main->statusPanel(4), "");
    EXPECT_EQ(m1().MapEditMode(1), 0);
}

// Opens the countries, starts editing from the edit toolbar, digitises a polygon with the mouse on
// the map, ends the edit and shows the saved theme.
TEST_F(EditToolTest, EditPolygonScenario) {
    VTEST_SCENARIO_ONLY();
    ThemeRecord& t = openCountries();
    w->Map1->Refresh();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "10-theme-open");
    clickEditButton(0);
    QApplication::processEvents();
    vtest::scenarioShot(*main, "20-edit-started");
    trackClicksOnMap(*w, {{120, 120}, {260, 110}, {300, 220}, {150, 240}});
    QApplication::processEvents();
    vtest::scenarioShot(*main, "30-polygon-drawn");
    t.EditState = 0;
    EXPECT_TRUE(main->HENEND());
    w->Map1->Refresh();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "40-edit-ended");
    shpwtest::readsClean(own, 178);
}

}  // namespace

namespace {

// A selection made while polygons are digitised (a search, a click in the attribute window, the map
// toolbar's clear) puts only the selected features into the vertex buffer. The next polygon drawn
// must still be added to every feature of the theme, not written over them.
TEST_F(EditToolTest, ASelectionMadeWhileDigitisingCostsNoFeature) {
    ThemeRecord& t = openCountries();
    clickEditButton(0);
    ASSERT_EQ(m1().MapEditMode(1), 3);
    const struct {
        const char* how;
        std::function<void()> select;
    } selections[] = {
        {"a search result of one record",
         [&] {
             QString flags(177, u'0');
             flags[4] = u'1';
             setFlags(t, flags);
             m1().JyoList.ReDim(0, 177);
             m1().JyoList(0) = 5;
             m1().JyoCount = 1;
             m1().JyoMode = 1;
             w->Text1.setText(QString());
             w->Text1.setText(QStringLiteral("JYO"));
         }},
        {"the selection cleared", [&] { main->MapTool_Click(7); }},
    };
    int expected = 177;
    for (const auto& s : selections) {
        SCOPED_TRACE(s.how);
        s.select();
        trackClicksOnMap(*w, {{120, 120}, {260, 110}, {300, 220}, {150, 240}});
        ++expected;
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(t.FilePath, expected)).size(), expected);
    }
    t.EditState = 0;
    EXPECT_TRUE(main->HENEND());
    shpwtest::readsClean(own, expected);
}


// A delete refused for more selected features than the delete list holds gives back the arrow and
// an empty status line.
TEST_F(EditToolTest, ARefusedDeleteLeavesNoHourglass) {
    // One point more than the delete list holds, every one selected.
    const int n = static_cast<int>(m1().DelList.size()) + 1;
    QStringList points;
    for (int i = 1; i <= n; ++i) points << QStringLiteral("POINT (%1 %1)").arg(i * 0.1);
    const QString pts = shapefile("pts", points);
    ThemeRecord& t = showTheme(1, 0, "pts", pts, 0);
    main->ThemeTool_Click(6);
    setFlags(t, QString(n, u'1'));
    main->Selection_Follow();  // listed and highlighted
    tc.dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(2);
    EXPECT_TRUE(tc.dialogs().messages().last().startsWith("選択されているフューチャーが多すぎます"));
    EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
    EXPECT_EQ(main->statusPanel(4), "");
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(t.FilePath, pts);
}

// The command is the toolbar's: after a switch from a polygon theme to a point theme the polygon
// toolbar's add is refused for the point theme, and digitising with the polygon input left on the
// view writes no polygon into it. Built again for the point theme, the toolbar adds points.
TEST_F(EditToolTest, TheCommandIsTheToolbarsAndTheInputFollowsTheCurrentTheme) {
    ThemeRecord& countries = openCountries();
    clickEditButton(0);
    ASSERT_EQ(m1().MapEditMode(1), 3);
    const QString pts = shapefile("pts", {"POINT (10 10)", "POINT (20 20)"});
    showTheme(1, 1, "pts", pts, 0);
    m1().CurTheme(1) = 2;
    trackClicksOnMap(*w, {{120, 120}, {260, 110}, {300, 220}, {150, 240}});
    EXPECT_EQ(m1().MapEditMode(1), 0);
    shpwtest::readsClean(pts, 2);
    shpwtest::readsClean(countries.FilePath, 177);

    m1().CurTheme(1) = 1;
    countries.EditState = 0;
    ASSERT_TRUE(main->HENEND());
    m1().CurTheme(1) = 2;
    for (int button : {0, 1, 2}) {
        tc.dialogs().answerMsgBox(ui::vbOK);
        clickEditButton(button);
        EXPECT_EQ(tc.dialogs().messages().last(), "このテーマはポイントテーマです、ポリゴンの追加は出来ません");
    }
    EXPECT_EQ((*main->CMBTN3)(0).Tag(), "3");
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(m1().ThemeTable(1, 1).EditState, 0);
    EXPECT_EQ(m1().ThemeTable(1, 1).FilePath, pts);
    main->ThemeTool_Click(6);  // shape editing off and on again: built for the point theme
    main->ThemeTool_Click(6);
    ASSERT_EQ((*main->CMBTN3)(0).Tag(), "1");
    clickEditButton(0);  // "ノードの追加"
    EXPECT_EQ(m1().MapEditMode(1), 1);
    EXPECT_EQ(m1().ThemeTable(1, 1).EditState, 1);
}

// The point toolbar left on while a line theme is current: its delete runs the delete of lines
// (ZUKEI_DEL), and its move and add are refused for the line theme in words that say why.
TEST_F(EditToolTest, ThePointToolbarOnALineTheme) {
    const QString pts = shapefile("pts", {"POINT (10 10)"});
    showTheme(1, 0, "pts", pts, 0);
    main->ThemeTool_Click(6);
    ASSERT_EQ((*main->CMBTN3)(0).Tag(), "1");
    const QString roads = shapefile("roads", {"LINESTRING (0 0,5 5)", "LINESTRING (10 0,15 5)", "LINESTRING (20 0,25 5)"});
    ThemeRecord& t = showTheme(1, 1, "roads", roads, 1);
    m1().CurTheme(1) = 2;
    setFlags(t, "010");
    main->Selection_Follow();

    for (int button : {0, 1}) {
        tc.dialogs().answerMsgBox(ui::vbOK);
        clickEditButton(button);
        EXPECT_EQ(tc.dialogs().messages().last(), button == 0 ? "このテーマはラインテーマです、ポイントの追加は出来ません"
                                                               : "このテーマはラインテーマです、ポイントの移動は出来ません");
        EXPECT_EQ(t.EditState, 0);
        EXPECT_EQ(w->Text1.Text(), "");  // no pick waits for a move that was refused
    }
    clickEditButton(2);
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.OrgPath, roads);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(t.FilePath, 2)),
              (QStringList{"LINESTRING (0 0,5 5)", "LINESTRING (20 0,25 5)"}));
}

}  // namespace

namespace {

const std::vector<QPoint> kDrawn{{120, 120}, {260, 110}, {300, 220}, {150, 240}};

// A theme whose records include some without shape (GDAL writes them for empty geometries) is edited
// like any other: the working copy keeps them in their places with their rows, and the end of the
// edit gives back every old record where it was (those without shape still without), the polygon
// drawn last, and a table row for each record.
TEST_F(EditToolTest, RecordsWithoutShapeKeepTheirPlacesThroughTheEditAndItsEnd) {
    // (No vertex at the origin: the writers take (0, 0) for the end of the data.)
    const QStringList wkts{"POLYGON((1 1,1 10,10 10,10 1,1 1))", "", "POLYGON((20 1,20 10,30 10,30 1,20 1))", ""};
    const QString shp = shapefile("holey", wkts);
    const QString before = shpwtest::readsClean(shp, 4);
    const QStringList shapes = shpwtest::featureGeometries(before);
    ASSERT_EQ(shapes, (QStringList{"POLYGON ((1 1,1 10,10 10,10 1,1 1))", "", "POLYGON ((20 1,20 10,30 10,30 1,20 1))",
                                   ""}));
    ThemeRecord& t = showTheme(1, 0, "holey", shp, 2);
    main->ThemeTool_Click(6);
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1) << tc.dialogs().messages().join(u'\n').toStdString();
    ASSERT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join(u'\n').toStdString();
    EXPECT_EQ(listing(t.FilePath), listing(shp)) << "the working copy reads as the theme itself";

    trackClicksOnMap(*w, kDrawn);
    t.EditState = 0;
    ASSERT_TRUE(main->HENEND());
    const QString after = shpwtest::readsClean(shp, 5);
    const QStringList saved = shpwtest::featureGeometries(after);
    ASSERT_EQ(saved.size(), 5);
    EXPECT_EQ(saved.mid(0, 4), shapes);
    EXPECT_TRUE(saved[4].startsWith("POLYGON ((")) << saved[4].toStdString();
    EXPECT_EQ(shpwtest::fieldValues(after, "NAME"), (QStringList{"N1", "N2", "N3", "N4", "(null)"}));
}

// Save as and end of editing of a table in CP932 with a coordinate system: GDAL, told nothing about
// the encoding, reads the Japanese field name and value at the new name and at the theme's own, and
// the .prj at either is the source's. The tables written say Japanese in their header too.
TEST_F(EditToolTest, SaveAsAndEndOfEditingKeepTheCodePageAndTheCoordinateSystem) {
    const QString shp = data_.path() + "/jp.shp";
    ASSERT_TRUE(vtest::ogrShapefile(shp, QStringLiteral("WKT,名称\n\"POLYGON ((1 1,1 10,10 10,10 1,1 1))\",東京駅\n").toUtf8(),
                                    {"-lco", "ENCODING=CP932", "-a_srs", "EPSG:4326"}));
    const QByteArray prj = bytes(data_.path() + "/jp.prj");
    ASSERT_FALSE(prj.isEmpty());
    ThemeRecord& t = showTheme(1, 0, "jp", shp, 2);
    main->ThemeTool_Click(6);
    auto readsJapanese = [&](const QString& path, int features) {
        SCOPED_TRACE(path.toStdString());
        const QString out = shpwtest::readsClean(path, features);
        QStringList expected{"東京駅"};
        while (expected.size() < features) expected << "(null)";
        EXPECT_EQ(shpwtest::fieldValues(out, "名称"), expected) << out.toStdString();
        EXPECT_EQ(bytes(path.left(path.size() - 4) + ".prj"), prj);
        EXPECT_EQ(uchar(bytes(path.left(path.size() - 4) + ".dbf").at(29)), 0x13);
    };

    // The end of editing over the theme's own files.
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1);
    trackClicksOnMap(*w, kDrawn);
    t.EditState = 0;
    ASSERT_TRUE(main->HENEND());
    readsJapanese(shp, 2);

    // Save as under a new name.
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1);
    trackClicksOnMap(*w, kDrawn);
    QDir().mkpath(tc.root() + "/out");
    const QString chosen = tc.root() + "/out/saved.shp";
    tc.dialogs().answerFile(chosen);
    t.EditState = 0;
    ASSERT_TRUE(main->HENEND2());
    readsJapanese(chosen, 3);
    readsJapanese(shp, 2);  // the theme's own files as the end of editing left them

    // The selection saved as a shapefile takes them along too.
    w->ALL_Select();
    QString picked = tc.root() + "/out/picked.shp";
    w->CRT_SHP2(picked);
    readsJapanese(picked, 3);
}

// A table written by another program, in UTF-8 or CP932, declaring its code page or not: a point
// added and the edit ended (はい) leave the table declaring what it declared, and the Japanese
// byte only for CP932 texts that declared nothing (the code page GDAL then reads them in). GDAL reads
// every text as it read it before, without a word; the new point's row has the logical column F and
// the date column at day 0 whatever the code page.
struct ForeignTable {
    const char* what;
    const char* dbf;  // of tests/data/utf8-table
    QByteArray cpg;   // beside it ("" for none)
    uchar byteAfter;  // the language byte after the save
};

class ForeignTableEditTest : public EditToolTest, public ::testing::WithParamInterface<ForeignTable> {};

TEST_P(ForeignTableEditTest, APointAddedAndSavedKeepsTheTablesCodePage) {
    const ForeignTable& c = GetParam();
    const QString fixture = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/utf8-table/");
    const QString base = data_.path() + "/pts";
    for (const char* ext : {".shp", ".shx"}) ASSERT_TRUE(QFile::copy(fixture + "points" + ext, base + ext));
    ASSERT_TRUE(QFile::copy(fixture + QLatin1String(c.dbf), base + ".dbf"));
    if (!c.cpg.isEmpty()) {
        QFile cpg(base + ".cpg");
        ASSERT_TRUE(cpg.open(QIODevice::WriteOnly));
        cpg.write(c.cpg);
    }
    const QStringList names{QStringLiteral("東京都"), QStringLiteral("大阪府"), "Nagoya"};
    if (QLatin1String(c.dbf) == QLatin1String("points.dbf"))
        ASSERT_EQ(shpwtest::fieldValues(shpwtest::readsClean(base + ".shp", 3), "NAME"), names);

    ThemeRecord& t = showTheme(1, 0, "pts", base + ".shp", 0);
    w->Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
    w->Map1->Refresh();
    QApplication::processEvents();
    main->ThemeTool_Click(6);
    clickEditButton(0);  // 追加
    ASSERT_EQ(t.EditState, 1) << tc.dialogs().messages().join(u'\n').toStdString();
    clickOnMap(*w, pixelOf(*w, 35, 15));
    tc.dialogs().answerMsgBox(ui::vbYes);
    main->MnuTheme1[0]->trigger();  // 編集終了
    QApplication::processEvents();
    ASSERT_EQ(t.EditState, 0);

    const QString after = shpwtest::readsClean(base + ".shp", 4);
    EXPECT_EQ(shpwtest::fieldValues(after, "NAME"), names + QStringList{"(null)"});
    EXPECT_EQ(shpwtest::fieldValues(after, "OK"), (QStringList{"T", "F", "(null)", "F"}));
    EXPECT_EQ(shpwtest::fieldValues(after, "DAY"), (QStringList{"2001/02/03", "1999/12/31", "(null)", "1899/12/30"}));
    EXPECT_EQ(uchar(bytes(base + ".dbf").at(29)), c.byteAfter);
    EXPECT_EQ(QFile::exists(base + ".cpg"), !c.cpg.isEmpty());
    EXPECT_EQ(bytes(base + ".cpg"), c.cpg);
}

const ForeignTable kForeignTables[] = {
    {"Utf8Undeclared", "points.dbf", "", 0},
    {"Cp932Undeclared", "points-cp932.dbf", "", 0x13},
    {"Utf8Cpg", "points.dbf", "UTF-8", 0},
    {"Cp932Cpg", "points-cp932.dbf", "CP932", 0x13},
};
INSTANTIATE_TEST_SUITE_P(Tables, ForeignTableEditTest, ::testing::ValuesIn(kForeignTables),
                         [](const ::testing::TestParamInfo<ForeignTable>& info) { return std::string(info.param.what); });

// A theme whose table has memo columns: the working copy takes its memo file along, the polygon
// drawn gets the kind word in the memo column named SHAPE, and the end of editing gives the theme the
// table and memo file back with the earlier row's texts; GDAL reads the theme without a word.
TEST_F(EditToolTest, AMemoColumnNamedShapeGetsTheKindWordThroughTheEdit) {
    ThemeRecord& t = openMemoTheme();
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1);
    EXPECT_EQ(bytes(tc.file("SPTEMP/memo.dbt")), bytes(data_.path() + "/memo.dbt"));
    trackClicksOnMap(*w, kDrawn);
    t.EditState = 0;
    ASSERT_TRUE(main->HENEND());

    EXPECT_EQ(vtest::tableRows(data_.path() + "/memo.dbf"),
              (QList<QVariantList>{{1.0, "Polygon", QStringLiteral("最初の区画")}, {2.0, "Polygon", QVariant()}}));
    EXPECT_EQ(bytes(data_.path() + "/memo.dbt").mid(8, 8), "memo    ");
    shpwtest::readsClean(data_.path() + "/memo.shp", 2);
}

// Saved under another name, the theme's table takes its memo file along, named for the table it lies
// beside now; a theme without memo columns saved over that name takes the memo file away with the
// table it belonged to.
TEST_F(EditToolTest, ASaveAsTakesTheMemoFileAlongOrAway) {
    ThemeRecord& t = openMemoTheme();
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1);
    trackClicksOnMap(*w, kDrawn);
    QDir().mkpath(tc.root() + "/out");
    const QString saved = tc.root() + "/out/saved";
    tc.dialogs().answerFile(saved + ".shp");
    t.EditState = 0;
    ASSERT_TRUE(main->HENEND2());
    EXPECT_EQ(vtest::tableRows(saved + ".dbf"),
              (QList<QVariantList>{{1.0, "Polygon", QStringLiteral("最初の区画")}, {2.0, "Polygon", QVariant()}}));
    EXPECT_EQ(bytes(saved + ".dbt").mid(8, 8), "saved   ");

    ThemeRecord& c = openCountries();
    clickEditButton(0);
    ASSERT_EQ(c.EditState, 1);
    tc.dialogs().answerFile(saved + ".shp");
    tc.dialogs().answerMsgBox(ui::vbYes);
    c.EditState = 0;
    ASSERT_TRUE(main->HENEND2());
    EXPECT_FALSE(QFile::exists(saved + ".dbt"));
    shpwtest::readsClean(saved + ".shp", 177);
}

// A save as that cannot write the chosen name keeps the theme under edit on its working copy, with
// its own name, and shows it so: the tree marks it as under edit, and the end of editing asks with
// its own name and saves it over its own files.
TEST_F(EditToolTest, AFailedSaveAsLeavesTheThemeUnderEditAndShownSo) {
    ThemeRecord& t = openCountries();
    clickEditButton(0);
    ASSERT_EQ(t.EditState, 1);
    trackClicksOnMap(*w, kDrawn);
    // The chosen name's index cannot be written: a folder holds its name.
    ASSERT_TRUE(QDir().mkpath(tc.root() + "/ro/countries_rescue.shx"));
    tc.dialogs().answerFile(tc.root() + "/ro/countries_rescue.shp");
    tc.dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(1);
    EXPECT_EQ(tc.dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルではなくフォルダです");
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, work());
    EXPECT_EQ(t.OrgPath, own);
    EXPECT_EQ(t.ThemeName, "countries");
    EXPECT_EQ(t.WorkName, "countries");
    EXPECT_EQ(t.Shown, 1);
    EXPECT_EQ(main->TreeView1->topLevelItem(0)->child(0)->data(0, themes::ui::NodeImageRole).toString(), "polyr");
    EXPECT_TRUE(main->MnuTheme1[0]->isEnabled());
    EXPECT_FALSE(QFile::exists(tc.root() + "/ro/countries_rescue.shp"));

    tc.dialogs().answerMsgBox(ui::vbYes);
    main->Mnu_Theme(0);
    EXPECT_EQ(tc.dialogs().messages().last(), "編集内容を上書き保存しますか。:countries.shp?");
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(t.FilePath, own);
    EXPECT_EQ(main->TreeView1->topLevelItem(0)->child(0)->data(0, themes::ui::NodeImageRole).toString(), "poly");
    shpwtest::readsClean(own, 178);
}

// The map toolbar's select-all fills the vertex buffer with every feature and no mark after the
// last: a shape drawn next, in any polygon input, is a feature of its own and the last feature keeps
// its own ring; rows and shapes of the working copy agree.
TEST_F(EditToolTest, AShapeDrawnAfterEveryFeatureIsSelectedIsAFeatureOfItsOwn) {
    ThemeRecord& t = openCountries();
    const QString lastBefore = shpwtest::geometries(shpwtest::readsClean(own, 177)).back();
    const struct {
        const char* how;
        int button;
        int16_t mode;
        std::function<void()> draw;
    } inputs[] = {
        {"polygon", 0, 3, [&] { trackClicksOnMap(*w, {{120, 120}, {260, 110}, {300, 220}, {150, 240}}); }},
        {"rectangle", 1, 4, [&] { dragOnMap(*w, {40, 40}, {80, 80}); }},
        {"circle", 2, 5, [&] { dragOnMap(*w, {150, 60}, {190, 60}); }},
    };
    int expected = 177;
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.how);
        clickEditButton(in.button);
        ASSERT_EQ(t.EditState, 1);
        ASSERT_EQ(m1().MapEditMode(1), in.mode);
        main->MapTool_Click(13);
        ASSERT_EQ(m1().SelCount, expected);
        in.draw();
        ++expected;
        const QStringList g = shpwtest::geometries(shpwtest::readsClean(work(), expected));
        ASSERT_EQ(g.size(), expected);
        EXPECT_EQ(g[176], lastBefore) << "the last feature of the theme";
        EXPECT_TRUE(g.back().startsWith("POLYGON ((")) << g.back().toStdString();
        EXPECT_EQ(g.back().count("),("), 0) << "one ring: " << g.back().toStdString();
    }
    t.EditState = 0;
    EXPECT_TRUE(main->HENEND());
    shpwtest::readsClean(own, expected);
}

// The start of an edit, a polygon drawn and the end of the edit (saved or not) each change the map
// in several steps; the map is drawn once for each, as they leave it, and the working copy and the
// saved theme read whole.
TEST_F(EditToolTest, TheStartAndTheEndOfAnEditDrawTheMapOnce) {
    // A theme below, so that a draw without the edited theme's layer is counted too.
    showTheme(1, 1, "pts", shapefile("pts", {"POINT (10 10)", "POINT (20 20)"}), 0);
    ThemeRecord& t = openCountries();
    QApplication::processEvents();
    int draws = 0;
    QObject::connect(w->Map1, &gis::MapControl::AfterLayerDraw, [&](int index, bool) { draws += index == 0; });
    auto drawsOf = [&](const std::function<void()>& step) {
        draws = 0;
        step();
        QApplication::processEvents();
        return draws;
    };
    int features = 177;
    for (const int answer : {ui::vbYes, ui::vbNo}) {
        SCOPED_TRACE(answer == ui::vbYes ? "saved" : "not saved");
        EXPECT_EQ(drawsOf([&] { clickEditButton(0); }), 1) << "the start";
        ASSERT_EQ(t.EditState, 1);
        shpwtest::readsClean(work(), features);
        EXPECT_EQ(drawsOf([&] { trackClicksOnMap(*w, {{120, 120}, {260, 110}, {300, 220}}); }), 1) << "a polygon";
        shpwtest::readsClean(work(), features + 1);
        tc.dialogs().answerMsgBox(answer);
        EXPECT_EQ(drawsOf([&] { main->Mnu_Theme(0); }), 1) << "the end";
        EXPECT_EQ(t.EditState, 0);
        EXPECT_EQ(t.FilePath, own);
        if (answer == ui::vbYes) ++features;
        shpwtest::readsClean(own, features);
        main->ThemeTool_Click(6);  // the edit toolbar again
    }
}

// A shape digitised into a theme is drawn at the theme's place in the list: under a theme listed
// above it, where the two overlap, as the start of 追加 put it; a graded theme keeps its class
// colours. (The digitising writers put the working copy's layer on top, in the theme's one symbol.)
struct DigitiseCase {
    const char* label;
    int16_t kind;
    const char* own;  // the theme's own feature, about (10, 10)
    std::function<void(MAPF&)> draw;  // the input, over the middle (50, 50)
    bool graded = false;
    friend void PrintTo(const DigitiseCase& c, std::ostream* os) { *os << c.label; }
};
class DigitiseUnderATheme : public EditToolTest, public ::testing::WithParamInterface<DigitiseCase> {};

TEST_P(DigitiseUnderATheme, TheShapeIsDrawnAtItsThemesPlace) {
    const DigitiseCase& c = GetParam();
    const QString shp = data_.path() + "/dig.shp";
    ASSERT_TRUE(vtest::ogrShapefile(shp, QStringLiteral("WKT,VAL\n\"%1\",10\n").arg(c.own).toUtf8(), {"-oo", "AUTODETECT_TYPE=YES"}));
    ThemeRecord& t = showTheme(1, 1, "dig", shp, c.kind);
    w->Map1->setExtent(gis::Rectangle(0, 0, 100, 100));
    // Listed above it: a green square over the middle.
    showTheme(1, 0, "over", shapefile("over", {"POLYGON((30 30,70 30,70 70,30 70,30 30))"}));
    t.SymColor = 0x0000FF;
    t.SymSize = 5;
    const QColor green(0, 255, 0), red(255, 0, 0), yellow(255, 255, 0);
    if (c.graded) {
        // VAL 10 lies in the second of two classes, drawn yellow.
        t.GradOn = 1;
        t.GradClassesKnown = true;
        t.GradField = "VAL";
        t.GradCount = 1;
        t.TopColor = 0xFF0000;
        t.BottomColor = 0x00FFFF;
        m1().ClassBreakTable(1, 1, 0).BreakValue = 5;
    }
    m1().CurTheme(1) = 2;
    main->ThemeTool_Click(6);
    clickEditButton(0);  // 追加
    ASSERT_EQ(t.EditState, 1);
    ASSERT_EQ(layerNames(1), (QStringList{"over", "dig"}));
    c.draw(*w);
    vtest::procedureOver();
    EXPECT_EQ(layerNames(1), (QStringList{"over", "dig"}));
    w->Map1->Refresh();
    QApplication::processEvents();
    const QImage& img = w->Map1->image();
    EXPECT_EQ(img.pixelColor(pixelOf(*w, 50, 50)), green) << "the theme above covers the shape";
    EXPECT_EQ(img.pixelColor(pixelOf(*w, 10, 10)), c.graded ? yellow : red) << "the theme's own feature";
}

const DigitiseCase kDigitiseCases[] = {
    {"Point", 0, "POINT (10 10)", [](MAPF& w) { clickOnMap(w, pixelOf(w, 50, 50)); }},
    {"Line", 1, "LINESTRING (5 10,15 10)", [](MAPF& w) { trackClicksOnMap(w, {pixelOf(w, 40, 50), pixelOf(w, 60, 50)}); }},
    {"Polygon", 2, "POLYGON ((5 5,15 5,15 15,5 15,5 5))",
     [](MAPF& w) { trackClicksOnMap(w, {pixelOf(w, 45, 45), pixelOf(w, 55, 45), pixelOf(w, 55, 55), pixelOf(w, 45, 55)}); }},
    {"GradedPolygon", 2, "POLYGON ((5 5,15 5,15 15,5 15,5 5))",
     [](MAPF& w) { trackClicksOnMap(w, {pixelOf(w, 45, 45), pixelOf(w, 55, 45), pixelOf(w, 55, 55), pixelOf(w, 45, 55)}); },
     true},
};
INSTANTIATE_TEST_SUITE_P(Kinds, DigitiseUnderATheme, ::testing::ValuesIn(kDigitiseCases),
                         [](const ::testing::TestParamInfo<DigitiseCase>& info) { return std::string(info.param.label); });

// One look for a theme under edit, whatever draws its layer: the edit colour, with the theme's own
// size and style. 追加 and a click (the digitising writer), out of its scale range and back (the
// map's loader), picked in the tree (the sheet's size box), a display style chosen (the dialog), and
// the theme's own colour once the edit ends. (The writer drew its own colour, the loader the edit
// colour, and the sheet its own colour again.)
TEST_F(EditToolTest, AThemeUnderEditLooksTheSameWhateverDrawsIt) {
    const QString shp = shapefile("pts", {"POINT (10 10)", "POINT (30 30)"});
    ThemeRecord& t = showTheme(1, 0, "pts", shp, 0);
    t.SymColor = 0x00FF00;
    t.SymSize = 9;
    mapview::ThemeLayers(ctx(), 1, w->Map1->Layers()).put(0);
    w->Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
    main->LayLstDraw();
    const QColor own(0, 255, 0), edit(255, 0, 0);
    ASSERT_EQ(m1().GlobalColors(EditColorIndex), 0x0000FF);
    auto colourAt = [&](double x, double y) {
        vtest::procedureOver();
        w->Map1->Refresh();
        QApplication::processEvents();
        return w->Map1->image().pixelColor(pixelOf(*w, x, y));
    };
    ASSERT_EQ(colourAt(10, 10), own);

    main->ThemeTool_Click(6);
    clickEditButton(0);  // 追加
    ASSERT_EQ(t.EditState, 1);
    EXPECT_EQ(colourAt(10, 10), edit) << "the start of the edit";
    clickOnMap(*w, pixelOf(*w, 50, 10));
    EXPECT_EQ(colourAt(10, 10), edit) << "a point digitised";
    EXPECT_EQ(colourAt(50, 10), edit) << "the point digitised";
    EXPECT_EQ(w->Map1->Layers().Item("pts")->File(), tc.file("SPTEMP/pts.shp"));

    // 縮小 out of the theme's range, 拡大 back into it.
    const double r = vb::Val(w->SIKU->text());
    t.MinScale = 1.2 * r;
    t.MaxScale = 0.8 * r;
    main->MapTool_Click(9);
    vtest::procedureOver();
    ASSERT_EQ(w->Map1->Layers().indexOf("pts"), -1);
    main->MapTool_Click(8);
    t.MinScale = t.MaxScale = 0;
    w->Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
    EXPECT_EQ(colourAt(10, 10), edit) << "out of its range and back";

    pickNode("pts");
    main->Text1->clear();
    QTest::keyClicks(main->Text1, "10");  // the sheet's size box
    EXPECT_EQ(colourAt(10, 10), edit) << "picked in the tree, its size changed";
    QTest::mouseClick(main->HDlog, Qt::LeftButton);  // 表示スタイル
    QPointer<SUBF2> style = main->StyleDialog;
    ASSERT_TRUE(style);
    QTest::mouseClick(style->STYPE1[1], Qt::LeftButton);  // 四角
    style->Command1->click();
    EXPECT_EQ(t.SymStyle, 1);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item("pts"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Symbol().Style(), 1);
    EXPECT_EQ(layer->Symbol().Size(), 10);
    EXPECT_EQ(colourAt(10, 10), edit) << "a display style chosen";

    tc.dialogs().answerMsgBox(ui::vbYes);
    main->MnuTheme1[0]->trigger();  // 編集終了
    ASSERT_EQ(t.EditState, 0);
    EXPECT_EQ(colourAt(10, 10), own) << "the edit ended";
    EXPECT_EQ(colourAt(50, 10), own) << "the point saved";
}

// 追加 on a graded polygon theme whose legend is shown: the theme's layer is built again of its
// working copy, in its classes, and the legend stays, so the map keeps its width. (The layer's
// removal closed the legend while the classes stayed drawn, and the map widened as the panel went.)
TEST_F(EditToolTest, TheLegendStaysWhileAnEditDrawsTheClasses) {
    const QString shp = data_.path() + "/grad.shp";
    ASSERT_TRUE(vtest::ogrShapefile(shp, "WKT,VAL\n\"POLYGON ((5 5,15 5,15 15,5 15,5 5))\",10\n"
                                         "\"POLYGON ((25 5,35 5,35 15,25 15,25 5))\",1\n",
                                    {"-oo", "AUTODETECT_TYPE=YES"}));
    ThemeRecord& t = showTheme(1, 0, "grad", shp, 2);
    t.GradOn = 1;
    t.GradClassesKnown = true;
    t.GradField = "VAL";
    t.GradCount = 1;
    t.TopColor = 0xFF0000;
    t.BottomColor = 0x00FFFF;
    m1().ClassBreakTable(0, 1, 0).BreakValue = 5;
    main->LayLstDraw();
    pickNode("grad");
    main->ThemePop_Shown(4);  // グラデーション凡例表示
    vtest::procedureOver();
    ASSERT_TRUE(main->Picture6->isVisible());
    const int width = main->MdiArea->width();

    main->ThemeTool_Click(6);
    clickEditButton(0);  // 追加
    ASSERT_EQ(t.EditState, 1);
    vtest::procedureOver();
    QApplication::processEvents();
    EXPECT_TRUE(main->Picture6->isVisible());
    EXPECT_EQ(main->MdiArea->width(), width);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item("grad"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->File(), tc.file("SPTEMP/grad.shp"));
    EXPECT_TRUE(std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layer->Renderer()));
}

}  // namespace
