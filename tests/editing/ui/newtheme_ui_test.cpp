// New themes made as the user makes them (the menu "新規テーマ", the kind dialog driven with the
// mouse, the file dialog) and digitised with the mouse on a real map window: a polygon theme of three
// polygons, the third drawn after a Ctrl + right press, a line theme, a memo point theme whose rows
// take Japanese memos from the memo dialog. GDAL reads the files back: exactly the features drawn,
// valid by ST_IsValid, one table row each, the memo text intact in the table's code page. Then the
// theme menu: the end of the edit, the discard, the save as, the forwards, the copy and paste.
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "attributes/ui/subf7.h"
#include "editing/ui/subf12.h"
#include "editing/ui/subf16.h"
#include "editing/endedit.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/cp932.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"
#include "support/modal.h"
#include "support/scenario.h"

using namespace mapviewtest;
using vtest::ModalAnswer;

namespace {

struct Memo {
    QString text[3];
    QString num[3];
};

class NewThemeUi : public MapViewTest {
protected:
    NewThemeUi() = default;
    // The program on the disk through a wrapper of it; io outlives the test.
    explicit NewThemeUi(vb::ForwardingIo& io) : MapViewTest(io) {}

    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
        // A background theme across (0, 0)-(1000, 800) gives the map its extent.
        ThemeRecord& b = showTheme(1, 0, "base", shapefile("base", {"POLYGON((0 0,1000 0,1000 800,0 800,0 0))"}));
        b.SymColor = 0xFFFFFF;
        w->Map1->Refresh();
        QApplication::processEvents();
    }

    // The menu "新規テーマ" with the kind box `box` (0 point, 1 line, 2 polygon, 3 MEMO) clicked in
    // the kind dialog; `file` answers the file dialog unless it is empty (the memo theme asks none).
    void newTheme(int box, const QString& file) {
        ModalAnswer<SUBF12> kind([box](SUBF12& d) {
            QTest::mouseClick(d.Check1[size_t(box)], Qt::LeftButton);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        if (!file.isEmpty()) dialogs().answerFile(file);
        main->MnuView1.at(1)->trigger();
        EXPECT_EQ(kind.count, 1);
    }

    // Shape editing switched on with the theme toolbar's button, then the edit toolbar's add button
    // of the theme's kind pressed, as the user does.
    void startInput(int16_t button, int16_t mode) {
        QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        EXPECT_EQ((*main->CMBTN1)(6).Tag(), "ON");
        QTest::mouseClick(&(*main->CMBTN3)(button), Qt::LeftButton);
        ASSERT_EQ(m1().MapEditMode(1), mode);
        EXPECT_EQ(m1().MapToolMode(1), 0);
    }

    // The end of the edit from the theme menu's "編集終了", which is enabled while the theme is
    // under edit.
    void endEdit() {
        main->View_No(main->ActiveViewName());
        ASSERT_TRUE(main->MnuTheme1.at(0)->isEnabled());
        main->MnuTheme1.at(0)->trigger();
        EXPECT_EQ(current().EditState, 0);
        main->View_No(main->ActiveViewName());
        EXPECT_FALSE(main->MnuTheme1.at(0)->isEnabled());
    }

    ThemeRecord& current() { return m1().ThemeTable(m1().CurTheme(1) - 1, 1); }
    QString work(const QString& name) { return tc.file("SPTEMP/" + name + ".shp"); }
    QString out(const QString& name) { return data_.filePath(name); }

    MAPF* w = nullptr;
};

::testing::AssertionResult Near(const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " numbers, not " << want.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - want[i]) > 1e-6) return ::testing::AssertionFailure() << "number " << i << ": " << got[i] << " vs " << want[i];
    return ::testing::AssertionSuccess();
}

TEST_F(NewThemeUi, KindDialogActsAsOneGroupOfTheMouse) {
    SUBF12 d(ctx());
    EXPECT_EQ(d.windowTitle(), "Velms Pro Ver2.00 ");
    m1().MemoTheme = 1;
    m1().NewThemeKind = 3;
    SUBF12 fresh(ctx());
    EXPECT_EQ(m1().NewThemeKind, 0);  // the load
    EXPECT_EQ(m1().MemoTheme, 1);     // kept until a choice
    fresh.show();
    QApplication::processEvents();
    const struct {
        int box;
        int16_t kind, memo;
    } clicks[] = {{3, 1, 1}, {0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 1, 1}};
    for (const auto& c : clicks) {
        QTest::mouseClick(fresh.Check1[size_t(c.box)], Qt::LeftButton);
        EXPECT_EQ(m1().NewThemeKind, c.kind) << c.box;
        EXPECT_EQ(m1().MemoTheme, c.memo) << c.box;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(fresh.Check1[size_t(i)]->isChecked(), i == c.box) << c.box << " " << i;
    }
    // A press clears every box; the release decides.
    QTest::mousePress(fresh.Check1[1], Qt::LeftButton);
    for (QToolButton* b : fresh.Check1) EXPECT_FALSE(b->isChecked());
    QTest::mouseRelease(fresh.Check1[1], Qt::LeftButton);
    EXPECT_TRUE(fresh.Check1[1]->isChecked());
    EXPECT_EQ(m1().NewThemeKind, 2);
    // The keyboard does not choose.
    QTest::keyClick(fresh.Check1[2], Qt::Key_Space);
    EXPECT_EQ(m1().NewThemeKind, 2);
    QTest::mouseClick(fresh.Command1, Qt::LeftButton);
    EXPECT_FALSE(fresh.isVisible());
}

TEST_F(NewThemeUi, NoKindChosenCreatesNothing) {
    m1().NewThemeNo = 1;
    m1().ReadErr = 5;
    // OK without a choice, then the close box after a MEMO release: the latter makes the memo theme.
    {
        ModalAnswer<SUBF12> ok([](SUBF12& d) { QTest::mouseClick(d.Command1, Qt::LeftButton); });
        main->MnuView1.at(1)->trigger();
    }
    EXPECT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().NewThemeNo, 1);
    EXPECT_EQ(m1().ReadErr, 5);
    {
        ModalAnswer<SUBF12> close([](SUBF12& d) {
            QTest::mouseClick(d.Check1[3], Qt::LeftButton);
            d.close();
        });
        main->MnuView1.at(1)->trigger();
    }
    EXPECT_EQ(m1().ThemeCount(1), 2);
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "MEMO");
    EXPECT_EQ(m1().ReadErr, 0);
    // A second memo theme while the first still has the memo files: refused, the files kept.
    m1().ThemeTable(0, 1).EditState = 0;
    tc.writeFile("VLMEMO.shp", "kept");
    dialogs().answerMsgBox(ui::vbOK);
    newTheme(3, {});
    EXPECT_EQ(dialogs().messages(),
              (QStringList{"MEMOテーマのファイルは他のテーマで使用中です、そのテーマを削除してから作成してください"}));
    EXPECT_EQ(tc.readFile("VLMEMO.shp"), "kept");
    EXPECT_EQ(m1().ThemeCount(1), 2);
    EXPECT_EQ(m1().ReadErr, 1);
}

TEST_F(NewThemeUi, FileDialogAndRefusals) {
    m1().NewThemeNo = 1;
    // Cancelled: the number is used up; nothing is created.
    dialogs().cancelCommon();
    {
        ModalAnswer<SUBF12> kind([](SUBF12& d) {
            QTest::mouseClick(d.Check1[2], Qt::LeftButton);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        main->MnuView1.at(1)->trigger();
    }
    ASSERT_EQ(dialogs().shown().size(), 1u);
    const ui::CommonDialog& asked = dialogs().shown()[0].state;
    EXPECT_EQ(asked.DialogTitle, "新規ファイル名の設定");
    EXPECT_EQ(asked.FileName, "THEME1");
    EXPECT_EQ(asked.Filter, "All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
    EXPECT_EQ(asked.FilterIndex, 2);
    EXPECT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().ReadErr, 1);

    // An existing file (or a table of that name) is refused with a message.
    const QString taken = shapefile("taken", {"POINT(1 1)"});
    dialogs().answerMsgBox(ui::vbOK);
    newTheme(0, taken);
    EXPECT_EQ(dialogs().messages(), (QStringList{"指定されたファイルは既に存在します"}));
    EXPECT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().ReadErr, 1);

    // The offered name accepted as it stands, without an extension, makes no theme and says nothing.
    newTheme(1, out("THEME3"));
    EXPECT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().ReadErr, 1);
    EXPECT_EQ(dialogs().messages().size(), 1);
    // Typed with its extension it makes the theme.
    newTheme(1, out("THEME4.shp"));
    ASSERT_EQ(m1().ThemeCount(1), 2);
    const ThemeRecord& t = m1().ThemeTable(0, 1);
    EXPECT_EQ(t.FilePath, out("THEME4.shp"));
    EXPECT_EQ(t.ThemeName, "THEME4");
    EXPECT_EQ(t.ShapeKind, 1);
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.Shown, 0);
    EXPECT_EQ(t.MaxScale, 1.0);
    EXPECT_EQ(m1().CurTheme(1), 1);
    EXPECT_EQ(m1().ThemeTable(1, 1).ThemeName, "base");
    EXPECT_EQ(m1().ReadErr, 0);
    EXPECT_TRUE(main->ViewP->isVisible());
    EXPECT_EQ(main->TreeView1->topLevelItem(0)->childCount(), 2);
    // Another theme in edit: the menu refuses.
    dialogs().answerMsgBox(ui::vbOK);
    main->MnuView1.at(1)->trigger();
    EXPECT_EQ(dialogs().messages().last(), "編集中のテーマがあります、編集終了後に新規テーマ追加を行ってください");

    // The polygon cleaning's "NEWLAY": the kind from its caller, the buffer kept, no scale limit.
    m1().ThemeTable(0, 1).EditState = 0;
    m1().VertexCount = 3;
    m1().NewLayKind = 3;
    dialogs().answerFile(out("clean.shp"));
    m1().ReadErr = 1;
    main->CMDTXT.setText(QString());
    main->CMDTXT.setText("NEWLAY");
    EXPECT_EQ(m1().ReadErr, 0);
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "clean");
    EXPECT_EQ(m1().ThemeTable(0, 1).ShapeKind, 2);
    EXPECT_EQ(m1().ThemeTable(0, 1).MaxScale, 0);
    EXPECT_EQ(m1().VertexCount, 3);
    EXPECT_EQ(m1().ThemeCount(1), 3);
}

// Three polygons, the third drawn after a Ctrl + right press: three features of one ring each.
TEST_F(NewThemeUi, PolygonThemeOfThreePolygons) {
    newTheme(2, out("parcels.shp"));
    ASSERT_EQ(current().ThemeName, "parcels");
    startInput(0, 3);
    const std::vector<QPoint> first{{50, 50}, {250, 50}, {250, 200}, {50, 200}};
    const std::vector<QPoint> second{{300, 60}, {420, 60}, {420, 180}, {300, 180}};
    const std::vector<QPoint> third{{80, 260}, {200, 240}, {160, 330}};
    trackClicksOnMap(*w, first);
    trackClicksOnMap(*w, second);
    ctrlRightClickOnMap(*w, {10, 10});
    trackClicksOnMap(*w, third);
    // The first feature put the new theme on the map.
    EXPECT_EQ(current().Shown, 1);
    EXPECT_EQ(layerNames(1).front(), "parcels");

    auto check = [&](const QString& shp) {
        const QStringList g = shpwtest::geometries(shpwtest::readsClean(shp, 3));
        ASSERT_EQ(g.size(), 3);
        for (const QString& wkt : g) EXPECT_EQ(wkt.count("),("), 0) << "one ring: " << wkt.toStdString();
        EXPECT_EQ(shpwtest::validity(shp, QFileInfo(shp).completeBaseName()), (QStringList{"1", "1", "1"}));
        // The third is the triangle clicked, closed.
        std::vector<double> tri = mapXY(*w, third);
        std::vector<double> got = shpwtest::numbers(g[2]);
        ASSERT_EQ(got.size(), 8u);
        for (size_t i = 0; i < tri.size(); i += 2) {
            bool found = false;
            for (size_t j = 0; j < got.size(); j += 2) found |= std::abs(got[j] - tri[i]) < 1e-6 && std::abs(got[j + 1] - tri[i + 1]) < 1e-6;
            EXPECT_TRUE(found) << tri[i] << " " << tri[i + 1];
        }
    };
    check(work("parcels"));
    // Companions of another shapefile once at the chosen path would describe the new files wrongly.
    for (const char* ext : {"cpg", "prj"}) {
        QFile stale(out(QStringLiteral("parcels.%1").arg(ext)));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("UTF-8");
    }
    // A theme created new ends its edit without a question: its files are written at its path and
    // it is shown from them, out of edit.
    endEdit();
    check(out("parcels.shp"));
    // Its table says Japanese in its header, which is all GDAL needs; no .cpg, no .prj.
    QFile table(out("parcels.dbf"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(uchar(table.read(32).at(29)), 0x13);
    EXPECT_FALSE(QFile::exists(out("parcels.cpg")));
    EXPECT_FALSE(QFile::exists(out("parcels.prj")));
    EXPECT_EQ(current().FilePath, out("parcels.shp"));
    EXPECT_EQ(current().OrgPath, out("parcels.shp"));
    EXPECT_EQ(current().Shown, 1);
    EXPECT_FALSE((*main->CMBTN3)(0).isVisible());  // the edit toolbar has gone
    EXPECT_EQ((*main->CMBTN1)(6).Tag(), "OFF");
    EXPECT_EQ(m1().VertexCount, 0);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(w->Map1->Layers().indexOf("parcels")));
    ASSERT_TRUE(layer);
    EXPECT_EQ(QFileInfo(layer->File()).canonicalFilePath(), QFileInfo(out("parcels.shp")).canonicalFilePath());
}

// The program on the disk, where what lies under `pulled` is on another device than before: the
// medium mounted there taken out, its mount point an empty folder of the device that holds it.
struct PulledIo : vb::ForwardingIo {
    using ForwardingIo::ForwardingIo;
    QString pulled;
    Stat stat(const QString& path) override {
        Stat st = inner_.stat(path);
        if (!pulled.isEmpty() && (path == pulled || path.startsWith(pulled + '/')) && st.version.known()) st.version.device += 7;
        return st;
    }
};

PulledIo& stickIo() {
    static PulledIo io(vb::Io::disk());
    return io;
}

class NewThemeOnAStick : public NewThemeUi {
protected:
    NewThemeOnAStick() : NewThemeUi(stickIo()) { stickIo().pulled.clear(); }
    void TearDown() override { stickIo().pulled.clear(); }
};

// A new theme whose place was chosen on a medium that is pulled before its edit ends (the mount point
// stays, an empty folder on another device): 編集終了 tells that its files cannot be reached there,
// and what to do; nothing is written under the empty mount point, and the edit goes on. The medium
// back, the same 編集終了 saves. Before, the files were written under the empty mount point, and
// nothing was said.
TEST_F(NewThemeOnAStick, ANewThemesFolderOnAPulledMediumIsNotWritten) {
    const QString stick = out("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    newTheme(1, stick + "/roads.shp");
    startInput(0, 2);
    trackClicksOnMap(*w, {{50, 50}, {150, 120}});
    ASSERT_TRUE(QDir().rename(stick, stick + ".away"));
    ASSERT_TRUE(QDir().mkdir(stick));
    stickIo().pulled = stick;

    main->View_No(main->ActiveViewName());
    dialogs().answerMsgBox(ui::vbOK);
    main->MnuTheme1.at(0)->trigger();
    vtest::procedureOver();
    ASSERT_EQ(dialogs().messages().size(), 1);
    const QString told = dialogs().messages().last();
    EXPECT_TRUE(told.startsWith("次のファイルに届きません：\n" + stick + "/roads.shp\n")) << told.toStdString();
    EXPECT_TRUE(told.contains("保存先のフォルダが、場所を選んだ時の媒体にありません")) << told.toStdString();
    EXPECT_EQ(current().EditState, 1);
    EXPECT_TRUE(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFile::exists(editing::journalPath(tc.path())));

    ASSERT_TRUE(QDir().rmdir(stick));
    ASSERT_TRUE(QDir().rename(stick + ".away", stick));
    stickIo().pulled.clear();
    dialogs().clear();
    endEdit();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(" | ").toStdString();
    shpwtest::readsClean(stick + "/roads.shp", 1);
}

TEST_F(NewThemeUi, LineThemeThenCopyAndPasteFromTheThemeMenu) {
    newTheme(1, out("roads.shp"));
    startInput(0, 2);
    const std::vector<QPoint> a{{50, 50}, {150, 120}, {250, 60}}, b{{60, 240}, {280, 250}};
    trackClicksOnMap(*w, a);
    trackClicksOnMap(*w, b);
    const QString shp = work("roads");
    QStringList g = shpwtest::geometries(shpwtest::readsClean(shp, 2));
    ASSERT_EQ(g.size(), 2);
    EXPECT_TRUE(g[0].startsWith("LINESTRING"));
    EXPECT_TRUE(Near(shpwtest::numbers(g[0]), mapXY(*w, a)));
    EXPECT_TRUE(Near(shpwtest::numbers(g[1]), mapXY(*w, b)));
    EXPECT_EQ(shpwtest::validity(shp, "roads"), (QStringList{"1", "1"}));

    // The theme menu's hidden copy and paste: the buffer's lines again behind them, each a
    // feature of its own, written by the line writer.
    setFlags(current(), "11");
    main->Mnu_Theme(9);
    EXPECT_EQ(m1().BackupKind, 1);
    main->Mnu_Theme(10);
    g = shpwtest::geometries(shpwtest::readsClean(shp, 4));
    ASSERT_EQ(g.size(), 4);
    EXPECT_EQ(g[2], g[0]);
    EXPECT_EQ(g[3], g[1]);
    // Not in an input mode: nothing is pasted.
    m1().MapEditMode(1) = 0;
    main->Mnu_Theme(10);
    shpwtest::readsClean(shp, 4);
    endEdit();
    shpwtest::readsClean(out("roads.shp"), 4);
}

// A theme created new has no file of its own until its first edit ends: meanwhile the condition
// search, the point tool's selection and the split read its working copy, and the end of the edit
// saves what they did.
TEST_F(NewThemeUi, ANewThemeIsSearchedSelectedAndSplitBeforeItsEditEnds) {
    newTheme(1, out("roads.shp"));
    startInput(0, 2);
    trackClicksOnMap(*w, {{50, 100}, {350, 100}});
    trackClicksOnMap(*w, {{50, 250}, {350, 250}});
    ASSERT_FALSE(QFile::exists(out("roads.shp")));
    const QString shp = work("roads");
    shpwtest::readsClean(shp, 2);

    // The theme menu's condition search finds the second line by its number.
    main->Mnu_Theme(4);
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->List1->count(), 1);
    d->Text1->setText("ID = 2");
    d->Command3[0]->click();
    EXPECT_EQ(d->Label1->text(), "2レコード中 1件を検出しました");
    EXPECT_EQ(current().SelFlags, "01");
    ASSERT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().SelList(0), 2);
    const QStringList found = shpwtest::geometries(shpwtest::readsClean(tc.file(current().SelLayer + ".shp"), 1));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(Near(shpwtest::numbers(found[0]), mapXY(*w, {{50, 250}, {350, 250}})));
    d->close();

    // The rectangle tool picks the first line; copied to the clipboard, a line drawn across splits it.
    main->MapTool_Click(0);
    ASSERT_EQ(m1().MapToolMode(1), 140);
    dragOnMap(*w, {180, 90}, {220, 110});
    ASSERT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().SelList(0), 1);
    EXPECT_EQ(current().SelFlags, "10");
    w->Text1.setText(QString());
    w->Text1.setText("BUN1");
    m1().MapToolMode(1) = 0;
    m1().MapEditMode(1) = 38;  // as the hidden edit menu chooses the line split
    trackClicksOnMap(*w, {{200, 50}, {200, 150}});
    EXPECT_EQ(main->statusPanel(4), "");
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(shp, 3)).size(), 3);
    EXPECT_FALSE(QFile::exists(out("roads.shp")));

    endEdit();
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(out("roads.shp"), 3)).size(), 3);
}

TEST_F(NewThemeUi, MemoPointThemeKeepsJapaneseMemos) {
    // The memo files of an earlier memo theme are replaced without a question.
    for (const char* ext : {"shp", "shx", "dbf"}) tc.writeFile(QStringLiteral("VLMEMO.%1").arg(ext), "old");
    newTheme(3, {});
    EXPECT_EQ(current().ThemeName, "MEMO");
    EXPECT_EQ(current().FilePath, tc.file("VLMEMO.shp"));
    EXPECT_EQ(current().ShapeKind, 0);
    for (const char* ext : {"shp", "shx", "dbf"}) EXPECT_FALSE(tc.exists(QStringLiteral("VLMEMO.%1").arg(ext)));
    startInput(0, 1);
    ASSERT_EQ(m1().MemoTheme, 1);

    const std::vector<Memo> memos{
        {{"東京都千代田区丸の内", "  前後の空白  ", "ｶﾀｶﾅ①Ⅱ"}, {"12abc", "-7", "3.5"}},
        {{"二点目", "", QString(64, QChar(u'漢'))}, {"", "2147483647", "2.5"}},
    };
    QStringList ids;
    size_t next = 0;
    ModalAnswer<SUBF16> memo([&](SUBF16& d) {
        ids << d.ID->text();
        EXPECT_FALSE(d.ID->isEnabled());
        EXPECT_EQ(d.windowTitle(), "Velms Lt Ver1.00 MEMOテーマ属性入力");
        const Memo& m = memos.at(next++);
        for (size_t k = 0; k < 3; ++k) {
            d.Memo[k]->setText(m.text[k]);
            d.SMEMO[k]->setText(m.num[k]);
        }
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    const std::vector<QPoint> clicks{{120, 130}, {300, 200}};
    for (const QPoint& p : clicks) clickOnMap(*w, p);
    EXPECT_EQ(memo.count, 2);
    EXPECT_EQ(ids, (QStringList{"1", "2"}));
    EXPECT_EQ(current().Shown, 1);  // the memo theme is found by its name after its first point

    auto check = [&](const QString& shp) {
        const QString listing = shpwtest::readsClean(shp, 2);
        const QStringList g = shpwtest::geometries(listing);
        ASSERT_EQ(g.size(), 2);
        EXPECT_TRUE(Near(shpwtest::numbers(g[0]), mapXY(*w, {clicks[0]})));
        EXPECT_TRUE(Near(shpwtest::numbers(g[1]), mapXY(*w, {clicks[1]})));
        // GDAL trims the blanks of a text; the table keeps the leading ones as typed: MEMO2 of the
        // first row in its 128 CP932 bytes, MEMO3 right behind it.
        QFile dbf(shp.left(shp.size() - 4) + ".dbf");
        ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
        const QByteArray memo2 = vb::toCp932(QStringLiteral("  前後の空白")).leftJustified(128, ' ');
        EXPECT_TRUE(dbf.readAll().contains(memo2 + vb::toCp932(QStringLiteral("ｶﾀｶﾅ①Ⅱ"))));
        for (const char* want : {"ID (Integer) = 1", "MEMO1 (String) = 東京都千代田区丸の内", "MEMO2 (String) = 前後の空白",
                                 "MEMO3 (String) = ｶﾀｶﾅ①Ⅱ", "MEMO1 (String) = 二点目", "ID (Integer) = 2"})
            EXPECT_TRUE(listing.contains(QString::fromUtf8(want))) << want << "\n" << listing.toStdString();
        EXPECT_TRUE(listing.contains("MEMO3 (String) = " + QString(64, QChar(u'漢')))) << listing.toStdString();
        for (const char* want : {"SMEMO1 \\(Integer(64)?\\) = 12\\n", "SMEMO2 \\(Integer(64)?\\) = -7\\n",
                                 "SMEMO3 \\(Integer(64)?\\) = 4\\n", "SMEMO1 \\(Integer(64)?\\) = 0\\n",
                                 "SMEMO2 \\(Integer(64)?\\) = 2147483647\\n", "SMEMO3 \\(Integer(64)?\\) = 2\\n"})
            EXPECT_TRUE(listing.contains(QRegularExpression(QString::fromUtf8(want)))) << want;
    };
    check(work("MEMO"));
    endEdit();
    check(tc.file("VLMEMO.shp"));
}

// The memo theme is known by its own file, under edit too: the add command asks for the memo of each
// point whether the theme is on its own file (after the end of its first edit) or already on its
// working copy (the add command pressed again).
TEST_F(NewThemeUi, EveryAddToTheMemoThemeAsksForTheMemo) {
    newTheme(3, {});
    startInput(0, 1);
    int asked = 0;
    ModalAnswer<SUBF16> memo([&](SUBF16& d) {
        d.Memo[0]->setText(QStringLiteral("メモ%1").arg(++asked));
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    clickOnMap(*w, {120, 130});
    endEdit();
    QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);  // 図形編集: the end of the edit put it away
    for (const QPoint& p : {QPoint(300, 200), QPoint(400, 300)}) {
        QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);  // 追加
        ASSERT_EQ(m1().MapEditMode(1), 1);
        EXPECT_EQ(m1().MemoTheme, 1);
        clickOnMap(*w, p);
    }
    EXPECT_EQ(memo.count, 3);
    dialogs().answerMsgBox(ui::vbYes);  // 編集内容を上書き保存しますか。
    endEdit();
    EXPECT_EQ(shpwtest::fieldValues(shpwtest::readsClean(tc.file("VLMEMO.shp"), 3), "MEMO1"),
              (QStringList{"メモ1", "メモ2", "メモ3"}));
}

// A new theme drawn into, saved and then hidden stays hidden when another theme is digitised later:
// only the theme written is marked shown.
TEST_F(NewThemeUi, AHiddenNewThemeStaysHiddenWhileAnotherIsDigitised) {
    const QString points = shapefile("駅", {"POINT (100 100)"});
    showTheme(1, 1, "駅", points, 0);
    newTheme(0, out("fresh.shp"));
    const QString fresh = current().ThemeName;
    startInput(0, 1);
    clickOnMap(*w, pixelOf(*w, 300, 300));
    endEdit();
    main->ThemePop_Shown(1);  // 非表示
    ASSERT_EQ(current().Shown, 0);

    pickNode("駅");
    startInput(0, 1);
    clickOnMap(*w, pixelOf(*w, 500, 500));
    const int slot = themes::findTheme(m1(), 1, fresh);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(m1().ThemeTable(slot, 1).Shown, 0);
    EXPECT_FALSE(layerNames(1).contains(fresh));
    EXPECT_EQ(shpwtest::coordinates(shpwtest::readsClean(out("fresh.shp"), 1)).size(), 1u);
}

TEST_F(NewThemeUi, SaveAsOfANewTheme) {
    newTheme(1, out("empty.shp"));
    startInput(0, 2);
    trackClicksOnMap(*w, {{50, 50}, {150, 120}, {250, 60}});
    // Save as cancelled: nothing saved, so the edit goes on where it was.
    dialogs().cancelCommon();
    main->MnuTheme1.at(1)->trigger();
    EXPECT_EQ(current().EditState, 1);
    EXPECT_EQ(m1().MapEditMode(1), 2);
    EXPECT_EQ(m1().VertexCount, 4);
    EXPECT_TRUE(main->MnuTheme1.at(1)->isEnabled());
    // Saved under a new name: the theme is that file, out of edit, input off.
    dialogs().answerFile(out("saved.shp"));
    main->MnuTheme1.at(1)->trigger();
    EXPECT_EQ(current().EditState, 0);
    EXPECT_EQ(current().FilePath, out("saved.shp"));
    EXPECT_EQ(current().ThemeName, "saved");
    EXPECT_EQ(m1().MapEditMode(1), 0);
    shpwtest::readsClean(out("saved.shp"), 1);
    EXPECT_FALSE(QFile::exists(out("empty.shp")));
}

// A new theme whose edit ends with nothing drawn ends its edit as any other: the theme is the empty
// shapefile of its kind at the path chosen for it, or at the name its save as chose (GDAL reads it: no
// feature, the columns its first shape would have started), out of edit, with the edit toolbar off,
// and nobody is told of a failure.
// Its next edit starts on that file, asks before it is saved over, and saves the shape drawn.
struct EmptyEnd {
    const char* name;
    int box;             // in the kind dialog
    int16_t button;      // the edit toolbar's add button, and the input mode it leaves
    int16_t mode;
    bool inputFirst;     // the add button pressed before the end
    bool saveAs;         // ended by "名前を付けて保存" under another name
    const char* geometry;
    const char* column;  // as ogrinfo lists the table
};

class NewThemeEndedEmpty : public NewThemeUi, public ::testing::WithParamInterface<EmptyEnd> {};

TEST_P(NewThemeEndedEmpty, IsTheEmptyFileOfItsKind) {
    const EmptyEnd c = GetParam();
    const bool memoTheme = c.box == 3;
    const QString created = memoTheme ? tc.file("VLMEMO.shp") : out("empty.shp");
    const QString path = c.saveAs ? out("named.shp") : created;
    newTheme(c.box, memoTheme ? QString() : created);
    if (c.inputFirst) startInput(c.button, c.mode);
    if (c.saveAs) {
        dialogs().answerFile(path);
        main->MnuTheme1.at(1)->trigger();
        EXPECT_EQ(current().EditState, 0);
        EXPECT_FALSE(QFile::exists(created));
    } else {
        endEdit();
    }
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(u'|').toStdString();
    EXPECT_EQ(current().FilePath, path);
    EXPECT_EQ(current().OrgPath, path);
    EXPECT_NE((*main->CMBTN1)(6).Tag(), "ON");
    EXPECT_EQ(m1().VertexCount, 0);
    shpwtest::readsClean(path, 0);
    const shpwtest::Run summary = shpwtest::run("ogrinfo", {"-al", "-so", path});
    EXPECT_TRUE(summary.out.contains(QString::fromUtf8(c.geometry))) << summary.out.toStdString();
    EXPECT_TRUE(summary.out.contains(QString::fromUtf8(c.column))) << summary.out.toStdString();

    ModalAnswer<SUBF16> memo([](SUBF16& d) { QTest::mouseClick(d.Command1, Qt::LeftButton); });
    startInput(c.button, c.mode);
    if (c.box == 0 || memoTheme) clickOnMap(*w, {150, 120});
    else trackClicksOnMap(*w, {{50, 50}, {150, 120}, {250, 60}});
    dialogs().answerMsgBox(ui::vbYes);
    endEdit();
    EXPECT_EQ(dialogs().messages(), QStringList{"編集内容を上書き保存しますか。:" + current().ThemeName + ".shp?"});
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(path, 1)).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NewThemeEndedEmpty,
    ::testing::Values(EmptyEnd{"Point", 0, 0, 1, true, false, "Geometry: Point", "ID: Integer"},
                      EmptyEnd{"Line", 1, 0, 2, true, false, "Geometry: Line String", "ID: Integer"},
                      EmptyEnd{"PolygonBeforeAnyInput", 2, 0, 3, false, false, "Geometry: Polygon", "ID: Integer"},
                      EmptyEnd{"Memo", 3, 0, 1, true, false, "Geometry: Point", "MEMO1: String (128.0)"},
                      EmptyEnd{"LineSavedAs", 1, 0, 2, true, true, "Geometry: Line String", "ID: Integer"}),
    [](const ::testing::TestParamInfo<EmptyEnd>& p) { return std::string(p.param.name); });

// An end whose save fails is told and the edit goes on with the theme still created new: once the
// chosen folder is there again, the next end saves to it as the first would have, without asking
// about a file that was never written.
TEST_F(NewThemeUi, ASaveThatFailsLeavesTheThemeCreatedNew) {
    const QString folder = out("later"), away = out("away");
    ASSERT_TRUE(QDir().mkpath(folder));
    newTheme(0, folder + "/pts.shp");
    startInput(0, 1);
    clickOnMap(*w, {150, 120});
    ASSERT_TRUE(QDir().rename(folder, away));
    dialogs().answerMsgBox(ui::vbOK);
    main->MnuTheme1.at(0)->trigger();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].startsWith("ファイルの書き込みに失敗しました\n")) << dialogs().messages()[0].toStdString();
    EXPECT_EQ(current().EditState, 1);
    EXPECT_TRUE(current().OrgPath.isEmpty());
    EXPECT_EQ(current().FilePath, folder + "/pts.shp");

    ASSERT_TRUE(QDir().rename(away, folder));
    endEdit();
    EXPECT_EQ(dialogs().messages().size(), 1);  // no question
    EXPECT_EQ(current().OrgPath, folder + "/pts.shp");
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(folder + "/pts.shp", 1)).size(), 1);
}

TEST_F(NewThemeUi, MemoDialogRefusesWhatTheRowCannotHold) {
    m1().MemoText = {"last", "", ""};
    m1().MemoNum = {1, 2, 3};
    int round = 0;
    ModalAnswer<SUBF16> memo([&](SUBF16& d) {
        if (round++ == 0) {
            // Too long for MEMO1: refused with the reason, the dialog stays, nothing is stored.
            dialogs().answerMsgBox(ui::vbOK);
            d.Memo[0]->setText(QString(65, QChar(u'長')));
            QTest::mouseClick(d.Command1, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(m1().MemoText[0], "last");
            d.Memo[0]->setText("ok");
            d.SMEMO[2]->setText("99999999999");
            dialogs().answerMsgBox(ui::vbOK);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            // Closed by its close box: the row gets the last registration.
            d.close();
        }
    });
    const shpwrite::MemoValues v = w->SUBF16_Show(7);
    EXPECT_EQ(m1().MemoId, 7);
    EXPECT_EQ(v.text[0], "last");
    EXPECT_EQ(v.num[2], 3);
    EXPECT_EQ(dialogs().messages(), (QStringList{"ＭＥＭＯ１は半角128文字（全角64文字）までです",
                                                 "定数３は-2147483648から2147483647までの数値を入力して下さい"}));
}

TEST_F(NewThemeUi, EndOfEditQuestionOfAnEditedTheme) {
    // A theme of its own file under edit on a working copy that holds one more polygon.
    const QString own = shapefile("fields", {"POLYGON((100 100,300 100,300 300,100 300,100 100))"});
    const QString copy = shapefile("fields", {"POLYGON((100 100,300 100,300 300,100 300,100 100))",
                                              "POLYGON((400 400,500 400,500 500,400 400))"},
                                   tc.file("SPTEMP"));
    ThemeRecord& t = showTheme(1, 1, "fields", own);
    t.OrgPath = own;
    t.FilePath = copy;
    t.EditState = 1;
    m1().MapEditMode(1) = 3;
    const gis::Rectangle before = w->Map1->Extent();

    // Cancel: the edit goes on.
    dialogs().answerMsgBox(ui::vbCancel);
    main->Mnu_Theme(0);
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown()[0].message.text, "編集内容を上書き保存しますか。:fields.shp?");
    EXPECT_EQ(dialogs().shown()[0].message.title, "編集の終了");
    EXPECT_EQ(dialogs().shown()[0].message.style, ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton2);
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, copy);

    // No: back on its own file, the layer read from it, the extent kept, the working copy left.
    dialogs().answerMsgBox(ui::vbNo);
    main->Mnu_Theme(0);
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(t.FilePath, own);
    EXPECT_EQ(t.Shown, 1);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(w->Map1->Layers().indexOf("fields")));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->featureCount(), 1);
    EXPECT_TRUE(SameRect(w->Map1->Extent(), before));
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(m1().MapEditMode(1), 3);
    // Out of edit, the menu item does nothing (it is disabled there).
    main->Mnu_Theme(0);
    main->Mnu_Theme(1);
    EXPECT_EQ(dialogs().shown().size(), 2u);
    main->View_No(main->ActiveViewName());
    EXPECT_FALSE(main->MnuTheme1.at(0)->isEnabled());
}

TEST_F(NewThemeUi, ForwardsOfTheThemeMenu) {
    ThemeRecord& t = showTheme(1, 1, "pts", shapefile("pts", {"POINT(100 100)", "POINT(200 200)"}), 0);
    t.SelFlags = "10";
    main->Mnu_Theme(7);  // "選択状態解除"
    EXPECT_EQ(t.SelFlags, "");
    main->Mnu_Theme(4);  // "条件検索"
    EXPECT_TRUE(main->CondSearch);
    if (main->CondSearch) main->CondSearch->close();
    main->Mnu_Theme(5);  // does nothing
    main->Mnu_Theme(8);
    main->Mnu_Theme(11);
    m1().CurTheme(1) = 0;  // without a current theme nothing happens
    main->Mnu_Theme(3);
    EXPECT_EQ(m1().AttrCount, 0);
    EXPECT_EQ(m1().ReadErr, 0);
}

TEST_F(NewThemeUi, NewThemeScenario) {
    VTEST_SCENARIO_ONLY();
    {
        ModalAnswer<SUBF12> kind([](SUBF12& d) {
            QTest::mouseClick(d.Check1[2], Qt::LeftButton);
            vtest::scenarioShot(d, "newtheme-01-kind-dialog");
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        dialogs().answerFile(out("parcels.shp"));
        main->MnuView1.at(1)->trigger();
    }
    vtest::scenarioShot(*main, "newtheme-02-theme-listed");
    startInput(0, 3);
    trackClicksOnMap(*w, {{50, 50}, {250, 50}, {250, 200}, {50, 200}});
    ctrlRightClickOnMap(*w, {10, 10});
    trackClicksOnMap(*w, {{100, 100}, {150, 100}, {150, 150}, {100, 150}});
    trackClicksOnMap(*w, {{300, 60}, {420, 60}, {420, 180}, {300, 180}});
    vtest::scenarioShot(*main, "newtheme-03-polygons-drawn");
    main->MnuTheme1.at(0)->trigger();
    vtest::scenarioShot(*main, "newtheme-04-edit-ended");
    m1().MemoTheme = 1;
    ModalAnswer<SUBF16> memo([](SUBF16& d) {
        d.Memo[0]->setText("東京都千代田区");
        d.SMEMO[0]->setText("12");
        vtest::scenarioShot(d, "newtheme-05-memo-dialog");
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    w->SUBF16_Show(1);
}

}  // namespace
