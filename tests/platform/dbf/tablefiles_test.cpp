// A table's files together: a copy takes the memo file and the .cpg along (the memo file named for
// the copy, its texts read and written through the copy), a memo file of an earlier table at the
// target goes when the table put there has no memo field, and a removal takes all three.
#include <gtest/gtest.h>

#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "tables.h"

using namespace dbf;

namespace {

// The table name in a memo file's header.
QByteArray headerName(const QByteArray& memo) { return memo.mid(8, 8); }

class TableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        io.addFolder("/data");
        io.addFolder("/prog");
        // A theme's table with a memo column and its code page.
        auto db = DBEngine::OpenDatabase(io, "/data");
        db->TableDefs().Append(TableDef{"Notes.dbf", {{"ID", dbLong, 0}, {"NOTE", dbMemo, 0}}});
        auto rs = db->OpenRecordset("Notes");
        int id = 0;
        for (const QVariant& note : {QVariant(QStringLiteral("東京タワー")), QVariant()}) {
            rs->AddNew();
            rs->Fields(0).setValue(++id);
            rs->Fields(1).setValue(note);
            rs->Update();
        }
        rs->Close();
        db->Close();
        io.put("/data/Notes.cpg", "CP932");
    }
    QVariantList notes(const QString& dbf) {
        QVariantList out;
        auto rs = openTable(io, dbf);
        for (; !rs->Eof(); rs->MoveNext()) out << rs->Fields("NOTE").Value();
        rs->Close();
        return out;
    }
    // A table of one text column and no memo field.
    void plainTable(const QString& path) {
        io.put(path, tables::makeDbf(0x03, 0x13, {{"NAME", 'C', 4, 0}}, {" abcd"}));
    }
    vb::MemoryIo io;
    const QVariantList texts{QStringLiteral("東京タワー"), QVariant()};
};

TEST_F(TableFiles, ACopyReadsAndTakesMemoTextsAsItsSourceDoes) {
    const QByteArray source = io.get("/data/Notes.dbt");
    ASSERT_EQ(headerName(source), "Notes   ");
    for (const QString& name : {QStringLiteral("DBTEMP"), QStringLiteral("DBTEMP_12"), QStringLiteral("東京都")}) {
        SCOPED_TRACE(name.toStdString());
        const QString copy = "/prog/" + name + ".dbf";
        copyTable(io, "/data/Notes.dbf", copy);
        const QByteArray memo = io.get("/prog/" + name + ".dbt");
        // The same blocks, under the copy's own name (8 bytes at most, blank-padded).
        EXPECT_EQ(headerName(memo), vb::toCp932(name).left(8).leftJustified(8, ' '));
        EXPECT_EQ(memo.left(8) + memo.mid(16), source.left(8) + source.mid(16));
        EXPECT_EQ(io.get("/prog/" + name + ".cpg"), "CP932");
        EXPECT_EQ(notes(copy), texts);
    }
    // A text written through the copy goes into the copy's memo file; the source's stays as it was.
    auto rs = openTable(io, "/prog/DBTEMP.dbf", dbOpenDynaset, false);
    rs->MoveLast();
    rs->Edit();
    rs->Fields("NOTE").setValue(QStringLiteral("新しい本文"));
    rs->Update();
    rs->Close();
    EXPECT_EQ(notes("/prog/DBTEMP.dbf"), (QVariantList{QStringLiteral("東京タワー"), QStringLiteral("新しい本文")}));
    EXPECT_EQ(io.get("/data/Notes.dbt"), source);

    // Copied back over its source: the table and its memo file with the new text, named as before.
    copyTable(io, "/prog/DBTEMP.dbf", "/data/Notes.dbf");
    EXPECT_EQ(notes("/data/Notes.dbf"), (QVariantList{QStringLiteral("東京タワー"), QStringLiteral("新しい本文")}));
    EXPECT_EQ(headerName(io.get("/data/Notes.dbt")), "Notes   ");
    EXPECT_EQ(io.get("/data/Notes.dbt").size(), 3 * 512);
}

TEST_F(TableFiles, AMemoFileAtTheTargetGoesOnlyWithATableThatHasNoUseForIt) {
    copyTable(io, "/data/Notes.dbf", "/prog/DBTEMP.dbf");
    ASSERT_TRUE(io.has("/prog/DBTEMP.dbt"));
    // A table without memo fields (and without a .cpg) takes the copy's place: the memo file and the
    // .cpg of the earlier table go, and a memo file beside it, which it has no use for, stays there.
    plainTable("/data/Plain.dbf");
    io.put("/data/Plain.dbt", io.get("/data/Notes.dbt"));
    copyTable(io, "/data/Plain.dbf", "/prog/dbtemp.DBF");
    EXPECT_FALSE(io.has("/prog/DBTEMP.dbt"));
    EXPECT_FALSE(io.has("/prog/DBTEMP.cpg"));
    EXPECT_EQ(io.get("/prog/DBTEMP.dbf"), io.get("/data/Plain.dbf"));
    EXPECT_TRUE(io.has("/data/Plain.dbt"));

    // A table with memo fields but without its memo file may be a copy of the very table there,
    // whose blocks its fields name: the memo file there stays.
    copyTable(io, "/data/Notes.dbf", "/prog/Notes.dbf");
    const QByteArray memo = io.get("/prog/Notes.dbt");
    io.put("/data/Bare.dbf", io.get("/data/Notes.dbf"));
    copyTable(io, "/data/Bare.dbf", "/prog/Notes.dbf");
    EXPECT_EQ(io.get("/prog/Notes.dbt"), memo);
    EXPECT_EQ(notes("/prog/Notes.dbf"), texts);

    // Onto itself: nothing changes.
    copyTable(io, "/data/Notes.dbf", "/data/NOTES.dbf");
    EXPECT_EQ(notes("/data/Notes.dbf"), texts);
    EXPECT_EQ(headerName(io.get("/data/Notes.dbt")), "Notes   ");
}

// Rows copied byte for byte take the memo file along all the same; a dBASE III memo file, which
// names no table, is copied as it is.
TEST_F(TableFiles, CompanionsOfRowsCopiedAndADbase3MemoFile) {
    io.put("/data/OLD.dbf", tables::makeDbf(0x83, 0x13, {{"NOTE", 'M', 10, 0}}, {" " + tables::pad("1", 10, true)}));
    QByteArray dbt(512, '\0');
    dbt[0] = 2;
    dbt += "first\x1A\x1A";
    io.put("/data/old.dbt", dbt);
    io.put("/prog/TMPS3.dbf", io.get("/data/OLD.dbf"));
    carryCompanions(io, "/data/OLD.dbf", "/prog/TMPS3.dbf");
    EXPECT_EQ(io.get("/prog/TMPS3.dbt"), dbt);
    auto rs = openTable(io, "/prog/TMPS3.dbf");
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "first");
    rs->Close();
    EXPECT_FALSE(io.has("/prog/TMPS3.cpg"));

    // A source table that is not there: nothing is copied, the target's files stay.
    copyTable(io, "/data/Notes.dbf", "/prog/T.dbf");
    EXPECT_THROW(copyTable(io, "/data/Gone.dbf", "/prog/T.dbf"), vb::Error);
    EXPECT_EQ(notes("/prog/T.dbf"), texts);
}

TEST_F(TableFiles, RemovalTakesTheMemoFileAndCodePage) {
    copyTable(io, "/data/Notes.dbf", "/prog/DBTEMP_2.dbf");
    io.put("/prog/DBTEMP_2.shp", "x");
    io.addFolder("/prog/DBTEMP_3.dbt");
    EXPECT_TRUE(removeTable(io, "/prog/dbtemp_2.DBF"));
    EXPECT_EQ(io.list("/prog"), QStringList({"DBTEMP_2.shp", "DBTEMP_3.dbt"}));
    EXPECT_TRUE(removeTable(io, "/prog/DBTEMP_3.dbf")) << "a folder is no file of the table";
    EXPECT_EQ(io.stat("/prog/DBTEMP_3.dbt").kind, vb::Io::Kind::Folder);
}

}  // namespace
