// Memo text written by the engine: the .dbt of a new table, each text in blocks of its own as dBASE IV
// lays them out (checked byte by byte), read back through the engine, in dBASE III's layout in a
// dBASE III table; refused without a memo file; on the device before the rows that name it. GDAL
// opens such a table without a word and reads its other columns (and the memo columns as the block
// numbers they hold: GDAL reads no .dbt).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ogr.h"
#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "support/errors.h"
#include "tables.h"

using namespace dbf;
using tables::readFile;
using testsupport::errorOf;

namespace {

uint32_t le32(const QByteArray& b, qsizetype at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uchar>(b[at + i]);
    return v;
}

// A dBASE IV memo block run: FF FF 08 00, the length with these 8 bytes, the text, zeros to the end
// of its last block.
QByteArray dbase4Run(const QByteArray& text) {
    QByteArray run("\xFF\xFF\x08\x00", 4);
    const auto n = static_cast<uint32_t>(text.size() + 8);
    for (int i = 0; i < 4; ++i) run += static_cast<char>((n >> (8 * i)) & 0xFF);
    run += text;
    return run + QByteArray((512 - run.size() % 512) % 512, '\0');
}

QVariantList row(Recordset& rs) {
    QVariantList out;
    for (int i = 0; i < rs.Fields().Count(); ++i) out << rs.Fields(i).Value();
    return out;
}

TEST(DbfMemo, TextsInDbase4BlocksReadBack) {
    QTemporaryDir dir;
    const QString dbf = dir.filePath("Notes.dbf"), dbt = dir.filePath("Notes.dbt");
    const QString tower = QStringLiteral("東京タワー"), long600 = QString(600, u'x');
    {
        auto db = DBEngine::OpenDatabase(dir.path());
        db->TableDefs().Append(TableDef{
            "Notes.dbf", {{"ID", dbInteger, 0}, {"NOTE", dbMemo, 0}, {"shape", dbMemo, 0}, {"NAME", dbText, 8}}});
        // The new table's memo file: its header block alone.
        QByteArray empty(512, '\0');
        empty[0] = 1;
        empty.replace(8, 8, "Notes   ");
        empty[21] = 2;  // 512
        EXPECT_EQ(readFile(dbt), empty);
        EXPECT_EQ(static_cast<uchar>(readFile(dbf).at(0)), 0x8B) << "dBASE IV with memo";

        auto rs = db->OpenRecordset("Notes#dbf");
        const QVariantList rows[] = {{1, tower, "Point", "a"}, {2, long600, " ", "b"}, {3, QVariant(), QVariant(), "c"}};
        for (const QVariantList& r : rows) {
            rs->AddNew();
            for (int i = 0; i < 4; ++i) rs->Fields(i).setValue(r[i]);
            rs->Update();
        }
        rs->Close();
        db->Close();
    }
    // Blocks 1 (the tower), 2 ("Point"), 3 and 4 (600 bytes and the 8 before them); the next free is 5.
    const QByteArray memo = readFile(dbt);
    ASSERT_EQ(memo.size(), 5 * 512);
    EXPECT_EQ(le32(memo, 0), 5u);
    EXPECT_EQ(memo.mid(4, 18), QByteArray(4, '\0') + "Notes   " + QByteArray(4, '\0') + QByteArray("\x00\x02", 2));
    EXPECT_EQ(memo.mid(512, 512), dbase4Run(vb::toCp932(tower)));
    EXPECT_EQ(memo.mid(1024, 512), dbase4Run("Point"));
    EXPECT_EQ(memo.mid(1536), dbase4Run(long600.toLatin1()));
    const QByteArray table = readFile(dbf);
    const int header = 32 + 4 * 32 + 1, length = 1 + 6 + 10 + 10 + 8;
    EXPECT_EQ(table.mid(header + 7, 20), "         1         2");
    EXPECT_EQ(table.mid(header + length + 7, 20), "         3          ");
    EXPECT_EQ(table.mid(header + 2 * length + 7, 20), QByteArray(20, ' '));

    // Read back; a text replaced takes new blocks, its old ones stay where they are.
    auto rs = openTable(dbf, dbOpenDynaset, false);
    EXPECT_EQ(row(*rs), (QVariantList{1.0, tower, "Point", "a"}));
    rs->MoveNext();
    EXPECT_EQ(row(*rs), (QVariantList{2.0, long600, QVariant(), "b"}));
    rs->MoveNext();
    EXPECT_EQ(row(*rs), (QVariantList{3.0, QVariant(), QVariant(), "c"}));
    rs->MoveFirst();
    rs->Edit();
    rs->Fields("NOTE").setValue(QStringLiteral("新しい本文"));
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), QStringLiteral("新しい本文")) << "the edit buffer";
    rs->Update();
    rs->Close();
    const QByteArray after = readFile(dbt);
    EXPECT_EQ(le32(after, 0), 6u);
    EXPECT_EQ(after.left(5 * 512).mid(4), memo.mid(4));
    EXPECT_EQ(after.mid(5 * 512), dbase4Run(vb::toCp932(QStringLiteral("新しい本文"))));
    rs = openTable(dbf);
    EXPECT_EQ(row(*rs), (QVariantList{1.0, QStringLiteral("新しい本文"), "Point", "a"}));
    rs->Close();

    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    const QList<QStringList> csv = ogr::rows(dbf);
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv[0], (QStringList{"ID", "NOTE", "shape", "NAME"}));
    EXPECT_EQ(csv[1], (QStringList{"1", "5", "2", "a"}));
    EXPECT_EQ(csv[2], (QStringList{"2", "3", "", "b"}));
    EXPECT_EQ(csv[3], (QStringList{"3", "", "", "c"}));
}

// A dBASE III table's memo file gets texts as dBASE III writes them: ended by 1A 1A, in 512-byte blocks.
TEST(DbfMemo, Dbase3TableKeepsItsLayout) {
    vb::MemoryIo io;
    io.addFolder("/m");
    io.put("/m/OLD.dbf", tables::makeDbf(0x83, 0x13, {{"ID", 'N', 4, 0}, {"NOTE", 'M', 10, 0}},
                                          {" " + tables::pad("1", 4, true) + tables::pad("1", 10, true),
                                           " " + tables::pad("2", 4, true) + QByteArray(10, ' ')}));
    QByteArray dbt(512, '\0');
    dbt[0] = 2;
    dbt += "first\x1A\x1A";
    io.put("/m/old.dbt", dbt);
    {
        auto rs = openTable(io, "/m/OLD.dbf", dbOpenTable, false);
        rs->MoveLast();
        rs->Edit();
        rs->Fields("NOTE").setValue(QStringLiteral("二番目"));
        rs->Update();
        rs->Close();
    }
    const QByteArray memo = io.get("/m/old.dbt");
    ASSERT_EQ(memo.size(), 3 * 512);
    EXPECT_EQ(le32(memo, 0), 3u);
    EXPECT_EQ(memo.mid(1024), (vb::toCp932(QStringLiteral("二番目")) + "\x1A\x1A").leftJustified(512, '\0'));
    auto rs = openTable(io, "/m/OLD.dbf");
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "first");
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), QStringLiteral("二番目"));
}

// Without its memo file a table takes no memo text (the text would have nowhere to go); clearing a
// memo needs none. A memo file that cannot be written says so, and the next text goes where that one
// would have gone.
TEST(DbfMemo, NoMemoFileOrAFailedWrite) {
    vb::MemoryIo io;
    io.addFolder("/m");
    auto db = DBEngine::OpenDatabase(io, "/m");
    db->TableDefs().Append(TableDef{"T.dbf", {{"ID", dbInteger, 0}, {"M", dbMemo, 0}}});
    const QByteArray empty = io.get("/m/T.dbt");
    ASSERT_TRUE(io.remove("/m/T.dbt"));
    auto rs = db->OpenRecordset("T");
    rs->AddNew();
    rs->Fields("M").setValue(" ");
    EXPECT_EQ(errorOf([&] { rs->Fields("M").setValue("text"); }), vb::err::DbCannotOpenFile);
    rs->Update();
    rs->Close();

    io.put("/m/T.dbt", empty);
    rs = db->OpenRecordset("T");
    rs->AddNew();
    io.failWritesAfter(10);
    EXPECT_EQ(errorOf([&] { rs->Fields("M").setValue("lost"); }), vb::err::DbDiskFull);
    io.failWritesAfter(-1);
    rs->Fields("M").setValue("kept");
    rs->Update();
    rs->Close();
    db->Close();
    EXPECT_EQ(io.get("/m/T.dbt").size(), 2 * 512);
    EXPECT_EQ(io.get("/m/T.dbt").mid(512), dbase4Run("kept"));
    rs = openTable(io, "/m/T.dbf");
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("M").Value().toString(), "kept");
}

// At every sync of the table its memo texts are on the device before the count that takes in the
// rows naming them.
TEST(DbfMemo, TextsReachTheDeviceBeforeTheirRows) {
    tables::LoggingIo io;
    io.mem.addFolder("/m");
    auto db = DBEngine::OpenDatabase(io, "/m");
    db->TableDefs().Append(TableDef{"T.dbf", {{"ID", dbLong, 0}, {"M", dbMemo, 0}, {"A", dbText, 254}}});
    const int length = 1 + 11 + 10 + 254;
    const int perSync = static_cast<int>((kAppendSyncBytes + length - 1) / length);
    auto rs = db->OpenRecordset("T");
    int syncs = 0;
    for (int i = 1; i <= perSync + 2; ++i) {
        rs->AddNew();
        rs->Fields("ID").setValue(i);
        rs->Fields("M").setValue(QStringLiteral("本文%1").arg(i));
        rs->Update();
        if (io.log.back().startsWith("flush /m/T.dbf ")) {
            ++syncs;
            EXPECT_EQ(io.device["/m/T.dbt"], io.mem.get("/m/T.dbt")) << "row " << i;
        }
    }
    EXPECT_EQ(syncs, 1);
    rs->Close();
    db->Close();
    EXPECT_EQ(io.device["/m/T.dbt"], io.mem.get("/m/T.dbt"));
    EXPECT_EQ(io.device["/m/T.dbf"], io.mem.get("/m/T.dbf"));
    EXPECT_EQ(io.log.filter("flush /m/T.dbt").size(), 2) << "at the one sync of the appends and at the close";
}

}  // namespace
