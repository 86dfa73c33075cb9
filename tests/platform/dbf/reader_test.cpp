// The table reader on files that other programs wrote, and on broken and hostile files.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "support/errors.h"
#include "tables.h"

using namespace dbf;

namespace {

using testsupport::errorOf;

using tables::Fld;
using tables::makeDbf;
using tables::pad;

const std::vector<Fld> kForeignFields = {
    {"NAME", 'C', 10, 0}, {"CODE", 'N', 10, 0}, {"AREA", 'N', 12, 3}, {"RATE", 'F', 8, 2},
    {"DAY", 'D', 8, 0},   {"FLAG", 'L', 1, 0},  {"NOTE", 'M', 10, 0},
};

QByteArray foreignRow(char flag, const QByteArray& name, const QByteArray& code, const QByteArray& area,
                      const QByteArray& rate, const QByteArray& day, char logical, const QByteArray& memo) {
    return QByteArray(1, flag) + pad(name, 10) + pad(code, 10, true) + pad(area, 12, true) + pad(rate, 8, true) +
           pad(day, 8) + QByteArray(1, logical) + pad(memo, 10, true);
}

QByteArray foreignTable(uchar ldid = 0) {
    return makeDbf(0x83, ldid, kForeignFields,
                   {foreignRow(' ', vb::toCp932(QStringLiteral("東京")), "13", "2194.050", "1.50", "20010102", 'T', "1"),
                    foreignRow('*', "deleted", "-7", "0.5", "-2.25", "19991231", 'f', ""),
                    foreignRow(' ', "", "", "", "", "", '?', "")});
}

TEST(DbfReader, ForeignTableAllTypesDeletedRowsAndMemo) {
    QTemporaryDir dir;
    QFile f(dir.filePath("GAI.DBF"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(foreignTable());
    f.close();
    // dBASE III memo file: block 0 is the header, block 1 holds the text ended by 0x1A 0x1A
    QByteArray dbt(512, '\0');
    dbt[0] = 2;
    dbt += vb::toCp932(QStringLiteral("メモの本文")) + "\x1A\x1A";
    QFile m(dir.filePath("gai.dbt"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(dbt);
    m.close();

    auto rs = openTable(dir.filePath("gai.dbf"));
    ASSERT_EQ(rs->RecordCount(), 3) << "a row flagged deleted by another program is still a row";
    const int types[] = {dbText, dbDouble, dbDouble, dbDouble, dbDate, dbBoolean, dbMemo};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rs->Fields(i).Type(), types[i]) << i;
    EXPECT_EQ(rs->Fields("AREA").DecimalPlaces(), 3);
    EXPECT_EQ(rs->Fields("NAME").Value().toString(), QStringLiteral("東京"));
    EXPECT_EQ(rs->Fields("CODE").Value().toDouble(), 13.0);
    EXPECT_EQ(rs->Fields("AREA").Value().toDouble(), 2194.05);
    EXPECT_EQ(rs->Fields("RATE").Value().toDouble(), 1.5);
    EXPECT_EQ(rs->Fields("DAY").Value().toDate(), QDate(2001, 1, 2));
    EXPECT_EQ(rs->Fields("FLAG").Value().toBool(), true);
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), QStringLiteral("メモの本文"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("NAME").Value().toString(), "deleted");
    EXPECT_EQ(rs->Fields("RATE").Value().toDouble(), -2.25);
    EXPECT_EQ(rs->Fields("FLAG").Value().toBool(), false);
    EXPECT_FALSE(rs->Fields("NOTE").Value().isValid());
    rs->MoveNext();
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(rs->Fields(i).Value().isValid()) << "Null " << i;
    rs->Close();

    // the memo file lost (the table copied alone): the table still opens, memos read as Null
    ASSERT_TRUE(QFile::remove(dir.filePath("gai.dbt")));
    rs = openTable(dir.filePath("GAI.dbf"));
    EXPECT_FALSE(rs->Fields("NOTE").Value().isValid());
}

// The code page of a table's text: a .cpg file beside it names it; else the language-driver byte
// does, where 0x57 (the system's ANSI code page) is CP932 as on the Japanese systems that write
// such tables. Text is read and written in it; a character it cannot hold is refused, never a "?".
TEST(DbfReader, TextInTheTablesCodePage) {
    const QString japanese = QStringLiteral("東京");
    const QString latin = QStringLiteral("Zürich");
    struct Case {
        const char* what;
        uchar ldid;
        QByteArray cpg;
        QByteArray stored;  // the bytes of the text in the file
        QString text;       // as it reads
        QString refused;    // text the table cannot take
    } cases[] = {
        {"Japanese driver", 0x13, {}, vb::toCp932(japanese), japanese, latin},
        {"ANSI driver", 0x57, {}, vb::toCp932(japanese), japanese, latin},
        {"no driver", 0x00, {}, vb::toCp932(japanese), japanese, QStringLiteral("\U0001F600")},
        {"Windows ANSI driver", 0x03, {}, latin.toLatin1(), latin, japanese},
        {".cpg UTF-8 over ANSI", 0x57, "UTF-8\n", latin.toUtf8(), latin, QString(QChar(0xD800))},
        {".cpg 1252 over Japanese", 0x13, "1252", latin.toLatin1(), latin, japanese},
    };
    for (const Case& c : cases) {
        vb::MemoryIo io;
        io.put("/t/U.dbf", makeDbf(0x03, c.ldid, {{"NAME", 'C', 12, 0}}, {QByteArray(" ") + pad(c.stored, 12)}));
        if (!c.cpg.isEmpty()) io.put("/t/U.cpg", c.cpg);
        auto db = DBEngine::OpenDatabase(io, "/t");
        auto rs = db->OpenRecordset("U", dbOpenDynaset);
        EXPECT_EQ(rs->Fields(0).Value().toString(), c.text) << c.what;
        // what it reads it writes back as the same bytes, and "?" is a character like any other
        for (const QString& text : {c.text, QStringLiteral("a?b")}) {
            rs->AddNew();
            rs->Fields(0).setValue(text);
            rs->Update();
        }
        rs->AddNew();
        EXPECT_EQ(errorOf([&] { rs->Fields(0).setValue(c.refused); }), vb::err::DbConversionError) << c.what;
        EXPECT_EQ(errorOf([&] { rs->Fields(0).setValue(QStringLiteral("ab") + c.refused); }), vb::err::DbConversionError)
            << c.what;
        rs->CancelUpdate();
        db->Close();
        const QByteArray file = io.get("/t/U.dbf");
        EXPECT_EQ(file.mid(file.size() - 1 - 2 * 13, 2 * 13),
                  " " + pad(c.stored, 12) + " " + pad("a?b", 12)) << c.what << ": two rows added, none refused";
        EXPECT_EQ(uchar(file[29]), c.ldid) << c.what;
    }
}

// A file that ends before the records its header counts (a copy cut short, a disk that filled):
// the records that are whole read as other readers read them, the recordset says what is wrong,
// and nothing is written to such a table.
TEST(DbfReader, TableCutShortGivesItsWholeRowsAndSaysSo) {
    std::vector<QByteArray> rows;
    for (int i = 1; i <= 4; ++i) rows.push_back(" " + pad(QByteArray::number(i), 6, true) + pad("row" + QByteArray::number(i), 8));
    const QByteArray whole = makeDbf(0x03, 0x13, {{"ID", 'N', 6, 0}, {"NAME", 'C', 8, 0}}, rows);
    const int header = 32 + 64 + 1, length = 15;
    auto withCount = [&](QByteArray b, uchar at, uchar value) {
        b[at] = static_cast<char>(value);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        int rows;
        bool damaged;
    } cases[] = {
        {"cut inside the third record", whole.left(header + 2 * length + 5), 2, true},
        {"cut after the third record", whole.left(header + 3 * length), 3, true},
        {"cut inside the first record", whole.left(header + 1), 0, true},
        {"cut after the header", whole.left(header), 0, true},
        {"whole without the end mark", whole.left(header + 4 * length), 4, false},
        {"header counts far too many", withCount(whole, 7, 0x7F), 4, true},
        {"header counts fewer: the rest is not read", withCount(whole, 4, 3), 3, false},
    };
    // in memory (read whole at the open) and on the disk (read as the rows are asked for)
    QTemporaryDir dir;
    for (const Case& c : cases)
        for (bool disk : {false, true}) {
        vb::MemoryIo memory;
        memory.put("/t/CUT.dbf", c.bytes);
        if (disk) {
            QFile f(dir.filePath("CUT.dbf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        vb::Io& io = disk ? vb::Io::disk() : memory;
        const QString folder = disk ? dir.path() : QStringLiteral("/t");
        auto db = DBEngine::OpenDatabase(io, folder);
        auto rs = db->OpenRecordset("CUT", dbOpenDynaset);
        std::vector<int> ids;
        for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields("ID").Value().toInt());
        std::vector<int> want(static_cast<size_t>(c.rows));
        std::iota(want.begin(), want.end(), 1);
        EXPECT_EQ(ids, want) << c.what;
        EXPECT_EQ(rs->Fields().Count(), 2) << c.what;
        if (c.damaged) {
            EXPECT_TRUE(rs->Damage().contains("CUT.dbf")) << c.what << ": " << rs->Damage().toStdString();
            EXPECT_TRUE(rs->Damage().contains(QStringLiteral("ファイルは %1 レコードで終わっています").arg(c.rows)))
                << c.what << ": " << rs->Damage().toStdString();
            EXPECT_FALSE(rs->Updatable()) << c.what;
            EXPECT_EQ(errorOf([&] { rs->AddNew(); }), vb::err::DbReadOnly) << c.what;
        } else {
            EXPECT_TRUE(rs->Damage().isEmpty()) << c.what;
        }
        db->Close();
        QByteArray after = memory.get("/t/CUT.dbf");
        if (disk) {
            QFile back(dir.filePath("CUT.dbf"));
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            after = back.readAll();
        }
        EXPECT_EQ(after, c.bytes) << c.what << ": the file is untouched";
    }
}

// A table on the disk is read in blocks of rows as they are asked for: in natural order, in sorted
// orders (a sort of a sorted order reads rows all over the file), from the file it opened when a
// copy replaces it, and with a clear error, not a crash, for rows lost when the file is cut short
// after the open (a write then fails too, and changes nothing).
TEST(DbfReader, TableOnTheDiskIsReadAsItsRowsAreAskedFor) {
    const int rows = 8000;  // more blocks of rows than are kept at once
    std::vector<int> ids(rows);
    std::iota(ids.begin(), ids.end(), 1);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    auto nameOf = [](int id) { return QStringLiteral("名前%1").arg(id * 7919 % 10007, 5, 10, QLatin1Char('0')); };
    auto image = [&](int offset) {
        std::vector<QByteArray> body;
        for (int id : ids)
            body.push_back(" " + pad(QByteArray::number(id + offset), 8, true) + pad(vb::toCp932(nameOf(id)), 200));
        return makeDbf(0x03, 0x13, {{"ID", 'N', 8, 0}, {"NAME", 'C', 200, 0}}, body);
    };
    const QByteArray table = image(0);
    const int header = 32 + 64 + 1, length = 209;
    ASSERT_GT(qint64(rows) * length, (TableData::kCacheBlocks + 1) * TableData::kBlockBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("BIG.dbf");
    auto write = [&](const QString& to, const QByteArray& bytes) {
        QFile f(to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    write(path, table);
    auto idsOf = [](Recordset& rs) {
        std::vector<int> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Fields("ID").Value().toInt());
        return out;
    };
    {
        auto rs = openTable(path);
        EXPECT_EQ(idsOf(*rs), ids);
        rs->MoveFirst();
        EXPECT_EQ(rs->Fields("NAME").Value().toString(), nameOf(ids[0]));

        // a copy over the table while it is open: the open table reads on from its own file
        write(path + ".new", image(100000));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(path + ".new", path));
        rs->setSort("NAME");
        auto byName = rs->OpenRecordset();
        std::vector<int> want = ids;
        std::sort(want.begin(), want.end(), [&](int a, int b) { return nameOf(a) < nameOf(b); });
        EXPECT_EQ(idsOf(*byName), want);
        byName->setSort("ID DESC");
        auto byId = byName->OpenRecordset();
        want = ids;
        std::sort(want.rbegin(), want.rend());
        EXPECT_EQ(idsOf(*byId), want);
        byId->setAbsolutePosition(rows / 2);
        EXPECT_EQ(byId->Fields("NAME").Value().toString(), nameOf(rows - rows / 2));
        auto again = openTable(path);  // the same open table
        EXPECT_EQ(idsOf(*again), ids);
    }
    auto fresh = openTable(path);
    fresh->MoveLast();
    EXPECT_EQ(fresh->Fields("ID").Value().toInt(), ids.back() + 100000);
    fresh->Close();

    // cut short after the open, at a row inside a block and in the middle of a record
    write(path, table);
    const int kept = rows / 2 + 3;
    for (int type : {dbOpenSnapshot, dbOpenDynaset}) {
        auto db = DBEngine::OpenDatabase(dir.path());
        auto rs = db->OpenRecordset("BIG", type);
        EXPECT_EQ(rs->RecordCount(), rows);
        ASSERT_TRUE(QFile::resize(path, header + qint64(kept) * length + 11));
        rs->setAbsolutePosition(kept - 1);
        EXPECT_EQ(rs->Fields("ID").Value().toInt(), ids[static_cast<size_t>(kept - 1)]) << "the rows before the cut";
        rs->MoveNext();
        try {
            (void)rs->Fields("ID").Value();
            ADD_FAILURE() << "read a row past the cut";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::DbCannotOpenFile);
            EXPECT_TRUE(e.Description().contains("BIG.dbf")) << e.what();
            EXPECT_TRUE(e.Description().contains(QStringLiteral("%2 レコードのうちレコード %1 がありません").arg(kept + 1).arg(rows))) << e.what();
        }
        EXPECT_EQ(errorOf([&] { rs->MoveLast(); (void)rs->Fields(1).Value(); }), vb::err::DbCannotOpenFile);
        if (type == dbOpenDynaset) {
            ASSERT_TRUE(rs->Updatable());
            rs->MoveFirst();
            rs->Edit();
            rs->Fields("ID").setValue(-1);
            EXPECT_EQ(errorOf([&] { rs->Update(); }), vb::err::DbCannotOpenFile);
        }
        rs->Close();
        db->Close();
        EXPECT_EQ(QFileInfo(path).size(), header + qint64(kept) * length + 11) << "nothing written";
        write(path, table);
    }
}

TEST(DbfReader, BrokenTablesGiveAnEngineErrorAndStayUntouched) {
    const QByteArray good = makeDbf(0x03, 0x13, {{"ID", 'N', 6, 0}, {"NAME", 'C', 8, 0}},
                                    {" " + pad("1", 6, true) + pad("a", 8), " " + pad("2", 6, true) + pad("b", 8)});
    auto with = [&](const std::function<void(QByteArray&)>& change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty file", QByteArray(), "ヘッダーが途中で切れています"},
        {"truncated header", good.left(20), "ヘッダーが途中で切れています"},
        {"header cut inside the fields", good.left(50), "ヘッダーが途中で切れています"},
        {"not a table", with([](QByteArray& b) { b[0] = 0x00; }), "dBASE のテーブルではありません"},
        {"header too short", with([](QByteArray& b) { b[8] = 40; }), "フィールドの入る余地がありません"},
        {"record length larger than the fields", with([](QByteArray& b) { b[10] = static_cast<char>(b[10] + 1); }),
         "がフィールドの合計"},
        {"record length smaller than the fields", with([](QByteArray& b) { b[10] = 5; }), "がフィールドの合計"},
        {"unknown field type", with([](QByteArray& b) { b[32 + 32 + 11] = 'X'; }), "の型が不明です"},
        {"field of width 0", with([](QByteArray& b) { b[32 + 16] = 0; }), "の幅がありません"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("BAD.dbf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        try {
            auto db = DBEngine::OpenDatabase(dir.path());
            db->OpenRecordset("BAD#dbf", dbOpenDynaset);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::DbUnrecognizedFormat) << c.what;
            EXPECT_TRUE(e.Description().contains(QString::fromUtf8(c.says))) << c.what << ": " << e.what();
            EXPECT_TRUE(e.Description().contains("BAD.dbf")) << c.what;
        }
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.bytes) << c.what << ": the file is untouched";
    }
    // a missing file inside a good folder, and the data control on a broken table
    Data data;
    data.setDatabaseName(dir.path());
    data.setRecordSource("BAD");
    EXPECT_EQ(errorOf([&] { data.Refresh(); }), vb::err::DbUnrecognizedFormat);
    EXPECT_FALSE(data.Recordset());
}

// A table laid out as dBASE 7 writes it (version byte 0x04, or 0x8C with memo fields): a 68-byte
// header (the language driver's name at 32) and 48-byte field descriptors (the name in 32 bytes, the
// type at 32, the width at 33), one blank row.
QByteArray dbase7Table(uchar version, const std::vector<Fld>& fields) {
    int recLen = 1;
    for (const Fld& f : fields) recLen += f.width;
    const int headerLen = 68 + 48 * static_cast<int>(fields.size()) + 1;
    QByteArray b(68, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 124;
    b[2] = 1;
    b[3] = 2;
    b[4] = 1;
    b[8] = static_cast<char>(headerLen & 0xFF);
    b[9] = static_cast<char>(headerLen >> 8);
    b[10] = static_cast<char>(recLen & 0xFF);
    b[11] = static_cast<char>(recLen >> 8);
    b.replace(32, 8, "DBWINUS0");
    for (const Fld& f : fields) {
        QByteArray d(48, '\0');
        d.replace(0, f.name.size(), f.name);
        d[32] = f.type;
        d[33] = static_cast<char>(f.width);
        d[34] = static_cast<char>(f.decimals);
        b += d;
    }
    return b + '\x0D' + QByteArray(recLen, ' ') + '\x1A';
}

// Tables with field types of FoxPro (I, B, T, Y) and of dBASE 7 (O, @, +), and dBASE 7 tables, which
// the engine does not read: the error says why and names the user's table, also when the table is
// copied to be opened under another name (the attribute window's DBTEMP.dbf): the copy is refused
// before anything is written, so the engine never names the copy.
TEST(DbfReader, TablesOfOtherVersionsAndFieldTypesAreRefusedNamingTheTable) {
    auto foreign = [](uchar version, char type, int width) {
        return makeDbf(version, 0x13, {{"ID", 'N', 6, 0}, {"CNT", type, width, 0}},
                       {" " + pad("1", 6, true) + QByteArray(width, '\x01')});
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"FoxPro integer", foreign(0x30, 'I', 4), "フィールド 2（CNT）の型が不明です（コード 73）"},
        {"FoxPro double", foreign(0x30, 'B', 8), "フィールド 2（CNT）の型が不明です（コード 66）"},
        {"FoxPro date and time", foreign(0x30, 'T', 8), "フィールド 2（CNT）の型が不明です（コード 84）"},
        {"FoxPro currency", foreign(0xF5, 'Y', 8), "フィールド 2（CNT）の型が不明です（コード 89）"},
        {"dBASE 7 double", foreign(0x03, 'O', 8), "フィールド 2（CNT）の型が不明です（コード 79）"},
        {"dBASE 7 time stamp", foreign(0x03, '@', 8), "フィールド 2（CNT）の型が不明です（コード 64）"},
        {"dBASE 7 autoincrement", foreign(0x03, '+', 4), "フィールド 2（CNT）の型が不明です（コード 43）"},
        {"dBASE 7", dbase7Table(0x04, {{"ID", 'N', 6, 0}, {"CNT", '+', 4, 0}, {"AT", '@', 8, 0}, {"VAL", 'O', 8, 0}}),
         "dBASE 7 のテーブルは読めません（版数のバイトが 0x04）"},
        {"dBASE 7 with memo fields", dbase7Table(0x8C, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}),
         "dBASE 7 のテーブルは読めません（版数のバイトが 0x8c）"},
    };
    QTemporaryDir dir;
    const QString user = dir.filePath("USER.dbf"), copy = dir.filePath("DBTEMP.dbf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const QString says = QStringLiteral("テーブル「USER.dbf」の形式を認識できません：") + QString::fromUtf8(c.says);
        try {
            auto db = DBEngine::OpenDatabase(dir.path());
            db->OpenRecordset("USER#dbf", dbOpenDynaset);
            ADD_FAILURE() << "opened";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::DbUnrecognizedFormat);
            EXPECT_EQ(e.Description(), says);
        }
        try {
            copyTable(vb::Io::disk(), user, copy);
            ADD_FAILURE() << "copied";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::DbUnrecognizedFormat);
            EXPECT_EQ(e.Description(), says);
        }
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_EQ(tables::readFile(user), c.bytes) << "the table is untouched";
    }
}

// Deterministic random damage to a valid table: every case either opens and reads every value, or
// gives the engine's format error. Nothing else may happen (the sanitizers watch the reads).
TEST(DbfReader, MutatedTablesNeverCrashTheReader) {
    std::vector<QByteArray> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(foreignRow(i == 2 ? '*' : ' ', vb::toCp932(QStringLiteral("名前%1").arg(i)),
                                  i == 4 ? "nan" : i == 5 ? "-inf" : QByteArray::number(i * 37 - 50),
                                  QByteArray::number(i * 1.25, 'f', 3), "3.5",
                                  i == 3 ? "2024023x" : "20240229", "TF?"[i % 3], QByteArray::number(i % 3)));
    const QByteArray valid = foreignTable();
    QByteArray dbt(512, '\0');  // memo blocks 1.. in dBASE IV form (FF FF 08 00, length) and III form
    dbt += QByteArray("\xFF\xFF\x08\x00\x10\x00\x00\x00", 8) + "memo one" + QByteArray(512 - 16, ' ');
    dbt += "memo two\x1A\x1A";
    const QByteArray table = makeDbf(0x8B, 0x13, kForeignFields, rows);
    std::mt19937 rng(20240229);
    int opened = 0, refused = 0;
    vb::MemoryIo memory;
    QTemporaryDir dir;  // every other run through the engine reads from the disk, as its rows are asked for
    for (int n = 0; n < 4000; ++n) {
        QByteArray b = (n % 2) ? table : valid;
        const int kind = static_cast<int>(rng() % 5);
        auto pos = [&](int limit) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(1, limit))); };
        switch (kind) {
        case 0:  // flip a few bytes anywhere
            for (int k = 0, m = 1 + pos(4); k < m; ++k) b[pos(static_cast<int>(b.size()))] = static_cast<char>(rng());
            break;
        case 1:  // flip bytes of the header
            for (int k = 0, m = 1 + pos(3); k < m; ++k) b[pos(32 * 8 + 1)] = static_cast<char>(rng());
            break;
        case 2:  // cut the file
            b.truncate(pos(static_cast<int>(b.size())));
            break;
        case 3: {  // a header number set to an edge value
            const int at[] = {4, 5, 6, 7, 8, 9, 10, 11};
            const uchar v[] = {0x00, 0x01, 0x20, 0x7F, 0x80, 0xFF};
            b[at[pos(8)]] = static_cast<char>(v[pos(6)]);
            break;
        }
        default:  // a field descriptor's type, width or decimals changed
            b[32 + 32 * pos(7) + (std::array<int, 3>{11, 16, 17})[static_cast<size_t>(pos(3))]] =
                static_cast<char>(rng() % 2 ? rng() : "CNFDLM"[pos(6)]);
        }
        try {
            if (n % 4 == 0) {  // through the whole engine now and then
                const bool disk = n % 8 == 4;
                vb::Io& io = disk ? vb::Io::disk() : memory;
                const QString folder = disk ? dir.path() : QStringLiteral("/x");
                QByteArray m = dbt;
                for (int k = 0, c = pos(4); k < c; ++k) m[pos(static_cast<int>(m.size()))] = static_cast<char>(rng());
                m = m.left(pos(static_cast<int>(m.size())) + 1);
                for (const auto& [name, bytes] : {std::pair{"T.dbf", b}, std::pair{"T.dbt", m}}) {
                    if (!disk) {
                        memory.put(folder + "/" + name, bytes);
                        continue;
                    }
                    QFile f(dir.filePath(name));
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    f.write(bytes);
                }
                auto db = DBEngine::OpenDatabase(io, folder);
                auto rs = db->OpenRecordset("T#dbf", dbOpenSnapshot);
                const int last = rs->Fields().Count() - 1;
                rs->setSort(rs->Fields(1 % (last + 1)).Name() + " DESC," + rs->Fields(last).Name());
                auto sorted = rs->OpenRecordset();
                for (; !sorted->Eof(); sorted->MoveNext())
                    for (int i = 0; i < sorted->Fields().Count(); ++i) (void)sorted->Fields(i).Value();
            } else {
                auto t = TableData::parse(b, "T.dbf");
                for (int r = 0; r < t->rowCount(); ++r)
                    for (int i = 0; i < t->fieldCount(); ++i) {
                        (void)t->decode(t->record(r), i);
                        double x;
                        (void)t->number(t->record(r), i, x);
                    }
            }
            ++opened;
        } catch (const vb::Error& e) {
            ASSERT_EQ(e.Number(), vb::err::DbUnrecognizedFormat) << "case " << n << ": " << e.what();
            ++refused;
        }
    }
    EXPECT_GT(opened, 500);
    EXPECT_GT(refused, 500);
}

}  // namespace

namespace {

// Text of a table decodes as the runtime's CP932 converter decodes it, valid or not.
TEST(DbfReader, TableTextDecodesAsTheCp932Converter) {
    std::mt19937 rng(932);
    const char singles[] = {'a', ' ', '\x81', '\x82', '\x88', '\x9f', '\xa0', '\xb1', '\xdf', '\xe0', '\xea',
                            '\xed', '\xfa', '\xfc', '\xfd', '\xff', '\x40', '\x7f', '\x80', '\x5c'};
    for (int n = 0; n < 3000; ++n) {
        QByteArray text;
        const int len = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < len; ++i)
            text += (rng() % 2) ? static_cast<char>(rng()) : singles[rng() % sizeof singles];
        QByteArray b = makeDbf(0x03, 0x13, {{"T", 'C', 12, 0}}, {" " + pad(text, 12)});
        auto t = TableData::parse(b, "T.dbf");
        QByteArray stored = pad(text, 12);
        while (!stored.isEmpty() && (stored.back() == ' ' || stored.back() == '\0')) stored.chop(1);
        QVariant v = t->decode(t->record(0), 0);
        ASSERT_EQ(v.isValid() ? v.toString() : QString(), vb::fromCp932(stored)) << stored.toHex().toStdString();
    }
}

}  // namespace
