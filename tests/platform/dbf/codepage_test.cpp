// The code page a rewritten table declares (markCodePage): what the table declared stays, by its
// language byte or its .cpg; a table that declared none is declared Japanese (0x13) when its texts
// are CP932 (or ASCII), and stays without a declaration when they read as UTF-8.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/dbf/table.h"
#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "tables.h"

namespace {

QByteArray utf8(const char16_t* s) { return QString::fromUtf16(s).toUtf8(); }
QByteArray sjis(const char16_t* s) { return vb::toCp932(QString::fromUtf16(s)); }

struct Case {
    const char* what;
    uchar ldid;
    QByteArray cpg;                  // "" for none
    QByteArray name;                 // of the text field
    int width;                       // of the text field
    std::vector<QByteArray> values;  // one a row; a leading '*' marks the row deleted
    uchar expected;                  // the language byte afterwards
};

TEST(CodePage, ARewrittenTableDeclaresOnlyTheCodePageItsTextsAreIn) {
    const QByteArray kana = sjis(u"ｱｲｳ");
    const QByteArray tokyo = utf8(u"東京都");  // 9 bytes
    const Case cases[] = {
        {"UTF-8 texts, nothing declared (as pyshp writes them)", 0, "", "NAME", 12, {tokyo, "abc", ""}, 0},
        {"CP932 texts, nothing declared", 0, "", "NAME", 12, {sjis(u"東京都"), "abc"}, 0x13},
        {"CP932 half-width kana, nothing declared", 0, "", "NAME", 12, {kana}, 0x13},
        {"ASCII texts only, nothing declared", 0, "", "NAME", 12, {"abc", ""}, 0x13},
        {"UTF-8 and CP932 texts together", 0, "", "NAME", 12, {tokyo, sjis(u"大阪")}, 0x13},
        {"UTF-8 cut inside a character at the field's end", 0, "", "NAME", 8, {tokyo.left(8), "abc"}, 0},
        {"the first bytes of a UTF-8 character before the field's end", 0, "", "NAME", 8, {tokyo.left(7)}, 0x13},
        {"a UTF-8 field name over ASCII values", 0, "", utf8(u"名前"), 12, {"abc"}, 0},
        {"a CP932 field name over ASCII values", 0, "", sjis(u"名前"), 12, {"abc"}, 0x13},
        {"a CP932 text in a deleted row of a UTF-8 table", 0, "", "NAME", 12, {tokyo, "*" + sjis(u"大阪")}, 0},
        {"the ANSI byte", 0x57, "", "NAME", 12, {tokyo}, 0x57},
        {"the Japanese byte", 0x13, "", "NAME", 12, {tokyo}, 0x13},
        {"a Latin byte", 0x01, "", "NAME", 12, {"abc"}, 0x01},
        {"a .cpg of UTF-8", 0, "UTF-8", "NAME", 12, {tokyo}, 0},
        {"a .cpg of CP932", 0, "CP932", "NAME", 12, {sjis(u"東京都")}, 0x13},
        {"a .cpg of 932", 0, "932\r\n", "NAME", 12, {"abc"}, 0x13},
        {"a .cpg of Latin-1", 0, "ISO-8859-1", "NAME", 12, {"abc"}, 0},
        {"a .cpg of another code page", 0, "GBK", "NAME", 12, {"abc"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QByteArray> rows;
        for (const QByteArray& v : c.values) {
            const bool deleted = v.startsWith('*');
            const QByteArray text = deleted ? v.mid(1) : v;
            ASSERT_LE(text.size(), c.width);
            rows.push_back((deleted ? "*" : " ") + text + QByteArray(c.width - text.size(), ' ') + "T");
        }
        vb::MemoryIo io;
        io.addFolder("/w");
        io.put("/w/T.dbf", tables::makeDbf(0x03, c.ldid, {{c.name, 'C', c.width, 0}, {"OK", 'L', 1, 0}}, rows));
        const QByteArray before = io.get("/w/T.dbf");
        EXPECT_EQ(dbf::markCodePage(io, "/w/T.dbf", c.cpg), c.expected != c.ldid);
        const QByteArray after = io.get("/w/T.dbf");
        EXPECT_EQ(uchar(after.at(29)), c.expected);
        EXPECT_EQ(after.left(29) + after.mid(30), before.left(29) + before.mid(30)) << "only the language byte changes";
    }
}

// The texts are read in blocks of rows: the one text that decides may lie far past the first.
TEST(CodePage, TheTextThatDecidesMayBeTheLastOfManyRows) {
    constexpr int kRows = 200000;
    for (const auto& [last, expected] : {std::pair{utf8(u"東京"), uchar(0)}, std::pair{sjis(u"東京"), uchar(0x13)}}) {
        SCOPED_TRACE(int(expected));
        std::vector<QByteArray> rows(kRows, " abc   ");
        rows.back() = " " + last + QByteArray(6 - last.size(), ' ');
        vb::MemoryIo io;
        io.addFolder("/w");
        io.put("/w/T.dbf", tables::makeDbf(0x03, 0, {{"NAME", 'C', 6, 0}}, rows));
        dbf::markCodePage(io, "/w/T.dbf", {});
        EXPECT_EQ(uchar(io.get("/w/T.dbf").at(29)), expected);
    }
}

}  // namespace
