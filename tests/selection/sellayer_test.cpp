// The selection layer's files and the vertex buffer of a selection, against GDAL: the selection
// layer of a set of flags must read in ogrinfo exactly as ogr2ogr's extract of the same FIDs, and
// the buffer must hold the records' points with their marks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include "core/madefiles.h"
#include "core/velmm1.h"
#include "platform/dbf/dao.h"
#include "platform/vb/error.h"
#include "selection/sellayer.h"
#include "support/ogrshape.h"
#include "support/tablerows.h"

namespace {

struct Output {
    int code = -1;
    QString out, err;
};
Output run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// ogrinfo's listing of every feature of a shapefile (fields and geometry), without the lines that
// name the file or the layer, so two files of the same content list alike.
QString listing(const QString& shp, QString* warnings = nullptr) {
    const Output r = run("ogrinfo", {"-ro", "-al", "-q", shp});
    if (warnings) *warnings = r.err;
    QString text = r.out;
    const QString layer = QFileInfo(shp).completeBaseName();
    text.replace(QRegularExpression(QStringLiteral("OGRFeature\\(%1\\)").arg(layer)), QStringLiteral("OGRFeature"));
    text.replace(QRegularExpression(QStringLiteral("Layer name: [^\\n]*\\n")), QString());
    text.replace(QRegularExpression(QStringLiteral("DBF_DATE_LAST_UPDATE=[^\\n]*\\n")), QString());
    return text;
}

class SelLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) GTEST_SKIP() << "ogr2ogr is not installed";
        m1.VertexCapacity = 360000;
        // The program's working folder, where it lists the files it makes.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("SPTEMP")));
    }
    // A theme of view 1 on the shapefile, current.
    ThemeRecord& theme(const QString& shp, int16_t kind, const QString& flags) {
        ThemeRecord& t = m1.ThemeTable(0, 1);
        t.ThemeName = QStringLiteral("T");
        t.FilePath = shp;
        t.ShapeKind = kind;
        t.SelLayer = QStringLiteral("TMPS1");
        t.SelFlags = flags;
        m1.CurTheme(1) = 1;
        return t;
    }
    // A shapefile of WKT geometries made by ogr2ogr (field NAME = "N" and the row number).
    QString fromWkt(const QString& base, const QStringList& wkts, const QString& nlt) {
        QByteArray csv = "WKT,NAME\n";
        for (int i = 0; i < wkts.size(); ++i) csv += QStringLiteral("\"%1\",N%2\n").arg(wkts[i]).arg(i + 1).toUtf8();
        const QString shp = dir.filePath(base + ".shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp, csv, {"-nlt", nlt}));
        return shp;
    }
    // ogr2ogr's extract of the FIDs (0-based) of the flags.
    QString extract(const QString& shp, const QString& flags) {
        QStringList fids;
        for (int i = 0; i < flags.size(); ++i)
            if (flags[i] == u'1') fids << QString::number(i);
        const QString out = dir.filePath(QStringLiteral("ref%1.shp").arg(++refs));
        const Output r = run("ogr2ogr", {"-f", "ESRI Shapefile", out, shp, "-where", "FID IN (" + fids.join(',') + ")"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return out;
    }
    QString programFolder() const { return dir.path(); }

    VELMM1 m1;
    QTemporaryDir dir;
    int refs = 0;
    // The Io the program writes through: it keeps the list of the files the program made.
    core::MadeIo io{m1, dir.path(), vb::Io::disk()};
};

const QString Countries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp");

QString flagsOf(int records, std::initializer_list<int> selected) {
    QString f(records, u'0');
    for (int r : selected) f[r - 1] = u'1';
    return f;
}

TEST_F(SelLayerTest, SelectionLayerReadsAsGdalsExtractOfTheSameRecords) {
    const struct {
        const char* what;
        QString flags;
    } cases[] = {
        {"one country", flagsOf(177, {5})},
        {"first and last", flagsOf(177, {1, 177})},
        {"multipolygons and holes among them", flagsOf(177, {2, 9, 20, 24, 44, 140, 156})},
        {"a run", flagsOf(177, {30, 31, 32, 33, 34, 35, 36})},
        {"everything", QString(177, u'1')},
        {"flags shorter than the table", QStringLiteral("0001")},
    };
    for (const auto& c : cases) {
        theme(Countries, 2, c.flags);
        ASSERT_TRUE(selection::Sel_Buf(m1, 1, programFolder(), io)) << c.what;
        selection::WriteSelTable(io, Countries, dir.filePath("TMPS1.dbf"), c.flags);
        QString warnings;
        const QString ours = listing(dir.filePath("TMPS1.shp"), &warnings);
        EXPECT_TRUE(warnings.isEmpty()) << c.what << ": " << warnings.toStdString();
        EXPECT_EQ(ours, listing(extract(Countries, c.flags))) << c.what;
        EXPECT_TRUE(ours.contains("OGRFeature")) << c.what;
    }
}

// The selection table reads in the theme table's code page for GDAL too: a table in CP932 with a
// .cpg gives its .cpg to the selection table, whose header says Japanese; a theme table without a
// .cpg leaves none beside the selection table (a stale one goes).
TEST_F(SelLayerTest, SelectionTableKeepsTheCodePageOfTheThemeTable) {
    const QString shp = dir.filePath("jp.shp");
    ASSERT_TRUE(vtest::ogrShapefile(
        shp, QStringLiteral("WKT,名称\n\"POINT (1 1)\",東京駅\n\"POINT (2 2)\",大阪駅\n").toUtf8(), {"-lco", "ENCODING=CP932"}));
    const QString sel = dir.filePath("TMPS1.dbf");
    selection::WriteSelTable(vb::Io::disk(), shp, sel, QStringLiteral("01"));
    QFile cpg(dir.filePath("TMPS1.cpg"));
    ASSERT_TRUE(cpg.open(QIODevice::ReadOnly));
    EXPECT_EQ(cpg.readAll(), "CP932");
    QFile table(sel);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(uchar(table.read(32).at(29)), 0x13);
    const QString read = listing(sel);
    EXPECT_TRUE(read.contains(QStringLiteral("名称 (String) = 大阪駅"))) << read.toStdString();
    EXPECT_FALSE(read.contains(QStringLiteral("東京駅")));

    ASSERT_TRUE(QFile::remove(dir.filePath("jp.cpg")));
    selection::WriteSelTable(vb::Io::disk(), shp, sel, QStringLiteral("10"));
    EXPECT_FALSE(QFile::exists(dir.filePath("TMPS1.cpg")));
    EXPECT_TRUE(listing(sel).contains(QStringLiteral("名称 (String) = 東京駅")));
}

// The selection table of a theme table in UTF-8 that declares no code page (as pyshp writes it)
// declares none either, and GDAL reads its texts as it reads the theme's, without a word.
TEST_F(SelLayerTest, SelectionTableOfAnUndeclaredUtf8TableDeclaresNone) {
    const QString fixture = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/utf8-table/points");
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(fixture + QLatin1String(ext), dir.filePath(QStringLiteral("pts") + QLatin1String(ext))));
    const QString sel = dir.filePath("TMPS1.dbf");
    selection::WriteSelTable(vb::Io::disk(), dir.filePath("pts.shp"), sel, QStringLiteral("110"));
    QFile table(sel);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(uchar(table.read(32).at(29)), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("TMPS1.cpg")));
    QString warnings;
    const QString read = listing(sel, &warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("NAME (String) = 東京都"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("NAME (String) = 大阪府"))) << read.toStdString();
}

// The selection table of a theme whose table has a memo column reads its texts: the theme's memo file
// lies beside it, named for the selection table. A later selection of a theme without one leaves no
// memo file behind.
TEST_F(SelLayerTest, SelectionTableCarriesTheMemoTexts) {
    const QString shp = fromWkt("memo", {"POINT(1 1)", "POINT(2 2)", "POINT(3 3)"}, "POINT");
    ASSERT_TRUE(QFile::remove(dir.filePath("memo.dbf")));
    {
        auto db = dbf::DBEngine::OpenDatabase(dir.path());
        db->TableDefs().Append(dbf::TableDef{"memo.dbf", {{"ID", dbf::dbLong, 0}, {"NOTE", dbf::dbMemo, 0}}});
        auto rs = db->OpenRecordset("memo");
        for (int i = 1; i <= 3; ++i) {
            rs->AddNew();
            rs->Fields(0).setValue(i);
            rs->Fields(1).setValue(QStringLiteral("地点%1の覚え書き").arg(i));
            rs->Update();
        }
        db->Close();
    }
    const QString sel = dir.filePath("TMPS1.dbf");
    selection::WriteSelTable(vb::Io::disk(), shp, sel, QStringLiteral("011"));
    EXPECT_EQ(vtest::tableColumn(sel, "NOTE"),
              (QVariantList{QStringLiteral("地点2の覚え書き"), QStringLiteral("地点3の覚え書き")}));
    QFile memo(dir.filePath("TMPS1.dbt"));
    ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
    EXPECT_EQ(memo.read(16).mid(8), "TMPS1   ");
    memo.close();

    selection::WriteSelTable(vb::Io::disk(), fromWkt("plain", {"POINT(1 1)"}, "POINT"), sel, QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(dir.filePath("TMPS1.dbt")));
}

// A theme file much larger than what the copy reads of it at once (a quarter of a megabyte): records
// far apart, a run of records across the edges of those reads, one record larger than a read, the
// last record of the file.
TEST_F(SelLayerTest, LargeFileCopiesAsGdalsExtract) {
    QStringList wkts;
    auto square = [](int i) {
        const double x = i % 100, y = i / 100;
        return QStringLiteral("POLYGON((%1 %2,%1 %3,%4 %3,%4 %2,%1 %2))").arg(x).arg(y).arg(y + 0.5).arg(x + 0.5);
    };
    for (int i = 0; i < 2500; ++i) wkts << square(i);
    QStringList ring;  // 20,000 vertices: 320,000 bytes of points
    for (int k = 0; k < 20000; ++k) {
        const double a = -2 * M_PI * k / 20000;
        ring << QStringLiteral("%1 %2").arg(50 + 40 * std::cos(a), 0, 'f', 6).arg(50 + 40 * std::sin(a), 0, 'f', 6);
    }
    ring << ring.front();
    wkts << QStringLiteral("POLYGON((%1))").arg(ring.join(','));
    for (int i = 2500; i < 5000; ++i) wkts << square(i);
    const QString shp = fromWkt("large", wkts, "POLYGON");
    ASSERT_GT(QFileInfo(shp).size(), 1000000);
    const int n = 5001;
    QString everyOther(n, u'0');
    for (int i = 0; i < n; i += 2) everyOther[i] = u'1';
    const struct {
        const char* what;
        QString flags;
    } cases[] = {
        {"far apart, the large record, the last", flagsOf(n, {1, 1200, 2500, 2501, 2502, 4000, n})},
        {"every other record", everyOther},
        {"everything", QString(n, u'1')},
    };
    for (const auto& c : cases) {
        theme(shp, 2, c.flags);
        ASSERT_TRUE(selection::Sel_Buf(m1, 1, programFolder(), io)) << c.what;
        selection::WriteSelTable(io, shp, dir.filePath("TMPS1.dbf"), c.flags);
        // Every record: the theme itself (GDAL's filter takes no list that long).
        const QString reference = c.flags.contains(u'0') ? extract(shp, c.flags) : shp;
        EXPECT_EQ(listing(dir.filePath("TMPS1.shp")), listing(reference)) << c.what;
    }
}

// Records 3 and 7 become records 1 and 2: offsets 50 and 54 + L3, the theme's box in the header,
// the file lengths in words.
TEST_F(SelLayerTest, SelectionShapefileBytes) {
    theme(Countries, 2, flagsOf(177, {3, 7}));
    selection::Sel_Shp_Write(m1, 1, programFolder(), io);
    auto bytes = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    auto be = [](const QByteArray& b, int at) {
        return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
               (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
    };
    const QByteArray shp = bytes("TMPS1.shp"), shx = bytes("TMPS1.shx");
    QFile src(Countries);
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray head = src.read(100);
    EXPECT_EQ(shp.mid(36, 64), head.mid(36, 64));
    EXPECT_EQ(shx.size(), 116);
    EXPECT_EQ(be(shx, 24) * 2, uint32_t(shx.size()));
    EXPECT_EQ(be(shp, 24) * 2, uint32_t(shp.size()));
    EXPECT_EQ(be(shx, 100), 50u);
    const uint32_t l3 = be(shx, 104);
    EXPECT_EQ(be(shx, 108), 54 + l3);
    EXPECT_EQ(be(shp, 100), 1u);
    EXPECT_EQ(be(shp, 100 + 8 + 2 * int(l3)), 2u);
}

// The buffer: each record's points, a PartMark between parts (rings), a FeatureMark between
// records, (0, 0) after the last; a null record is a PartMark alone; point files get no marks.
TEST_F(SelLayerTest, VertexBufferOfTheSelection) {
    const QString lines = fromWkt("lines",
                                  {"MULTILINESTRING((0 0,1 1),(2 2,3 3,4 4))", "LINESTRING(5 5,6 6)", "",
                                   "LINESTRING(7 7,8 8)"},
                                  "MULTILINESTRING");
    const QString polys = fromWkt("polys", {"POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"}, "POLYGON");
    const QString points = fromWkt("points", {"POINT(1 2)", "POINT(3 4)", "POINT(5 6)"}, "POINT");
    const double P = PartMarkX, F = FeatureMarkX;
    const struct {
        const char* what;
        QString shp;
        int16_t kind;
        const char* flags;
        std::vector<double> xs;
    } cases[] = {
        {"two parts, then a line", lines, 1, "1100", {0, 1, P, 2, 3, 4, F, 5, 6}},
        // A record without shape keeps its place: a PartMark alone (isNullRecordEntry).
        {"a null record between", lines, 1, "0111", {5, 6, F, P, F, 7, 8}},
        {"only the null record", lines, 1, "0010", {P}},
        {"polygon with a hole", polys, 2, "1", {0, 0, 10, 10, 0, P, 2, 4, 4, 2, 2}},
        {"points", points, 0, "101", {1, 5}},
        {"no selection", points, 0, "", {}},
    };
    for (const auto& c : cases) {
        theme(c.shp, c.kind, QString::fromLatin1(c.flags));
        selection::Sel_Buf(m1, 1, programFolder(), io);
        std::vector<double> xs;
        for (int32_t i = 0; i < m1.VertexCount; ++i) xs.push_back(m1.VertexX(i));
        EXPECT_EQ(xs, c.xs) << c.what;
        EXPECT_EQ(m1.VertexX(m1.VertexCount), 0) << c.what;
        EXPECT_EQ(m1.VertexY(m1.VertexCount), 0) << c.what;
    }
}

// A selection with more points than the buffer holds still gets its whole selection layer; the
// buffer says it is not complete, and names no theme: it holds part of one.
TEST_F(SelLayerTest, BufferOverflowKeepsTheSelectionLayerWhole) {
    m1.VertexCapacity = 50;
    theme(Countries, 2, QString(177, u'1'));
    EXPECT_FALSE(selection::Sel_Buf(m1, 1, programFolder(), io));
    EXPECT_EQ(m1.VertexCount, 51);
    EXPECT_TRUE(m1.VertexTheme.empty());
    const Output r = run("ogrinfo", {"-ro", "-so", "-al", dir.filePath("TMPS1.shp")});
    EXPECT_TRUE(r.out.contains("Feature Count: 177")) << r.out.toStdString();
}

// A flagged record that the index does not hold ends the copy before any file is written, and
// leaves the buffer empty and nobody's: the records read before it are not the selection.
TEST_F(SelLayerTest, FlagPastTheIndexWritesNothing) {
    theme(Countries, 2, QString(178, u'1'));
    EXPECT_THROW(selection::Sel_Buf(m1, 1, programFolder(), io), vb::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("TMPS1.shp")));
    EXPECT_EQ(m1.VertexCount, 0);
    EXPECT_EQ(m1.VertexX(0), 0);
    EXPECT_TRUE(m1.VertexTheme.empty());
    // The table's rows and the index's records, told apart in a message naming the file.
    EXPECT_EQ(selection::RecordCountMismatch(vb::Io::disk(), Countries, 177), QString());
    const QString why = selection::RecordCountMismatch(vb::Io::disk(), Countries, 178);
    EXPECT_TRUE(why.contains(QStringLiteral("178")) && why.contains(QStringLiteral("177"))) << why.toStdString();
}

TEST_F(SelLayerTest, TableOfTheSelectedRows) {
    // Rows 2 and 5 of 6.
    const QString shp = fromWkt("six", {"POINT(1 1)", "POINT(2 2)", "POINT(3 3)", "POINT(4 4)", "POINT(5 5)", "POINT(6 6)"},
                                "POINT");
    const QString target = dir.filePath("SEL.dbf");
    selection::WriteSelTable(vb::Io::disk(), shp, target, QStringLiteral("010010"));
    Output r = run("ogrinfo", {"-ro", "-q", target, "-sql", "SELECT NAME FROM SEL"});
    EXPECT_TRUE(r.out.contains("NAME (String) = N2") && r.out.contains("NAME (String) = N5")) << r.out.toStdString();
    EXPECT_EQ(r.out.count("OGRFeature"), 2);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // Nothing flagged: the fields and no row (header, terminator, end mark).
    selection::WriteSelTable(vb::Io::disk(), shp, target, QString());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    const int headerLen = uint8_t(b[8]) | (uint8_t(b[9]) << 8);
    EXPECT_EQ(b.size(), headerLen + 1);
    EXPECT_EQ(b.mid(4, 4), QByteArray(4, '\0'));
    EXPECT_EQ(b[headerLen - 1], '\r');
}

TEST_F(SelLayerTest, FlagsTextAndRecordCount) {
    VbArray<int32_t> list{0, 10};
    list(0) = 3;
    list(1) = 1;
    list(2) = 3;
    EXPECT_EQ(selection::FlagsText(list, 3, 5), "10100");
    EXPECT_EQ(selection::FlagsText(list, 0, 5), "");
    EXPECT_EQ(selection::FlagsText(list, 1, 5, '1'), "11111");
    list(3) = 6;  // past the table
    EXPECT_THROW(selection::FlagsText(list, 4, 5), vb::Error);
    list(3) = 0;
    EXPECT_THROW(selection::FlagsText(list, 4, 5), vb::Error);

    EXPECT_EQ(selection::TableRecordCount(vb::Io::disk(), Countries), 177);
    EXPECT_THROW(selection::TableRecordCount(vb::Io::disk(), dir.filePath("none.shp")), vb::Error);

    selection::WriteFlagsScratch(m1, io, programFolder(), QStringLiteral("0110"));
    QFile f(dir.filePath("TEMPTXT.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "0110");
}

// The flags' scratch copy is the program's file: written again in its place, and off a user's file
// of its name beside the program, which keeps its bytes.
TEST_F(SelLayerTest, TheFlagsCopyNeverGoesOverTheUsersFile) {
    selection::WriteFlagsScratch(m1, io, programFolder(), QStringLiteral("01"));
    selection::WriteFlagsScratch(m1, io, programFolder(), QStringLiteral("10"));
    auto bytes = [&](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes("TEMPTXT.TXT"), "10");
    VELMM1 next;  // another run: TEMPTXT.TXT is not its own
    core::MadeIo nextIo(next, programFolder(), vb::Io::disk());
    QFile::rename(dir.filePath("SPTEMP/MADE.LST"), dir.filePath("SPTEMP/other"));
    selection::WriteFlagsScratch(next, nextIo, programFolder(), QStringLiteral("11"));
    EXPECT_EQ(bytes("TEMPTXT.TXT"), "10");
    EXPECT_EQ(bytes("TEMPTXT_2.TXT"), "11");
}

// The lists follow the flags when each holds every flagged record and no other; their order and a
// record picked twice are theirs to keep. Rebuilt, both hold the flagged records in record order,
// and a selection larger than SelList leaves both empty rather than holding a part of it.
TEST(SelectionLists, FollowTheFlagsOrAreRebuiltFromThem) {
    const struct {
        const char* what;
        std::vector<int32_t> sel, jyo;
        bool follow;
    } cases[] = {
        {"the same records", {2, 4}, {2, 4}, true},
        {"in another order, one twice", {4, 2, 4}, {4, 2, 4}, true},
        {"one missing", {2}, {2, 4}, false},
        {"one not flagged", {2, 4, 5}, {2, 4, 5}, false},
        {"a record past the flags", {2, 4, 9}, {2, 4}, false},
        {"the record list another theme's", {2, 4}, {1}, false},
        {"empty lists", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VELMM1 m1;
        for (size_t k = 0; k < c.sel.size(); ++k) m1.SelList(int64_t(k)) = c.sel[k];
        m1.SelCount = int32_t(c.sel.size());
        m1.JyoList.ReDim(0, int64_t(c.jyo.size()));
        for (size_t k = 0; k < c.jyo.size(); ++k) m1.JyoList(int64_t(k)) = c.jyo[k];
        m1.JyoCount = int32_t(c.jyo.size());
        EXPECT_EQ(selection::ListsFollowFlags(m1, QStringLiteral("01010")), c.follow);

        ASSERT_TRUE(selection::ListsFromFlags(m1, QStringLiteral("01010")));
        EXPECT_TRUE(selection::ListsFollowFlags(m1, QStringLiteral("01010")));
        ASSERT_EQ(m1.SelCount, 2);
        ASSERT_EQ(m1.JyoCount, 2);
        EXPECT_EQ(m1.SelList(0), 2);
        EXPECT_EQ(m1.SelList(1), 4);
        EXPECT_EQ(m1.SelList(2), 0);
        EXPECT_EQ(m1.JyoList(1), 4);
    }
    VELMM1 m1;
    EXPECT_TRUE(selection::ListsFollowFlags(m1, QString()));
    const QString every(int(m1.SelList.size()) + 1, u'1');
    EXPECT_FALSE(selection::ListsFromFlags(m1, every));
    EXPECT_EQ(m1.SelCount, 0);
    EXPECT_EQ(m1.JyoCount, 0);
    EXPECT_FALSE(selection::ListsFollowFlags(m1, every));
}

// A selection-layer name that another theme holds (a project read back after names were handed
// out) is replaced by one above every number in use; a name of its own stays.
TEST_F(SelLayerTest, SelectionLayerNamesNeverCollide) {
    m1.TmpsNo = 2;
    auto put = [&](int slot, int16_t v, const char* name, const char* sel) {
        ThemeRecord& t = m1.ThemeTable(slot, v);
        t.ThemeName = QString::fromLatin1(name);
        t.SelLayer = QString::fromLatin1(sel);
    };
    put(0, 1, "A", "TMPS1");
    put(1, 1, "B", "TMPS7");
    put(0, 2, "C", "tmps1");
    EXPECT_TRUE(selection::UniqueSelLayer(m1, 2, 0, programFolder(), io));
    EXPECT_EQ(m1.ThemeTable(0, 2).SelLayer, "TMPS8");
    EXPECT_EQ(m1.TmpsNo, 8);
    EXPECT_FALSE(selection::UniqueSelLayer(m1, 1, 0, programFolder(), io));
    EXPECT_EQ(m1.ThemeTable(0, 1).SelLayer, "TMPS1");
    put(2, 1, "D", "../x");
    EXPECT_TRUE(selection::UniqueSelLayer(m1, 1, 2, programFolder(), io));
    EXPECT_EQ(m1.ThemeTable(2, 1).SelLayer, "TMPS9");
}

}  // namespace
