// Grid-square statistics: squares against VelmGeo's own square corners, the shapefile pair in step
// with the table, no silent replacement, and the join into a relief table.
#include <gtest/gtest.h>

#include <QFile>

#include "../shpwrite/ogrcheck.h"
#include "meshsquare.h"
#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/error.h"
#include "relief/gridstats.h"
#include "shpwrite/shptable.h"
#include "core/velmm1.h"
#include "support/context.h"

using namespace shpwtest;

namespace {

// One column for makeTable: its name, a dbf type code and a size; the tests give text columns
// their width and numeric columns 0.
struct Column {
    const char* name;
    int type;
    int size;
};

// A table at path with the columns and rows (each row's values in column order).
void makeTable(vb::Io& io, const QString& path, const std::vector<Column>& columns,
               const std::vector<std::vector<QVariant>>& rows) {
    // The table is defined and the database closed first; the file is then reopened as a table to
    // add rows. Values are set by position, so a row shorter than the column list leaves the later
    // fields unset.
    auto db = dbf::DBEngine::OpenDatabase(io, dbf::folderOf(path));
    dbf::TableDef tdf = db->CreateTableDef();
    tdf.Name = dbf::fileNameOf(path);
    for (const Column& c : columns) tdf.Fields.append(tdf.CreateField(QString::fromUtf8(c.name), c.type, c.size));
    db->TableDefs().Append(tdf);
    db->Close();
    shpwrite::OpenTable t(io, path);
    for (const auto& row : rows) {
        t.rs().AddNew();
        for (size_t i = 0; i < row.size(); ++i) t.rs().Fields(static_cast<int>(i)).setValue(row[i]);
        t.rs().Update();
    }
    t.close();
}

// Reads 統計１ and 統計２ of every row in record order; an unset field is an invalid QVariant, so toInt
// gives 0.
std::vector<std::pair<int, int>> statsColumns(vb::Io& io, const QString& path) {
    std::vector<std::pair<int, int>> out;
    shpwrite::OpenTable t(io, path);
    for (t.rs().MoveFirst(); !t.rs().Eof(); t.rs().MoveNext())
        out.emplace_back(t.rs().Fields("統計１").Value().toInt(), t.rs().Fields("統計２").Value().toInt());
    t.close();
    return out;
}


}  // namespace

class GridStats : public vtest::ContextTest {
protected:
    void SetUp() override { tc.m1().VertexCapacity = DefaultVertexCapacity; }
};

TEST_F(GridStats, SquaresAreTheLibrarysCellsOnePerRow) {
    const QString dbf = tc.root() + "/pop.dbf";
    // The first two codes differ only in the last digit; the other two are in other first-level
    // squares. Each row gets POP 100.
    const QStringList codes = {"53394611", "53394612", "36226707", "64414277"};
    std::vector<std::vector<QVariant>> rows;
    for (const QString& c : codes) rows.push_back({c, 100});
    makeTable(ctx().io, dbf, {{"CODE", dbf::dbText, 8}, {"POP", dbf::dbLong, 0}}, rows);
    const relief::GridSquaresResult r = relief::gridSquares(ctx(), dbf, false);
    EXPECT_EQ(r.squares, 4);
    EXPECT_EQ(r.shpPath, tc.root() + "/pop.shp");
    // The square count and the shapefile path are checked without GDAL; only the checks that
    // follow need ogrinfo.
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    // The squares in row order, then the two empty records of the marks that end the buffer; the
    // statistics table keeps its rows.
    {
        shpwrite::OpenTable t(ctx().io, dbf);
        EXPECT_EQ(t.rs().RecordCount(), 4);
        t.close();
    }
    // GDAL counts the six records and lists the four that have a row.
    const QStringList geoms = featureGeometries(readsClean(r.shpPath, 4 + 2));
    ASSERT_EQ(geoms.size(), 4);
    // Each geometry is compared, in row order, with the library's corners for the code of its row.
    for (int n = 0; n < 4; ++n) reliefcheck::expectSquareOfCode(codes[n], geoms[n]);
}

TEST_F(GridStats, AnExistingShapefileIsReplacedOnlyWhenAsked) {
    const QString dbf = tc.root() + "/pop.dbf";
    makeTable(ctx().io, dbf, {{"CODE", dbf::dbText, 8}}, {{"53394611"}});
    // Both files hold the bytes "keep", so the test can see whether either was written over.
    for (const char* ext : {".shp", ".shx"}) {
        QFile f(tc.root() + "/pop" + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    try {
        relief::gridSquares(ctx(), dbf, false);
        FAIL() << "replaced without the question";
    } catch (const vb::Error& e) {
        // Without the replace flag the call throws FileAlreadyExists, and the next lines confirm
        // the .shp still holds "keep".
        EXPECT_EQ(e.Number(), vb::err::FileAlreadyExists);
    }
    QFile kept(tc.root() + "/pop.shp");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    kept.close();
    // With the flag set, the same table is written over the old files: one square plus the two end
    // records gives 3.
    relief::gridSquares(ctx(), dbf, true);
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    readsClean(tc.root() + "/pop.shp", 1 + 2);
}

TEST_F(GridStats, TablesWithoutRowsOrCodesAreRefused) {
    const QString empty = tc.root() + "/empty.dbf";
    // The first table has no rows. The second has a valid first row, but its null code in the
    // second row is still refused, and no shapefile is left behind.
    makeTable(ctx().io, empty, {{"CODE", dbf::dbText, 8}}, {});
    EXPECT_THROW(relief::gridSquares(ctx(), empty, false), vb::Error);
    const QString blank = tc.root() + "/blank.dbf";
    makeTable(ctx().io, blank, {{"CODE", dbf::dbText, 8}}, {{"53394611"}, {QVariant()}});
    EXPECT_THROW(relief::gridSquares(ctx(), blank, false), vb::Error);
    EXPECT_FALSE(QFile::exists(tc.root() + "/blank.shp"));
}

class StatsJoin : public vtest::ContextTest {
protected:
    void SetUp() override {
        // The three relief rows set only ID and MESH3, so both statistics columns read 0 before
        // any join.
        relief = tc.root() + "/THREED.dbf";
        stats = tc.root() + "/stats.dbf";
        makeTable(ctx().io, relief,
                  {{"ID", dbf::dbInteger, 0}, {"MESH3", dbf::dbText, 8}, {"統計１", dbf::dbInteger, 0}, {"統計２", dbf::dbInteger, 0}},
                  {{1, "53397090"}, {2, "53397080"}, {3, "53397091"}});
    }
    // The join's column arguments count from 1 over these three columns, so 2 is POP and 3 is HH.
    void statsRows(const std::vector<std::vector<QVariant>>& rows) {
        makeTable(ctx().io, stats, {{"CODE", dbf::dbText, 8}, {"POP", dbf::dbDouble, 0}, {"HH", dbf::dbText, 10}}, rows);
    }
    QString relief, stats;
};

TEST_F(StatsJoin, CopiesByCellAndTheLaterRowWins) {
    // 53397090 appears twice and the later row wins: 130.6 rounds to 131 and "41" gives 41. For
    // 53397080, 7.4 gives 7 and " 3 " gives 3. 54397090 is outside square 5339, and the third
    // relief cell 53397091 has no row, so it gets 0, 0. Both calls return 3, the relief row count,
    // whether or not rows match.
    statsRows({{"53397090", 120.0, "40"}, {"54397090", 999.0, "9"}, {"53397080", 7.4, " 3 "}, {"53397090", 130.6, "41"}});
    EXPECT_EQ(relief::joinStatistics(ctx(), relief, stats, "5339", 2, 3), 3);
    EXPECT_EQ(statsColumns(ctx().io, relief), (std::vector<std::pair<int, int>>{{131, 41}, {7, 3}, {0, 0}}));
    // A typed code with a trailing blank matches nothing: every row gets 0.
    EXPECT_EQ(relief::joinStatistics(ctx(), relief, stats, "5339 ", 2, 2), 3);
    EXPECT_EQ(statsColumns(ctx().io, relief), (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {0, 0}}));
}

TEST_F(StatsJoin, BadInputLeavesTheReliefTableAsItWas) {
    // A valid join sets the baseline that every refused case below must leave untouched.
    statsRows({{"53397090", 120.0, "4"}});
    relief::joinStatistics(ctx(), relief, stats, "5339", 2, 3);
    const auto before = statsColumns(ctx().io, relief);
    struct Case {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        int c1, c2;
    } cases[] = {
        {"value beyond 16 bits", {{"53397090", 40000.0, "1"}}, 2, 3},
        {"value not a number", {{"53397090", 1.0, "many"}}, 2, 3},
        {"empty value", {{"53397090", QVariant(), "1"}}, 2, 3},
        {"cell not a number", {{"5339ab90", 1.0, "1"}}, 2, 3},
        {"column 0", {{"53397090", 1.0, "1"}}, 0, 3},
        {"column past the last", {{"53397090", 1.0, "1"}}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stats file is removed so makeTable builds it again with only this case's row.
        QFile::remove(stats);
        statsRows(c.rows);
        EXPECT_THROW(relief::joinStatistics(ctx(), relief, stats, "5339", c.c1, c.c2), vb::Error);
        EXPECT_EQ(statsColumns(ctx().io, relief), before);
    }
    // A relief row without a code stops the join before any row changes.
    QFile::remove(stats);
    statsRows({{"53397090", 5.0, "5"}});
    {
        // Clears MESH3 of the last relief row (53397091). The stats row is valid, so the refusal
        // below can only come from the relief table.
        shpwrite::OpenTable t(ctx().io, relief);
        t.rs().MoveLast();
        t.rs().Edit();
        t.rs().Fields("MESH3").setValue(QVariant());
        t.rs().Update();
        t.close();
    }
    EXPECT_THROW(relief::joinStatistics(ctx(), relief, stats, "5339", 2, 3), vb::Error);
    EXPECT_EQ(statsColumns(ctx().io, relief), before);
}
