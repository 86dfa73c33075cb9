// Start-up on a temporary program folder: the template check, DEZADI.INI with its fallbacks, the
// vertex buffer and the start values, and the settings written back.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/vb/cp932.h"
#include "support/context.h"

using vtest::TestContext;

namespace {

// The message a refused vertex capacity shows, built once from the core's UTF-16 text so every
// case compares against the same string.
const QString Memory = QString::fromUtf16(core::MemoryMessage);

// Each case deletes some templates from a fresh program folder and expects exactly one message,
// naming the first missing file in the order TEMPPNT, TEMPLIN, TEMPPOL, TEMPPOL2: removing TEMPPOL
// and TEMPPOL2 reports TEMPPOL.shp alone.
TEST(TemplateCheck, ReportsOnlyTheFirstMissingTemplate) {
    struct Case {
        QStringList missing;
        QString message;
    } cases[] = {
        {{"TEMPPNT.shp", "TEMPLIN.shp", "TEMPPOL.shp", "TEMPPOL2.shp"}, "フォルダに添付ファイルTEMPPNT.shpが存在しません"},
        {{"TEMPLIN.shp"}, "フォルダに添付ファイルTEMPLIN.shpが存在しません：ERR"},
        {{"TEMPPOL.shp", "TEMPPOL2.shp"}, "フォルダに添付ファイルTEMPPOL.shpが存在しません：ERR"},
        {{"TEMPPOL2.shp"}, "フォルダに添付ファイルTEMPPOL2.shpが存在しません：ERR"},
    };
    for (const Case& c : cases) {
        TestContext tc;
        for (const QString& m : c.missing) ASSERT_TRUE(QFile::remove(tc.file(m)));
        // The answer is queued before Main_Prepare, so the scripted dialogs have one ready when
        // the check's message box opens.
        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(core::Main_Prepare(tc.context(), {}));
        // The folder path and the message run together, without a separator.
        EXPECT_EQ(tc.dialogs().messages(), QStringList{tc.path() + c.message}) << c.missing.join(u',');
        // A failed template check ends start-up before any settings file is made.
        EXPECT_FALSE(tc.exists("DEZADI.INI"));
    }
}

// A template of zero bytes is reported as missing, while one present only under other letter case
// (temppol.SHP) passes without any dialog.
TEST(TemplateCheck, EmptyTemplateCountsAsMissingAndCaseDoesNot) {
    TestContext p;
    p.writeFile("TEMPLIN.shp", {});
    p.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(core::Template_Chk(p.context()));
    EXPECT_EQ(p.dialogs().messages(), QStringList{p.path() + "フォルダに添付ファイルTEMPLIN.shpが存在しません：ERR"});

    TestContext q;
    ASSERT_TRUE(QFile::rename(q.file("TEMPPOL.shp"), q.file("temppol.SHP")));
    EXPECT_TRUE(core::Template_Chk(q.context()));
    EXPECT_TRUE(q.dialogs().shown().empty());
}

// The settings file holds drive and folder on its first line, the block folder on the second and
// the vertex capacity on the third, with CR LF or LF endings; whatever is missing or unreadable
// keeps its default, "" or 360000.
TEST(Settings, FallbacksOfTheSettingsFile) {
    struct Case {
        const char* what;
        std::optional<QByteArray> file;
        QString drive, folder, block;
        int capacity;
        bool memoryMessage;
    } cases[] = {
        {"missing", std::nullopt, "", "", "", 360000, false},
        {"empty", QByteArray(), "", "", "", 360000, false},
        {"whole", "\"/\",\"/data/maps\"\r\n\"/blk\"\r\n500000\r\n", "/", "/data/maps", "/blk", 500000, false},
        {"LF only", "\"/\",\"/data\"\n\"b\"\n1000\n", "/", "/data", "b", 1000, false},
        {"two lines", "\"/\",\"/data\"\r\n\"/blk\"\r\n", "/", "/data", "/blk", 360000, false},
        {"one item", "\"/\"\r\n", "/", "", "", 360000, false},
        {"garbled capacity", "\"/\",\"/d\"\r\n\"b\"\r\nabc\r\n", "/", "/d", "b", 360000, false},
        {"too large", "\"/\",\"/d\"\r\n\"b\"\r\n2000000000\r\n", "/", "/d", "b", 360000, true},
        {"negative", "\"/\",\"/d\"\r\n\"b\"\r\n-5\r\n", "/", "/d", "b", 360000, true},
        {"zero", "\"/\",\"/d\"\r\n\"b\"\r\n0\r\n", "/", "/d", "b", 360000, false},
    };
    for (const Case& c : cases) {
        TestContext p;
        if (c.file) p.writeFile("DEZADI.INI", *c.file);
        // Only a refused capacity shows the memory message, so only those cases queue an OK:
        // 2000000000 and -5 are refused, while 0 and "abc" fall back to 360000 silently.
        if (c.memoryMessage) p.dialogs().answerMsgBox(ui::vbOK);
        ASSERT_TRUE(core::Main_Prepare(p.context(), {})) << c.what;
        const VELMM1& m1 = p.m1();
        EXPECT_EQ(m1.IniDrive, c.drive) << c.what;
        EXPECT_EQ(m1.IniFolder, c.folder) << c.what;
        EXPECT_EQ(m1.BlockFolder, c.block) << c.what;
        EXPECT_EQ(m1.VertexCapacity, c.capacity) << c.what;
        EXPECT_EQ(m1.VertexX.UBound(), c.capacity) << c.what;
        EXPECT_EQ(m1.VertexY.UBound(), c.capacity) << c.what;
        // The capacity is the upper bound of both vertex arrays, so VertexX(capacity) is itself an
        // element, read as 0.0.
        EXPECT_EQ(m1.VertexX(c.capacity), 0.0);
        EXPECT_EQ(p.dialogs().messages(), c.memoryMessage ? QStringList{Memory} : QStringList{}) << c.what;
        // A short file ends the reading silently, with no note in the shared status text.
        EXPECT_EQ(m1.LastErrorText, "") << c.what;
    }
}

// A capacity refused at start is written back as its fallback: 2000000000 read, 360000 written,
// with drive, folder and block folder kept as read.
TEST(Settings, CapacityFallbackIsWrittenBack) {
    TestContext p;
    p.writeFile("DEZADI.INI", "\"/\",\"/d\"\r\n\"b\"\r\n2000000000\r\n");
    p.dialogs().answerMsgBox(ui::vbOK);
    ASSERT_TRUE(core::Main_Prepare(p.context(), {}));
    EXPECT_EQ(p.dialogs().messages(), QStringList{Memory});
    core::Write_Settings(p.context());
    EXPECT_EQ(p.readFile("DEZADI.INI"), QByteArray("\"/\",\"/d\"\r\n\"b\"\r\n360000\r\n"));
}

// With no settings file at start, Write_Settings makes one from the values then held: the unset
// block folder is written as an empty quoted item and the capacity as 360000.
TEST(Settings, MissingFileIsCreatedAtExit) {
    TestContext p;
    ASSERT_TRUE(core::Main_Prepare(p.context(), {}));
    p.m1().IniDrive = "/";
    p.m1().IniFolder = "/home/user/maps";
    core::Write_Settings(p.context());
    EXPECT_EQ(p.readFile("DEZADI.INI"), QByteArray("\"/\",\"/home/user/maps\"\r\n\"\"\r\n360000\r\n"));
}

// Folders are written in CP932 and read back to the same strings by a start from another folder;
// the capacity comes through unchanged at 360000.
TEST(Settings, JapaneseFolderNamesRoundTripInCp932) {
    // The program folder itself has a Japanese name, and so does the folder kept in the settings.
    TestContext p(QStringLiteral("地図プログラム"));
    const QString folder = p.root() + QStringLiteral("/測量データ/道路");
    ASSERT_TRUE(core::Main_Prepare(p.context(), {}));
    p.m1().IniDrive = "/";
    p.m1().IniFolder = folder;
    p.m1().BlockFolder = QStringLiteral("ブロック");
    core::Write_Settings(p.context());
    const QByteArray bytes = p.readFile("DEZADI.INI");
    EXPECT_TRUE(bytes.contains(vb::toCp932(folder)));
    EXPECT_TRUE(bytes.contains(vb::toCp932(QStringLiteral("ブロック"))));
    // The folder's UTF-8 bytes must not appear anywhere in the file.
    EXPECT_FALSE(bytes.contains(folder.toUtf8()));

    TestContext again(QStringLiteral("地図プログラム2"));
    again.writeFile("DEZADI.INI", bytes);
    ASSERT_TRUE(core::Main_Prepare(again.context(), {}));
    EXPECT_EQ(again.m1().IniFolder, folder);
    EXPECT_EQ(again.m1().BlockFolder, QStringLiteral("ブロック"));
    EXPECT_EQ(again.m1().VertexCapacity, 360000);
}

// A folder CP932 cannot encode and one holding a double quote are each written as an empty quoted
// item, while the drive and capacity are still written.
TEST(Settings, FoldersTheCodePageCannotHoldAreNotWrittenGarbled) {
    TestContext p;
    ASSERT_TRUE(core::Main_Prepare(p.context(), {}));
    p.m1().IniDrive = "/";
    p.m1().IniFolder = QStringLiteral("/home/josé/maps");  // no "é" in CP932
    p.m1().BlockFolder = QStringLiteral("/a\"b");
    core::Write_Settings(p.context());
    EXPECT_EQ(p.readFile("DEZADI.INI"), QByteArray("\"/\",\"\"\r\n\"\"\r\n360000\r\n"));
}

// The new folder name makes the file longer than the old one, and failWritesAfter(10) makes the
// in-memory Io fail partway through; Write_Settings throws vb::Error and the old file stays byte
// for byte.
TEST(Settings, FailedWriteLeavesTheOldFileWhole) {
    vb::MemoryIo memory;
    TestContext p(memory);
    const QByteArray old("\"/\",\"/old\"\r\n\"b\"\r\n1000\r\n");
    p.writeFile("DEZADI.INI", old);
    ASSERT_TRUE(core::Main_Prepare(p.context(), {}));
    EXPECT_EQ(p.m1().IniFolder, "/old");
    p.m1().IniFolder = "/a much longer folder name than before";
    memory.failWritesAfter(10);
    EXPECT_THROW(core::Write_Settings(p.context()), vb::Error);
    EXPECT_EQ(p.readFile("DEZADI.INI"), old);
    // Checked again straight from the in-memory store, not through the test context's reading.
    EXPECT_EQ(memory.get(p.file("DEZADI.INI")), old);
}

// Start_Values sets the drawing mode, the counters, four global colours and the tooltip table,
// where row 1 runs to index 10, row 2 to index 13, and the index after each and all of row 3 are
// empty.
TEST(StartValues, ColoursCountersAndTooltips) {
    TestContext p;
    ASSERT_TRUE(core::Main_Prepare(p.context(), {}));
    core::Start_Values(p.context());
    const VELMM1& m1 = p.m1();
    EXPECT_EQ(m1.SelDrawMode, 1);
    EXPECT_EQ(m1.NewThemeNo, 1);
    EXPECT_EQ(m1.TmpsNo, 0);
    EXPECT_EQ(m1.GlobalColors(0), 0xFFFFFF);
    EXPECT_EQ(m1.GlobalColors(1), 0xFFFF);
    EXPECT_EQ(m1.GlobalColors(2), 255);
    EXPECT_EQ(m1.GlobalColors(3), 0xFF8080);
    EXPECT_EQ(m1.ToolTipTable(1, 0), "テーマを追加");
    EXPECT_EQ(m1.ToolTipTable(1, 7), "ゲラデーション表示");
    EXPECT_EQ(m1.ToolTipTable(1, 10), "テーマによる選択");
    EXPECT_EQ(m1.ToolTipTable(1, 11), "");
    EXPECT_EQ(m1.ToolTipTable(2, 13), "すべてのフューチャを選択");
    EXPECT_EQ(m1.ToolTipTable(2, 14), "");
    EXPECT_EQ(m1.ToolTipTable(3, 0), "");
}

// Command_File gives its second argument's path, with surrounding double quotes removed, only when
// that file exists and holds data; an empty file, a missing file or no argument gives "".
TEST(CommandLine, KeptOnlyForAnExistingFileWithData) {
    TestContext p;
    p.writeFile("a.vpj", "x");
    p.writeFile("empty.vpj", {});
    const QString a = p.file("a.vpj");
    EXPECT_EQ(core::Command_File({"VelmsLt", a}, vb::Io::disk()), a);
    EXPECT_EQ(core::Command_File({"VelmsLt", '"' + a + '"'}, vb::Io::disk()), a);
    EXPECT_EQ(core::Command_File({"VelmsLt", p.file("empty.vpj")}, vb::Io::disk()), "");
    EXPECT_EQ(core::Command_File({"VelmsLt", p.file("none.vpj")}, vb::Io::disk()), "");
    EXPECT_EQ(core::Command_File({"VelmsLt"}, vb::Io::disk()), "");
}

}  // namespace
