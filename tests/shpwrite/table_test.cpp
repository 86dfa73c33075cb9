// The table steps of the windows' converters: a kept working table appended to while its kind is
// digitised (memo rows asked once each), a new table otherwise, the relief columns of the main
// window, the DRWALL copy; and a failed append that leaves the table and the pair as they were.
#include <gtest/gtest.h>

#include <QDate>

#include "core/madefiles.h"
#include "fixture.h"
#include "ogrcheck.h"
#include "platform/dbf/dao.h"
#include "platform/vb/cp932.h"
#include "support/errors.h"
#include "support/tablerows.h"

using namespace shpwrite;
using namespace shpwtest;
using testsupport::errorOf;

namespace {

class TableSteps : public ShpWriteTest {
protected:
    void SetUp() override { ctx().activeViewHook = [] { return int16_t(1); }; }

    static QList<QVariantList> rows(const QString& dbfPath) { return vtest::tableRows(dbfPath); }
    QStringList fieldNames(const QString& dbfPath) {
        QStringList out;
        auto rs = dbf::openTable(dbfPath);
        for (int i = 0; i < rs->Fields().Count(); ++i) out << rs->Fields(i).Name();
        rs->Close();
        return out;
    }

    Converted digitise(Window window, GenKind kind, const QByteArray& text, const ConvertHooks& hooks = {}) {
        writeFile(sp("W.gen"), text);
        return checked(convertGen(ctx(), window, kind, sp("W.gen"), sp("W"), hooks));
    }

    // Theme W, the current theme of view 1, as the new-theme command leaves it: the view's newest new
    // theme, on the file NEW1.shp beside which its table holds rows rows of the columns; the view
    // digitises points.
    void newThemeInPointInput(Columns columns, int rows) {
        VELMM1& m1 = ctx().m1;
        const QString own = tc.root() + "/NEW1.shp";
        CreateTabl(ctx().io, tc.root() + "/NEW1.dbf", columns);
        AddData(ctx().io, tc.root() + "/NEW1.dbf", rows);
        ThemeRecord& t = m1.ThemeTable(0, 1);
        t.ThemeName = t.WorkName = QStringLiteral("W");
        t.FilePath = own;
        m1.CurTheme(1) = 1;
        m1.ThemeCount(1) = 1;
        m1.NewThemePath(1) = own;
        m1.MapEditMode(1) = 1;
    }

    static QByteArray points(int n) {
        QByteArray t;
        for (int i = 0; i < n; ++i) t += QByteArray::number(i) + "  " + QByteArray::number(100 + i) + "   200\r\n";
        return t + "END\r\nEND\r\n";
    }
    static QByteArray lines(int n) {
        QByteArray t = "1\r\n";
        for (int i = 0; i < n; ++i) {
            if (i > 0) t += "END\r\n" + QByteArray::number(i + 1) + "\r\n";
            t += "  " + QByteArray::number(i) + "   0\r\n  " + QByteArray::number(i) + "   5\r\n";
        }
        return t + "END\r\nEND\r\n";
    }
};

TEST_F(TableSteps, MemoPointsKeepTheirRowsAndAskOncePerNewPoint) {
    ctx().m1.MapEditMode(1) = 1;
    ctx().m1.MemoTheme = 1;
    QList<int32_t> asked;
    ConvertHooks hooks;
    hooks.askMemo = [&](int32_t id) {
        asked << id;
        MemoValues m;
        m.text = {QStringLiteral("東京タワー%1").arg(id), QStringLiteral("ｱｲｳ"), QString()};
        m.num = {id * 10, -id, 0};
        return m;
    };
    int events = 0;
    hooks.letEventsRun = [&] { ++events; };

    digitise(Window::Map, GenKind::Point, points(1), hooks);
    EXPECT_EQ(asked, QList<int32_t>{1});
    EXPECT_EQ(events, 2) << "after the table is created and after its rows";
    EXPECT_EQ(fieldNames(sp("W.dbf")), (QStringList{"ID", "MEMO1", "MEMO2", "MEMO3", "SMEMO1", "SMEMO2", "SMEMO3"}));

    Converted c = digitise(Window::Map, GenKind::Point, points(3), hooks);
    EXPECT_EQ(asked, (QList<int32_t>{1, 2, 3}));
    QList<QVariantList> r = rows(c.dbfPath);
    ASSERT_EQ(r.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i][0].toInt(), i + 1);
        EXPECT_EQ(r[i][1].toString(), QStringLiteral("東京タワー%1").arg(i + 1));
        EXPECT_EQ(r[i][4].toInt(), (i + 1) * 10);
    }
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_TRUE(listing.contains(QStringLiteral("MEMO1 (String) = 東京タワー3"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("MEMO2 (String) = ｱｲｳ"))) << listing.toStdString();
}

TEST_F(TableSteps, KeptTableGetsRowsOfItsOwnColumns) {
    ctx().m1.MapEditMode(1) = 2;
    {
        auto db = dbf::DBEngine::OpenDatabase(ctx().io, sp({}));
        db->TableDefs().Append(dbf::TableDef{"W.dbf",
                                             {{"Id", dbf::dbLong, 0},
                                              {"shape", dbf::dbText, 10},
                                              {QStringLiteral("名称"), dbf::dbText, 20},
                                              {"DAY", dbf::dbDate, 0},
                                              {"OK", dbf::dbBoolean, 0},
                                              {"ID2", dbf::dbText, 5},
                                              {"VAL", dbf::dbDouble, 0}}});
        auto rs = db->OpenRecordset("W#dbf");
        rs->AddNew();
        for (auto [i, v] : {std::pair<int, QVariant>{0, 1}, {1, "kept"}, {2, QStringLiteral("川")},
                            {3, QDate(2001, 2, 3)}, {4, true}, {5, "x"}, {6, 1.5}})
            rs->Fields(i).setValue(v);
        rs->Update();
        rs->Close();
        db->Close();
    }
    Converted c = digitise(Window::Map, GenKind::Line, lines(3));
    QList<QVariantList> r = rows(c.dbfPath);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], (QVariantList{1.0, "kept", QStringLiteral("川"), QDate(2001, 2, 3), true, "x", 1.5}));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(r[i][0].toInt(), i + 1) << "IDs go on from the rows there";
        EXPECT_EQ(r[i][1].toString(), "PolyLine");
        EXPECT_FALSE(r[i][2].isValid()) << "text blank";
        EXPECT_EQ(r[i][3].toDate(), QDate(1899, 12, 30)) << "date 0";
        EXPECT_EQ(r[i][4].toBool(), false);
        EXPECT_FALSE(r[i][5].isValid()) << "a text column named like ID stays blank";
        EXPECT_EQ(r[i][6].toDouble(), 0);
    }
    // A table that already holds the rows gets none.
    digitise(Window::Map, GenKind::Line, lines(2));
    EXPECT_EQ(rows(c.dbfPath).size(), 3);
    digitise(Window::Map, GenKind::Line, lines(4));
    EXPECT_EQ(rows(c.dbfPath).size(), 4);
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_TRUE(listing.contains(QStringLiteral("名称 (String) = 川"))) << listing.toStdString();
}

TEST_F(TableSteps, EmptyKeptTableNumbersFromOne) {
    ctx().m1.MapEditMode(1) = 3;
    CreateTabl(ctx().io, sp("W.dbf"), Columns::Plain);
    Converted c = digitise(Window::Map, GenKind::Polygon,
                           crlf({"1", "  0   0", "  0   1", "  1   1", "  0   0", "END", "END"}));
    QList<QVariantList> r = rows(c.dbfPath);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 1);
}

TEST_F(TableSteps, OutsideDigitisingTheTableIsNew) {
    ctx().m1.MapEditMode(1) = 1;  // point input keeps a point table, not a line table
    CreateTabl(ctx().io, sp("W.dbf"), Columns::Memo);
    AddData(ctx().io, sp("W.dbf"), 5);
    Converted c = digitise(Window::Map, GenKind::Line, lines(2));
    EXPECT_EQ(fieldNames(c.dbfPath), QStringList{"ID"});
    EXPECT_EQ(rows(c.dbfPath), (QList<QVariantList>{{1.0}, {2.0}}));
}

TEST_F(TableSteps, MainWindowReliefTable) {
    ConvertHooks hooks;
    hooks.reliefColumns = true;
    Converted c = digitise(Window::Main, GenKind::Polygon,
                           crlf({"1", "  0   0", "  0   1", "  1   1", "  0   0", "END", "2", "  5   5", "  5   6",
                                 "  6   6", "  5   5", "END", "3", "END", "END"}),
                           hooks);
    EXPECT_EQ(fieldNames(c.dbfPath), (QStringList{"ID", "ELEV", "ANGXX", "ANGYY", "ANGXY1", "ANGXY2", "MESH1", "MESH2",
                                                  "MESH3", QStringLiteral("統計１"), QStringLiteral("統計２")}));
    QList<QVariantList> r = rows(c.dbfPath);
    ASSERT_EQ(r.size(), 3) << "the trailing mark's empty record has its row";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i][0].toInt(), i + 1);
        for (int k = 1; k < 11; ++k) EXPECT_FALSE(r[i][k].isValid());
    }
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_TRUE(listing.contains(QStringLiteral("統計２: Integer"))) << listing.toStdString();
}

TEST_F(TableSteps, DrwAllCopyIsBroughtToTheFeatureCount) {
    ctx().m1.DrwAllFlag(1) = 1;
    core::NoteMade(ctx().m1, ctx().io, tc.path(), {"DRWALL.dbf"});  // as the all-points layer's writer notes it
    CreateTabl(ctx().io, tc.file("DRWALL.dbf"), Columns::Plain);
    AddData(ctx().io, tc.file("DRWALL.dbf"), 1);
    Converted c = digitise(Window::Main, GenKind::Polygon,
                           crlf({"1", "  0   0", "  0   1", "  1   1", "  0   0", "END", "2", "  5   5", "  5   6",
                                 "  6   6", "  5   5", "END", "END"}));
    EXPECT_EQ(rows(c.dbfPath), (QList<QVariantList>{{1.0}, {2.0}}));
    EXPECT_EQ(ctx().m1.DrwAllFlag(1), 0);
}

// AppendRows is 1 while a kept table is appended to and 0 once the append has completed; while it
// is not 0, a new table gets blank rows: ID 0 and its other columns empty.
TEST_F(TableSteps, AppendRowsAndTheBlankRowsOfANewTable) {
    VELMM1& m1 = ctx().m1;
    m1.MapEditMode(1) = 1;
    m1.MemoTheme = 1;
    QList<int16_t> during;
    ConvertHooks hooks;
    hooks.askMemo = [&](int32_t) {
        during << m1.AppendRows(1);
        return MemoValues{};
    };
    digitise(Window::Map, GenKind::Point, points(1), hooks);  // a new table: no append
    digitise(Window::Map, GenKind::Point, points(2), hooks);  // the kept table appended to
    EXPECT_EQ(during, (QList<int16_t>{0, 1}));
    EXPECT_EQ(m1.AppendRows(1), 0);

    m1.MemoTheme = 0;
    m1.MapEditMode(1) = 0;
    m1.AppendRows(1) = 1;
    Converted c = digitise(Window::Map, GenKind::Line, lines(2));
    EXPECT_EQ(rows(c.dbfPath), (QList<QVariantList>{{0.0}, {0.0}}));
    EXPECT_EQ(m1.AppendRows(1), 1);
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_EQ(listing.count(QStringLiteral("ID (Integer) = 0")), 2) << listing.toStdString();
}

// A point conversion that finds AppendRows set takes its table from the one beside the view's
// newest new theme, when that is the theme being digitised, brought up to a row per point with blank
// rows (not one per point on top of the copy's); AppendRows stays set. BaseCopyFlag notes the point
// count of the restore in BaseRowCount.
// The table of another theme is never taken.
TEST_F(TableSteps, TableRestoreFromTheNewestNewTheme) {
    VELMM1& m1 = ctx().m1;
    newThemeInPointInput(Columns::Plain, 2);
    writeFile(tc.root() + "/NEW1.cpg", "CP932");
    CreateTabl(ctx().io, sp("W.dbf"), Columns::Plain);  // the working table, one row
    AddData(ctx().io, sp("W.dbf"), 1);

    m1.AppendRows(1) = 1;
    Converted c = digitise(Window::Map, GenKind::Point, points(4));
    EXPECT_EQ(rows(c.dbfPath), (QList<QVariantList>{{1.0}, {2.0}, {0.0}, {0.0}}));
    EXPECT_EQ(m1.AppendRows(1), 1);
    EXPECT_EQ(readFile(sp("W.cpg")), "CP932");

    m1.BaseCopyFlag(1) = 1;
    c = digitise(Window::Map, GenKind::Point, points(5));
    EXPECT_EQ(rows(c.dbfPath), (QList<QVariantList>{{1.0}, {2.0}, {0.0}, {0.0}, {0.0}}));
    EXPECT_EQ(m1.BaseCopyFlag(1), 0);
    EXPECT_EQ(m1.BaseRowCount(1), 5);

    // The newest new theme is another one: this theme's table is appended to as usual.
    m1.NewThemePath(1) = tc.root() + "/OTHER.shp";
    c = digitise(Window::Map, GenKind::Point, points(7));
    EXPECT_EQ(rows(c.dbfPath).size(), 7);
    EXPECT_EQ(rows(c.dbfPath).back(), (QVariantList{7.0}));
    EXPECT_EQ(m1.AppendRows(1), 0);
}

// A failed append (here a memo the column cannot hold) leaves the kept table and the pair exactly as
// they were, and AppendRows; the next conversion appends as before.
TEST_F(TableSteps, FailedAppendDestroysNothing) {
    ctx().m1.MapEditMode(1) = 1;
    ctx().m1.MemoTheme = 1;
    QString memo = QStringLiteral("最初");
    ConvertHooks hooks;
    hooks.askMemo = [&](int32_t) {
        MemoValues m;
        m.text[0] = memo;
        return m;
    };
    digitise(Window::Map, GenKind::Point, points(2), hooks);
    const QByteArray shp = readFile(sp("W.shp")), shx = readFile(sp("W.shx")), dbf = readFile(sp("W.dbf"));

    memo = QString(65, QChar(u'長'));  // 130 bytes in CP932, the column holds 128
    EXPECT_EQ(errorOf([&] { digitise(Window::Map, GenKind::Point, points(3), hooks); }), vb::err::DbFieldTooSmall);
    EXPECT_EQ(readFile(sp("W.shp")), shp);
    EXPECT_EQ(readFile(sp("W.shx")), shx);
    EXPECT_EQ(readFile(sp("W.dbf")), dbf);
    EXPECT_EQ(written(), (QStringList{"W.dbf", "W.shp", "W.shx"}));
    EXPECT_EQ(ctx().m1.AppendRows(1), 0) << "as it was: the append was rolled back";

    memo = QStringLiteral("三番目");
    Converted c = digitise(Window::Map, GenKind::Point, points(3), hooks);
    EXPECT_EQ(ctx().m1.AppendRows(1), 0);
    QList<QVariantList> r = rows(c.dbfPath);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][1].toString(), QStringLiteral("最初"));
    EXPECT_EQ(r[2][1].toString(), QStringLiteral("三番目"));
}

// The same in the theme that the new-theme command created last: the point after a failed append
// is appended to the kept table, and the earlier rows keep their memos (were AppendRows left at 1,
// the point would take the table restore and every earlier row would become a blank row).
TEST_F(TableSteps, FailedAppendInANewThemeKeepsTheEarlierRows) {
    VELMM1& m1 = ctx().m1;
    newThemeInPointInput(Columns::Memo, 0);
    m1.MemoTheme = 1;
    QString memo;
    ConvertHooks hooks;
    hooks.askMemo = [&](int32_t id) {
        MemoValues m;
        m.text[0] = memo.isEmpty() ? QStringLiteral("地点%1").arg(id) : memo;
        return m;
    };
    digitise(Window::Map, GenKind::Point, points(1), hooks);
    digitise(Window::Map, GenKind::Point, points(2), hooks);
    memo = QString(65, QChar(u'長'));
    EXPECT_EQ(errorOf([&] { digitise(Window::Map, GenKind::Point, points(3), hooks); }), vb::err::DbFieldTooSmall);
    EXPECT_EQ(m1.AppendRows(1), 0);

    memo.clear();
    const Converted c = digitise(Window::Map, GenKind::Point, points(3), hooks);
    QList<QVariantList> r = rows(c.dbfPath);
    ASSERT_EQ(r.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i][0].toInt(), i + 1);
        EXPECT_EQ(r[i][1].toString(), QStringLiteral("地点%1").arg(i + 1));
    }
}

// A kept table with memo columns: its memo file goes with it, and a memo column named SHAPE gets the
// kind word (in a block of its own), the other memo columns stay blank. GDAL reads the pair and its
// table without a word.
TEST_F(TableSteps, KeptTableWithAMemoColumnNamedShape) {
    ctx().m1.MapEditMode(1) = 2;
    {
        auto db = dbf::DBEngine::OpenDatabase(ctx().io, sp({}));
        db->TableDefs().Append(
            dbf::TableDef{"W.dbf", {{"ID", dbf::dbLong, 0}, {"Shape", dbf::dbMemo, 0}, {"NOTE", dbf::dbMemo, 0}}});
        auto rs = db->OpenRecordset("W#dbf");
        rs->AddNew();
        rs->Fields(0).setValue(1);
        rs->Fields(1).setValue("PolyLine");
        rs->Fields(2).setValue(QStringLiteral("最初の線"));
        rs->Update();
        db->Close();
    }
    const Converted c = digitise(Window::Map, GenKind::Line, lines(3));
    EXPECT_EQ(written(), (QStringList{"W.dbf", "W.dbt", "W.shp", "W.shx"}));
    EXPECT_EQ(rows(c.dbfPath), (QList<QVariantList>{{1.0, "PolyLine", QStringLiteral("最初の線")},
                                                     {2.0, "PolyLine", QVariant()},
                                                     {3.0, "PolyLine", QVariant()}}));
    // Blocks 1 and 2 of the first row, then one for each new row's word.
    const QByteArray memo = readFile(sp("W.dbt"));
    ASSERT_EQ(memo.size(), 5 * 512);
    EXPECT_EQ(memo.mid(3 * 512, 16), QByteArray("\xFF\xFF\x08\x00\x10\x00\x00\x00PolyLine", 16));
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    EXPECT_TRUE(listing.contains(QStringLiteral("Shape (String) = 4"))) << listing.toStdString();
}

// The field-list variant: the columns from FieldDefPath (counted in FieldDefCount), the rows from
// FieldValPath as the file holds them, for a new table and for a kept one. A value file that ends
// within a row is told, and the conversion changes nothing. The memo file of the memo column is named
// for its table, not for the temporary name it was written under, and goes when a table without memo
// columns takes the table's place.
TEST_F(TableSteps, FieldListVariant) {
    VELMM1& m1 = ctx().m1;
    const QString defs = tc.root() + "/FIELDS.txt", values = tc.root() + "/VALUES.txt";
    writeFile(defs, vb::toCp932(QStringLiteral("\"名称\",10,20\r\n\"CODE\",4,0\r\n\"NOTE\",12,0\r\n")));
    writeFile(values, vb::toCp932(QStringLiteral("\"東京\",13,\"メモ一\"\r\n\"大阪\",27,\" \"\r\n")));
    m1.FieldDefPath = defs;
    m1.FieldValPath = values;
    m1.FieldDefCount = 99;
    Converted c = digitise(Window::Main, GenKind::Point, points(2));
    EXPECT_EQ(m1.FieldDefCount, 3);
    EXPECT_EQ(fieldNames(c.dbfPath), (QStringList{QStringLiteral("名称"), "CODE", "NOTE"}));
    const QList<QVariantList> two{{QStringLiteral("東京"), 13.0, QStringLiteral("メモ一")},
                                  {QStringLiteral("大阪"), 27.0, QVariant()}};
    EXPECT_EQ(rows(c.dbfPath), two);
    EXPECT_EQ(readFile(sp("W.dbt")).mid(8, 8), "W       ");

    m1.MapEditMode(1) = 1;  // the kept table is appended to: the file's rows again
    c = digitise(Window::Map, GenKind::Point, points(3));
    EXPECT_EQ(rows(c.dbfPath), two + two);

    const QByteArray dbf = readFile(sp("W.dbf"));
    writeFile(values, vb::toCp932(QStringLiteral("\"京都\",26\r\n")));
    dialogs().answerMsgBox(ui::vbOK);
    EXPECT_EQ(errorOf([&] { digitise(Window::Map, GenKind::Point, points(4)); }), vb::err::InputPastEnd);
    EXPECT_EQ(dialogs().messages(), QStringList{QStringLiteral("属性ファイル作成用ワークが異常です")});
    EXPECT_EQ(readFile(sp("W.dbf")), dbf);

    // Without the definition file: the fixed columns, and no column read.
    m1.FieldDefPath.clear();
    m1.MapEditMode(1) = 0;
    c = digitise(Window::Main, GenKind::Point, points(2));
    EXPECT_EQ(fieldNames(c.dbfPath), QStringList{"ID"});
    EXPECT_EQ(m1.FieldDefCount, 0);
    EXPECT_EQ(written(), (QStringList{"W.dbf", "W.shp", "W.shx"}));
}

}  // namespace
