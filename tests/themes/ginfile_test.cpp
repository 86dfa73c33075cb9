// The gradation break file: what is written, what reads back, what is refused before writing, and
// hostile or cut-short files.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "support/errors.h"
#include "themes/ginfile.h"

namespace {

using testsupport::errorOf;

// The key under which every in-memory case stores and reads its bytes; the name is not ASCII, so
// each case also passes a Japanese path through the reader and writer.
const QString kFile = QStringLiteral("/mem/段彩.GIN");

// A round trip on the real disk. The breaks include surrounding blanks, a comma, full-width text,
// an empty item, half-width kana with a circled sign, and a CR LF inside an item. Each must come
// back exactly as written.
TEST(GinFile, SavedBreaksLoadBackEqual) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("標高区分.GIN"));
    const QStringList breaks = {QStringLiteral("0"),        QStringLiteral("25"),       QStringLiteral("-12.5"),
                                QStringLiteral("1E+20"),    QStringLiteral(" 7 "),      QStringLiteral("a,b"),
                                QStringLiteral("標高１００ｍ"), QStringLiteral(""),      QStringLiteral("ｶﾅ,㈱"),
                                QStringLiteral("line\r\nend")};
    // Gin_Write returns 0 on success and a row number on refusal (see below), so a failed write
    // stops the test before the read.
    ASSERT_EQ(themes::Gin_Write(vb::Io::disk(), path, breaks), 0);
    const themes::GinContents read = themes::Gin_Read(vb::Io::disk(), path);
    // With no more than a hundred items, count and the list's size agree.
    EXPECT_EQ(read.count, breaks.size());
    EXPECT_EQ(read.items, breaks);
}

TEST(GinFile, OneQuotedItemALineInShiftJisWithCrLf) {
    vb::MemoryIo io;
    ASSERT_EQ(themes::Gin_Write(io, kFile, {QStringLiteral("0"), QStringLiteral("二十五"), QString()}), 0);
    // Each item is wrapped in double quotes, encoded in CP932, and ends with CR LF; an empty
    // string still gives its own "" line.
    EXPECT_EQ(io.get(kFile), "\"0\"\r\n\"" + vb::toCp932(QStringLiteral("二十五")) + "\"\r\n\"\"\r\n");
    // An empty list still leaves the file in place, holding zero bytes rather than being removed.
    ASSERT_EQ(themes::Gin_Write(io, kFile, {}), 0);
    EXPECT_TRUE(io.has(kFile));
    EXPECT_EQ(io.get(kFile), "");
}

TEST(GinFile, HandMadeFilesReadItemByItem) {
    struct Case {
        QByteArray bytes;
        QStringList items;
    };
    // Items are split by commas on a line and by line ends (CR LF or LF alone). Blanks around an
    // item are dropped, but blanks inside quotes are kept, as in "a, b".
    const Case cases[] = {
        {"10,20,30", {"10", "20", "30"}},
        {"10,20,30\r\n", {"10", "20", "30"}},
        {"\"1\"\n\"2\"\n", {"1", "2"}},                 // LF alone
        {"\"5\"", {"5"}},                               // a single item, no line end
        {"", {}},
        {"  15 , \"a, b\" \r\n  \r\n", {"15", "a, b", ""}},  // an empty line is an empty item
        {"\"1\"\r\n   ", {"1"}},                        // blanks after the last line end begin nothing
        {"\"1\"   ,\"2\"\t\r\n", {"1", "2"}},
    };
    // One MemoryIo serves every case; put replaces the bytes at kFile each round.
    vb::MemoryIo io;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        io.put(kFile, c.bytes);
        const themes::GinContents read = themes::Gin_Read(io, kFile);
        EXPECT_EQ(read.items, c.items);
        EXPECT_EQ(read.count, c.items.size());
    }
}

// The reader keeps counting past its limit of a hundred items but stores only the first hundred. A
// caller can therefore tell that the list was cut by comparing count (101) with items.size()
// (100).
TEST(GinFile, MoreThanAHundredItemsAreCountedAndTheFirstHundredKept) {
    QByteArray bytes;
    for (int i = 1; i <= 101; ++i) bytes += "\"" + QByteArray::number(i) + "\"\r\n";
    vb::MemoryIo io;
    io.put(kFile, bytes);
    const themes::GinContents read = themes::Gin_Read(io, kFile);
    EXPECT_EQ(read.count, 101);
    ASSERT_EQ(read.items.size(), 100);
    EXPECT_EQ(read.items.first(), "1");
    EXPECT_EQ(read.items.last(), "100");
}

TEST(GinFile, ATextTheFileCannotHoldRefusesTheSaveBeforeWriting) {
    vb::MemoryIo io;
    // Old contents are placed first so that each refusal can be shown to leave them byte for byte.
    io.put(kFile, "\"old\"\r\n");
    struct Case {
        QString text;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("1\"2"), "a double quote"},
        {QStringLiteral("\""), "a lone quote"},
        {QStringLiteral("5") + QChar(0), "a NUL"},
        {QStringLiteral("😀"), "a character CP932 lacks"},
        {QStringLiteral("한"), "Hangul"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList breaks = {QStringLiteral("0"), QStringLiteral("10"), c.text};
        // The row is counted from 1, so the third break gives 3, and Gin_Write returns that same
        // number instead of 0.
        EXPECT_EQ(themes::ginUnwritableRow(breaks), 3);
        EXPECT_EQ(themes::Gin_Write(io, kFile, breaks), 3);
        EXPECT_EQ(io.get(kFile), "\"old\"\r\n");
        EXPECT_EQ(io.paths(), QStringList{kFile});  // no temporary file left behind
    }
    // The message for a refused save names the row it reports.
    EXPECT_TRUE(themes::ginUnwritableMessage(3).contains(u'3'));
}

TEST(GinFile, AFailedWriteLeavesTheOldFileWhole) {
    vb::MemoryIo io;
    io.put(kFile, "\"old\"\r\n");
    // The in-memory writes are made to fail partway through the new contents; the write must then
    // raise an error rather than return.
    io.failWritesAfter(5);
    EXPECT_NE(errorOf([&] { themes::Gin_Write(io, kFile, {QStringLiteral("123456"), QStringLiteral("7")}); }), 0);
    // Writing is switched back to normal before the contents are checked.
    io.failWritesAfter(-1);
    EXPECT_EQ(io.get(kFile), "\"old\"\r\n");
    EXPECT_EQ(io.paths(), QStringList{kFile});
}

TEST(GinFile, BrokenFilesGiveTheFormatError) {
    // Every malformed case must raise vb::Error carrying both InputPastEnd and ginFormatMessage(),
    // so a caller can show one message whatever the fault.
    const QByteArray cases[] = {
        "\"10\"\r\n\"2",       // cut short inside a quote
        "\"10\"\r\n\"",        // cut short right after the opening quote
        "\"\x93\xfa",          // cut inside a quoted double-byte text
        "\"10\"x\r\n",         // text after the closing quote
        "10\"\r\n",            // a quote inside an unquoted item
        "1 \"2\"",
        QByteArray("\"1\"\0\"2\"", 7),  // a NUL
        QByteArray("\x00\x00\x00\x0a\x00\x00", 6),  // a binary file
    };
    vb::MemoryIo io;
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        io.put(kFile, bytes);
        try {
            themes::Gin_Read(io, kFile);
            ADD_FAILURE() << "read";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::InputPastEnd);
            EXPECT_EQ(e.Description(), themes::ginFormatMessage());
        }
    }
}

TEST(GinFile, AHugeFileIsNoBreakFile) {
    vb::MemoryIo io;
    // 16 << 20 is 16777216, so this is 16777217 bytes of '1'. That would otherwise be a single
    // well-formed unquoted item, so only its size can make the reader refuse it.
    io.put(kFile, QByteArray((16 << 20) + 1, '1'));
    try {
        themes::Gin_Read(io, kFile);
        ADD_FAILURE() << "read";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Description(), themes::ginFormatMessage());
    }
}

TEST(GinFile, RandomBytesNeverReadOutOfBounds) {
    // Bytes drawn from the characters that matter to the format, at random lengths: each file
    // either reads (and then as many items as its separators allow) or gives the format error.
    const char alphabet[] = {'"', ',', '\r', '\n', ' ', '1', 'x', '\x93', '\x82'};
    // A fixed seed makes every round repeatable, so a failing byte string can be rebuilt from its
    // hex in the message.
    QRandomGenerator rng(20240607);
    vb::MemoryIo io;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int n = static_cast<int>(rng.bounded(24));
        // The alphabet includes 0x93 and 0x82, which are CP932 lead bytes, so double-byte
        // characters cut short at the end of a file occur often.
        for (int i = 0; i < n; ++i) bytes += alphabet[rng.bounded(static_cast<int>(sizeof alphabet))];
        io.put(kFile, bytes);
        try {
            const themes::GinContents read = themes::Gin_Read(io, kFile);
            // Each additional item needs a separator byte, so n bytes can hold at most n + 1
            // items.
            EXPECT_LE(read.count, bytes.size() + 1) << bytes.toHex().toStdString();
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::InputPastEnd) << bytes.toHex().toStdString();
        }
    }
}

TEST(GinFile, AMissingFileIsNotFound) {
    vb::MemoryIo io;
    // A file that does not exist gives FileNotFound, not the format error.
    EXPECT_EQ(errorOf([&] { themes::Gin_Read(io, QStringLiteral("/mem/none.GIN")); }), vb::err::FileNotFound);
}

}  // namespace
