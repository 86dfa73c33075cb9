/*
 * Tests the item file writer and reader. ItemWriter gathers written items and printed lines and
 * puts nothing on disk until commit, which encodes them as CP932 with CR LF line ends, quotes
 * strings, writes booleans as #TRUE# and #FALSE#, and writes large numbers in exponent form.
 * ItemReader parses the data back item by item or a whole line at a time, and raises InputPastEnd
 * once it is used up. Through MemoryIo, the tests show that a failed commit keeps the old file and
 * leaves no temporary file, and they check MemoryIo's own file behaviour.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/vb/error.h"
#include "platform/vb/io.h"
#include "platform/vb/itemfile.h"
#include "support/errors.h"

namespace {

using testsupport::errorOf;

// What iconv, independent of our converter, reads from the file as CP932.
QByteArray iconvToUtf8(const QString& path) {
    // The external iconv program gives a second, separate decoding, so a fault shared by the
    // writer and the reader cannot pass unseen. A timeout or a nonzero exit returns a marker that
    // never equals the expected text.
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), path});
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return "iconv failed";
    return p.readAllStandardOutput();
}

TEST(ItemFile, WritesItemsAsCp932WithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Label.txt"));
    vb::ItemWriter w(path);
    // One item of each form the writer formats: text, a fraction, a negative number, both
    // booleans, a comma inside text, 1e20 and zero.
    w.write({QString::fromUtf8("東京都"), 12.5, -3, true, false, QStringLiteral("a,b"), 1e20, 0.0});
    // These are characters whose Windows codes differ from plain Shift_JIS, plus an empty string,
    // which is written as "".
    w.write({QString::fromUtf8("～−①ｱ"), QString()});
    w.printLine(QString::fromUtf8("ラベル 1"));
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written before commit";
    w.commit();

    // The math minus passes through CP932 as the fullwidth minus, so the later read gives that
    // character and not the one written.
    EXPECT_EQ(iconvToUtf8(path), QByteArray("\"東京都\",12.5,-3,#TRUE#,#FALSE#,\"a,b\",1E+20,0\r\n"
                                            "\"～－①ｱ\",\"\"\r\n"
                                            "ラベル 1\r\n"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(QByteArray::fromHex("22938c8b9e9373")));  // "東京都 in CP932
    // Hidden entries are listed too, so this proves that commit leaves no temporary file next to
    // the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Label.txt")});

    vb::ItemReader r(path);
    EXPECT_EQ(r.readString(), QString::fromUtf8("東京都"));
    EXPECT_EQ(r.readNumber(), 12.5);
    EXPECT_EQ(r.readNumber(), -3);
    // #TRUE# reads as the number -1, and #FALSE# reads as 0.
    EXPECT_EQ(r.readNumber(), -1);
    EXPECT_EQ(r.readNumber(), 0);
    EXPECT_EQ(r.readString(), QStringLiteral("a,b"));
    EXPECT_EQ(r.readNumber(), 1e20);
    EXPECT_EQ(r.readNumber(), 0);
    EXPECT_EQ(r.readString(), QString::fromUtf8("～－①ｱ"));
    EXPECT_EQ(r.readString(), QString());
    EXPECT_EQ(r.lineInput(), QString::fromUtf8("ラベル 1"));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(errorOf([&] { r.readString(); }), vb::err::InputPastEnd);
    EXPECT_EQ(errorOf([&] { r.lineInput(); }), vb::err::InputPastEnd);
}

TEST(ItemFile, ReadsItemsAcrossLineEndsAndBlanks) {
    // LF alone, CR LF and a lone CR; blanks around unquoted items; a quoted item with blanks inside;
    // empty items between commas.
    auto r = vb::ItemReader::fromBytes(QByteArray("  abc  , \" x, y \" ,12abc\n"
                                                  "\"q\"\r\n"
                                                  ",,7\r"
                                                  "3.5e2 , -0.25\r\n"
                                                  "\x93\xfa\x96\x7b\n"
                                                  "last"));
    EXPECT_EQ(r.readString(), QStringLiteral("abc"));
    EXPECT_EQ(r.readString(), QStringLiteral(" x, y "));
    EXPECT_EQ(r.readNumber(), 12);  // a text read as a number gives its Val
    EXPECT_EQ(r.readString(), QStringLiteral("q"));
    // The first empty item of ",,7" reads as an empty string, and the second as the number 0.
    EXPECT_EQ(r.readString(), QString());
    EXPECT_EQ(r.readNumber(), 0);
    EXPECT_EQ(r.readNumber(), 7);
    // The lone CR ended the line before, and 3.5e2 in exponent form gives 350.
    EXPECT_EQ(r.readNumber(), 350);
    EXPECT_EQ(r.readNumber(), -0.25);
    EXPECT_FALSE(r.atEnd());
    // lineInput takes the rest of the current line whole, commas included, and decodes its CP932
    // bytes.
    EXPECT_EQ(r.lineInput(), QString::fromUtf8("日本"));
    EXPECT_EQ(r.readString(), QStringLiteral("last"));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(errorOf([&] { r.readNumber(); }), vb::err::InputPastEnd);

    auto lines = vb::ItemReader::fromBytes(QByteArray("a,b\r\n\r\nc\n"));
    EXPECT_EQ(lines.lineInput(), QStringLiteral("a,b"));
    // A blank line is returned as an empty string and is not skipped.
    EXPECT_EQ(lines.lineInput(), QString());
    EXPECT_EQ(lines.lineInput(), QStringLiteral("c"));
    EXPECT_TRUE(lines.atEnd());

    // An unclosed quote ends at the end of the data rather than failing.
    auto broken = vb::ItemReader::fromBytes(QByteArray("\"open"));
    EXPECT_EQ(broken.readString(), QStringLiteral("open"));
}

TEST(ItemFile, FailingWriteLeavesTheOldFileWhole) {
    vb::MemoryIo io;
    const QByteArray old("\"old\"\r\n");
    io.put(QStringLiteral("/p/Project.VPJ"), old);
    // Writing stops after 10 bytes, so the 20 rows cannot fit and commit fails with DiskFull.
    io.failWritesAfter(10);
    // The lowercase path differs from the stored file only in case.
    vb::ItemWriter w(QStringLiteral("/p/project.vpj"), io);
    for (int i = 0; i < 20; ++i) w.write({QStringLiteral("row"), i});
    EXPECT_EQ(errorOf([&] { w.commit(); }), vb::err::DiskFull);
    EXPECT_EQ(io.get(QStringLiteral("/p/Project.VPJ")), old);
    EXPECT_EQ(io.paths(), QStringList{QStringLiteral("/p/Project.VPJ")}) << "the temporary file is removed";

    // A limit of -1 lifts the write limit.
    io.failWritesAfter(-1);
    w.commit();  // the existing file is found without regard to case and replaced
    EXPECT_EQ(io.paths(), QStringList{QStringLiteral("/p/Project.VPJ")});
    EXPECT_TRUE(io.get(QStringLiteral("/p/Project.VPJ")).startsWith("\"row\",0\r\n\"row\",1\r\n"));

    io.failOpens(true);
    // When opening fails, commit raises PathFileAccess rather than DiskFull.
    EXPECT_EQ(errorOf([&] { w.commit(); }), vb::err::PathFileAccess);
    io.failOpens(false);
    EXPECT_EQ(errorOf([&] { vb::ItemReader(QStringLiteral("/p/missing.vpj"), io); }), vb::err::FileNotFound);
}

TEST(MemoryIo, BehavesLikeFiles) {
    vb::MemoryIo io;
    EXPECT_EQ(io.open(QStringLiteral("a"), "rb"), nullptr);
    auto f = io.open(QStringLiteral("a"), "wb+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->write("hello world", 11), 11);
    ASSERT_TRUE(f->seek(6, SEEK_SET));
    char buf[16] = {};
    EXPECT_EQ(f->read(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "world");
    // Five bytes back from the end of 11 bytes is offset 6. Writing 6 bytes there overwrites
    // "world" and extends the file to 12 bytes.
    ASSERT_TRUE(f->seek(-5, SEEK_END));
    EXPECT_EQ(f->write("WORLD!", 6), 6);
    EXPECT_EQ(f->tell(), 12);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(io.get(QStringLiteral("a")), QByteArray("hello WORLD!"));

    // The write that crosses the limit writes the bytes up to it; later writes write nothing.
    io.failWritesAfter(4);
    auto g = io.open(QStringLiteral("b"), "wb");
    EXPECT_EQ(g->write("abc", 3), 3);
    // Under the 4-byte limit, the first write used 3 bytes, so only "d" of this write fits.
    EXPECT_EQ(g->write("def", 3), 1);
    EXPECT_EQ(g->write("g", 1), 0);
    EXPECT_EQ(io.get(QStringLiteral("b")), QByteArray("abcd"));

    EXPECT_TRUE(io.rename(QStringLiteral("b"), QStringLiteral("a")));
    EXPECT_EQ(io.get(QStringLiteral("a")), QByteArray("abcd"));
    EXPECT_FALSE(io.has(QStringLiteral("b")));
    // resolve finds the stored name without regard to case.
    EXPECT_EQ(io.resolve(QStringLiteral("A")), QStringLiteral("a"));
    EXPECT_TRUE(io.remove(QStringLiteral("a")));
    EXPECT_FALSE(io.remove(QStringLiteral("a")));
}

}  // namespace
