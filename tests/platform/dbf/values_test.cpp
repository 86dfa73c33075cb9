// Every kind of field value as the engine reads it, awkward ones above all: blanks and NULs, numbers
// in every form that other writers leave ('*' for an overflow, signs, exponents, commas, more digits
// than a double holds), dates blank or broken, CP932 text with half-width kana and invalid bytes,
// trailing blanks. Read through the recordset, in order and at random, from the disk (in blocks of
// rows) and from memory, each value must be exactly the one listed (type and bits).
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "tables.h"

using namespace dbf;
using tables::Fld;
using tables::makeDbf;
using tables::pad;

namespace {

// One case of a column: the bytes written into the field and the value the engine must return for
// them. tableImage pads the bytes with blanks on the right up to the field width, so a case
// shorter than the field also tests trailing blanks.
struct Cell {
    QByteArray stored;  // the field's bytes, padded to its width as given (left-aligned)
    QVariant value;     // as it reads; invalid for Null
};

// A field descriptor and its cases. Columns hold different numbers of cases, and cellAt repeats
// the shorter ones, so each row of the table mixes cases from every column.
struct Column {
    Fld field;
    std::vector<Cell> cells;
};

// The expected side of a text case: the same literal that cp932() encodes for the stored side. A
// case built from both passes only if the bytes read back to the original text.
QVariant sjis(const char16_t* text) { return QString::fromUtf16(text); }
QByteArray cp932(const char16_t* text) { return vb::toCp932(QString::fromUtf16(text)); }
// Writers right-align numbers, so numeric cases use this to put the blanks on the left and the
// digits against the field's end.
QByteArray right(const QByteArray& s, int width) { return pad(s, width, true); }

// same() compares doubles bit for bit, so a stored "-0" must come back with its sign bit set and
// does not match a plain 0.0.
const double kNegZero = -0.0;

// Eight columns; the record is 1 + 12 + 20 + 26 + 11 + 8 + 8 + 10 + 1 = 97 bytes. Every stored
// value must fit its width, which tableImage checks. The cases pin down the trimming rules: "  abc
// " reads "  abc" (trailing blanks dropped, leading ones kept), and an all-blank or all-NUL field
// reads as Null.
std::vector<Column> columns() {
    // A default QVariant is invalid, so listing it as a value means the field must read as Null.
    const QVariant null;
    return {
        {{"TEXT", 'C', 12, 0},
         {
             {"abc", "abc"},
             {"  abc  ", "  abc"},
             {"", null},
             {QByteArray(12, '\0'), null},
             {QByteArray("abc\0\0 \0", 7), "abc"},
             {QByteArray("a\0b", 3), QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))},
             {"\tx\t", "\tx\t"},
             {"abcdefghijkl", "abcdefghijkl"},
             {cp932(u"東京都"), sjis(u"東京都")},
             {cp932(u"東京都庁舎前"), sjis(u"東京都庁舎前")},
             {cp932(u"ｱｲｳｴｵ ｶﾞ"), sjis(u"ｱｲｳｴｵ ｶﾞ")},
             {cp932(u"ab") + "\x82", sjis(u"ab\uFFFD")},
             {"\x82\x20x", sjis(u"\uFFFD x")},
             {"\x80\xA0\xFD\xFE\xFF", sjis(u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")},
             {"a\\b~c", "a\\b~c"},
             {"\x81\x60\xFA\x40", sjis(u"\uFF5E\u2170")},
             {cp932(u"A東 ") + "B", sjis(u"A東 B")},
             {"\xEB\x40", sjis(u"\uFFFD@")},
         }},
        {{"REAL", 'N', 20, 8},
         {
             {right("12.50000000", 20), 12.5},
             {right("-1234.56700000", 20), -1234.567},
             {right("-0.00000000", 20), kNegZero},
             {right("0.00000000", 20), 0.0},
             {"0", 0.0},
             {"", null},
             {QByteArray(20, '\0'), null},
             {QByteArray(20, '*'), null},
             {right("0.10000000", 20), 0.1},
             {right("12345678.12345678", 20), 12345678.12345678},
             {right("99999999999.99999999", 20), 99999999999.99999999},
             {right("1.234567890123456789", 20), 1.234567890123456789},
         }},
        {{"ODD", 'N', 26, 3},
         {
             {"9007199254740993", 9007199254740992.0},
             {"123456789012345678", 123456789012345678.0},
             {"-9007199254740993.5", -9007199254740994.0},
             {"+3", 3.0},
             {"1e3", 1000.0},
             {"1E-2", 0.01},
             {"  12  ", 12.0},
             {"12 34", 12.0},
             {"1,5", 1.0},
             {",5", 0.5},
             {"5.", 5.0},
             {".5", 0.5},
             {"-.5", -0.5},
             {"-", null},
             {".", null},
             {"-.", null},
             {"00012", 12.0},
             {"0x1A", 0.0},
             {"nan", null},
             {"inf", null},
             {"-infinity", null},
             {"1e400", null},
             {"1e-400", null},
             {"4.9e-324", 4.9e-324},
             {"\t5", 5.0},
             {QByteArray("12\0\0", 4), 12.0},
             {"1.7976931348623157e308", std::numeric_limits<double>::max()},
             {"0.000000000000000000001", 1e-21},
             {"0.0000000000000000000001", 1e-22},
             {"0.00000000000000000000001", 1e-23},
             {"1234567890123456.7", 1234567890123456.7},
             {right("-99.99", 20), -99.99},
             {"--5", null},
             {"5-", 5.0},
             {"1.2.3", 1.2},
         }},
        {{"INT", 'N', 11, 0},
         {
             {right("-1000000", 11), -1000000.0},
             {right("2147483648", 11), 2147483648.0},
             {right("99999999999", 11), 99999999999.0},
             {right("0", 11), 0.0},
             {right("-0", 11), kNegZero},
             {"", null},
             {QByteArray(11, '*'), null},
             {"7", 7.0},
         }},
        {{"RATE", 'F', 8, 2},
         {
             {right("1.50", 8), 1.5},
             {right("-2.25", 8), -2.25},
             {"********", null},
             {"", null},
         }},
        {{"DAY", 'D', 8, 0},
         {
             {"20240229", QDate(2024, 2, 29)},
             {"20230229", null},
             {"19000229", null},
             {"20000229", QDate(2000, 2, 29)},
             {"00000101", null},
             {"00010101", QDate(1, 1, 1)},
             {"99991231", QDate(9999, 12, 31)},
             {"20241301", null},
             {"20240100", null},
             {"20240132", null},
             {"20240431", null},
             {"20241231", QDate(2024, 12, 31)},
             {"19991231", QDate(1999, 12, 31)},
             {"15821004", QDate(1582, 10, 4)},
             {"15821010", QDate(1582, 10, 10)},
             {"", null},
             {QByteArray(8, '\0'), null},
             {"2024 1 1", null},
             {"2024-1-1", null},
             {"2024010 ", null},
             {" 2024010", null},
             {"0000000 ", null},
         }},
        {{"WIDEDAY", 'D', 10, 0},
         {
             {"20240101", QDate(2024, 1, 1)},
             {"20240101xx", QDate(2024, 1, 1)},
             {"", null},
         }},
        {{"FLAG", 'L', 1, 0},
         {
             {"T", true}, {"t", true}, {"Y", true}, {"y", true}, {"F", false}, {"f", false},
             {"N", false}, {"n", false}, {"?", null}, {" ", null}, {"1", null}, {QByteArray(1, '\0'), null},
         }},
    };
}

// The largest case count of any column: 35 here, from ODD. The table needs at least this many rows
// for every case to appear once.
size_t caseRows(const std::vector<Column>& cols) {
    size_t n = 0;
    for (const Column& c : cols) n = std::max(n, c.cells.size());
    return n;
}

// Row r of the table: cell r % size of each column (the columns of fewer cases repeat).
const Cell& cellAt(const Column& c, size_t row) { return c.cells[row % c.cells.size()]; }

// The cases become one .dbf image. Row r takes case r % size from each column and gets its own
// deletion flag.
QByteArray tableImage(const std::vector<Column>& cols, size_t rows) {
    std::vector<Fld> fields;
    for (const Column& c : cols) fields.push_back(c.field);
    std::vector<QByteArray> records;
    for (size_t r = 0; r < rows; ++r) {
        // Rows 3, 10, 17, … carry '*'. The test still expects RecordCount to equal rows and reads
        // each of them, so a deletion flag must not hide a row or shift the rows after it.
        QByteArray rec(r % 7 == 3 ? "*" : " ");  // some rows flagged deleted by another program
        for (const Column& c : cols) {
            const QByteArray& stored = cellAt(c, r).stored;
            EXPECT_LE(stored.size(), c.field.width) << c.field.name.constData();
            // Short cases are filled with blanks only; a case that needs NULs spells them out in
            // its stored bytes.
            rec += stored + QByteArray(c.field.width - stored.size(), ' ');
        }
        records.push_back(rec);
    }
    // The header's version 0x03 and language driver 0x13 are the same ones
    // PlainNumbersAndDatesReadAsTheGeneralReaders passes to makeDbf.
    return makeDbf(0x03, 0x13, fields, records);
}

// The value's type and contents, with a double's bits (so that -0 and a last-bit rounding show).
std::string describe(const QVariant& v) {
    // An invalid QVariant is handled first, since it has no type to switch on.
    if (!v.isValid()) return "Null";
    switch (v.typeId()) {
    case QMetaType::Double: {
        char buf[64];
        // %.17g prints enough digits to tell any two doubles apart, and the hex shows the raw
        // bits. For example, -0.0 prints as "double -0 (8000000000000000)" and 0.0 as "double 0
        // (0000000000000000)".
        std::snprintf(buf, sizeof buf, "double %.17g (%016llx)", v.toDouble(),
                      static_cast<unsigned long long>(std::bit_cast<uint64_t>(v.toDouble())));
        return buf;
    }
    case QMetaType::QDate: return "date " + v.toDate().toString(Qt::ISODate).toStdString() + " jd " +
                                  std::to_string(v.toDate().toJulianDay());
    case QMetaType::Bool: return v.toBool() ? "bool true" : "bool false";
    // Text is shown as UTF-8 hex, so NULs, tabs and U+FFFD (ef bf bd) show up in a failure
    // message.
    case QMetaType::QString: return "text " + v.toString().toUtf8().toHex(' ').toStdString();
    // same() returns false for any type not listed here, so such a value always counts as a
    // mismatch.
    default: return std::string("other ") + v.typeName();
    }
}

// Both values must have the same type, not just print alike: a date and a string of the same
// digits differ. Doubles are compared by their bits, so 0.0 and -0.0 differ, and so do two values
// one last-bit rounding apart.
bool same(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid() || a.typeId() != b.typeId()) return false;
    if (!a.isValid()) return true;
    switch (a.typeId()) {
    case QMetaType::Double: return std::bit_cast<uint64_t>(a.toDouble()) == std::bit_cast<uint64_t>(b.toDouble());
    case QMetaType::QDate: return a.toDate() == b.toDate();
    case QMetaType::Bool: return a.toBool() == b.toBool();
    case QMetaType::QString: return a.toString() == b.toString();
    default: return false;
    }
}

// Compares every field at the recordset's current position with the cases of the given physical
// row. ASSERT_EQ returns from this helper only, so the first mismatch ends the check of that row
// while the caller goes on to the next one.
void expectRow(Recordset& rs, const std::vector<Column>& cols, size_t row, const char* how) {
    for (size_t i = 0; i < cols.size(); ++i) {
        const Cell& c = cellAt(cols[i], row);
        // Fields are taken by index, which follows the order of the columns in the header.
        const QVariant v = rs.Fields(static_cast<int>(i)).Value();
        if (same(v, c.value)) continue;
        ASSERT_EQ(describe(v), describe(c.value))
            << how << ", row " << row << ", field " << cols[i].field.name.constData() << ", stored \""
            << c.stored.toHex(' ').constData() << "\"";
    }
}

TEST(DbfValues, EveryAwkwardValueReadsAsListedInEveryWayOfReading) {
    const std::vector<Column> cols = columns();
    // enough rows for more blocks than are kept at once, so that rows are read again and again
    int recordLength = 1;
    for (const Column& c : cols) recordLength += c.field.width;
    // The rows fill kCacheBlocks + 3 blocks, more than the cache holds, plus five more rows.
    // Walking the table therefore evicts blocks and reads them back.
    const size_t rows = static_cast<size_t>((TableData::kCacheBlocks + 3) * TableData::kBlockBytes / recordLength) + 5;
    // The rows must outnumber the cases, or some cases would never be written.
    ASSERT_GT(rows, caseRows(cols));
    const QByteArray image = tableImage(cols, rows);

    QTemporaryDir dir;
    // The same image is written to a temporary file and stored in a MemoryIo, so both ways of
    // opening read identical bytes.
    QFile f(dir.filePath("VALUES.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(image), image.size());
    f.close();
    vb::MemoryIo memory;
    memory.put("/t/VALUES.dbf", image);

    for (bool disk : {true, false}) {
        SCOPED_TRACE(disk ? "on the disk" : "in memory");
        // The loop opens the table once from disk and once from memory; every check below runs for
        // each.
        auto rs = disk ? openTable(dir.filePath("VALUES.dbf")) : openTable(memory, "/t/VALUES.dbf");
        ASSERT_EQ(rs->RecordCount(), static_cast<int>(rows));
        size_t row = 0;
        // Reads in order until Eof. The row counter must reach rows, so the walk neither skips
        // rows nor stops early.
        for (; !rs->Eof(); rs->MoveNext(), ++row) expectRow(*rs, cols, row, "in order");
        EXPECT_EQ(row, rows);
        // The post-decrement makes the first r equal rows - 1 and the last rows - 3 * caseRows.
        // With 35 cases, that is the last 105 rows, read from the end backwards.
        for (size_t r = rows; r-- > rows - 3 * caseRows(cols);) {
            rs->setAbsolutePosition(static_cast<int>(r));
            expectRow(*rs, cols, r, "backwards");
        }
        // A fixed seed, created again on each pass, gives the disk pass and the memory pass the
        // same 2000 positions, and the same ones from run to run.
        std::mt19937 rng(28);
        for (int k = 0; k < 2000; ++k) {
            const auto r = static_cast<size_t>(rng() % rows);
            rs->setAbsolutePosition(static_cast<int>(r));
            expectRow(*rs, cols, r, "at random");
        }
        // a sorted recordset reads its rows all over the file
        rs->setSort("INT DESC, TEXT");
        auto sorted = rs->OpenRecordset();
        // seen marks each physical row reached. The final count falls short of rows if the sorted
        // recordset leaves any row out.
        std::vector<char> seen(rows, 0);
        for (; !sorted->Eof(); sorted->MoveNext()) {
            const auto r = static_cast<size_t>(sorted->physicalRow());
            seen[r] = 1;
            expectRow(*sorted, cols, r, "sorted");
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(rows));
        sorted->Close();
        rs->Close();
    }
}

// Numbers in the plain form that nearly every writer leaves read exactly as the general parser
// reads them (correctly rounded), at the edges of what a double holds exactly too; dates of every
// month and day number, valid or not, read as QDate takes them.
TEST(DbfValues, PlainNumbersAndDatesReadAsTheGeneralReaders) {
    // Hand-picked edges around 2^53 = 9007199254740992. Past it, not every integer fits a double:
    // 9007199254740993 must round to ...992, as from_chars rounds it.
    std::vector<QByteArray> numbers = {"9007199254740992", "9007199254740993", "-9007199254740993", "9007199254740992.5",
                                       "900719925474099.25", "9007199254.740993", "0.0000000000000000001",
                                       "1234567890123456789", "12345678901234567890", "0.1234567890123456789",
                                       "99999999999999999999", "0", "-0", "0.", ".0", "00000000000000000000001"};
    std::mt19937_64 rng(2853);
    for (int k = 0; k < 20000; ++k) {
        // A random number: a sign one time in four, 0–19 whole digits and 0–22 decimals. With no
        // whole digits, a '.' and at least one decimal digit are written, so the text is never
        // empty, "-" or "-.": for example, ".7" or "-.3".
        QByteArray t = (rng() % 4 == 0) ? "-" : "";
        const int whole = static_cast<int>(rng() % 20), decimals = static_cast<int>(rng() % 23);
        for (int i = 0; i < whole; ++i) t += static_cast<char>('0' + rng() % 10);
        if (decimals > 0 || whole == 0) t += '.';
        for (int i = 0; i < decimals || (whole == 0 && i == 0); ++i) t += static_cast<char>('0' + rng() % 10);
        // Longer texts are dropped because the field is 24 wide.
        if (t.size() <= 24) numbers.push_back(t);
    }
    std::vector<QByteArray> rows;
    // A blank deletion flag, then the number right-aligned in 24 bytes. The header's 6 decimals
    // must not limit the result, since the expected value is from_chars on the full text.
    for (const QByteArray& n : numbers) rows.push_back(" " + pad(n, 24, true));
    auto numberTable = TableData::parse(makeDbf(0x03, 0x13, {{"X", 'N', 24, 6}}, rows), "N.dbf");
    for (size_t i = 0; i < numbers.size(); ++i) {
        double want = 0;
        // from_chars gives the correctly rounded reference. The ASSERT ensures each text is one
        // from_chars itself accepts.
        const auto r = std::from_chars(numbers[i].constData(), numbers[i].constData() + numbers[i].size(), want);
        ASSERT_EQ(r.ec, std::errc()) << numbers[i].constData();
        // Reads through TableData directly, without a recordset: the raw record of row i, decoded
        // as field 0.
        ASSERT_EQ(describe(numberTable->decode(numberTable->record(static_cast<int>(i)), 0)), describe(want))
            << numbers[i].constData();
    }

    std::vector<QDate> dates;
    rows.clear();
    // 18 years × months 0–13 × days 0–32 gives 8316 rows, including month 0 and 13, day 0 and 32,
    // and year 0. QDate's own validity decides which ones must read as Null.
    for (int year : {0, 1, 2, 3, 4, 99, 100, 400, 1582, 1600, 1900, 1999, 2000, 2023, 2024, 2100, 9996, 9999})
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day) {
                dates.push_back(QDate(year, month, day));
                // %04d%02d%02d gives exactly 8 digits for each of these values, matching the D
                // field's width, so every row has the full record length.
                rows.push_back(" " + QString::asprintf("%04d%02d%02d", year, month, day).toLatin1());
            }
    auto dateTable = TableData::parse(makeDbf(0x03, 0x13, {{"D", 'D', 8, 0}}, rows), "D.dbf");
    for (size_t i = 0; i < dates.size(); ++i)
        ASSERT_EQ(describe(dateTable->decode(dateTable->record(static_cast<int>(i)), 0)),
                  describe(dates[i].isValid() ? QVariant(dates[i]) : QVariant()))
            << rows[i].constData();
}

// Text in the other code pages a .cpg can name reads through their own converters, ASCII or not.
TEST(DbfValues, TextOfUtf8AndLatin1TablesReadsAsListed) {
    // The .cpg file beside the table names the code page. The stored bytes are padded with blanks
    // to 12, so each expected text also drops trailing blanks.
    struct Case {
        const char* cpg;
        QByteArray stored;
        QString text;
    } cases[] = {
        {"UTF-8", "plain  ", QStringLiteral("plain")},
        {"UTF-8", QStringLiteral("東京 ").toUtf8(), QStringLiteral("東京")},
        {"UTF-8", "a\xE6\x9D", QStringLiteral("a\uFFFD\uFFFD")},
        {"UTF-8", "\xFF\xFEz", QStringLiteral("\uFFFD\uFFFDz")},
        {"1252", "Z\xFCrich ", QStringLiteral("Zürich")},
        {"1252", "\x80\x81\xFF", QString::fromLatin1("\x80\x81\xFF")},
    };
    for (const Case& c : cases) {
        vb::MemoryIo io;
        // Each case gets its own MemoryIo, so one case's .cpg never affects another case's table.
        io.put("/t/U.dbf", makeDbf(0x03, 0x57, {{"NAME", 'C', 12, 0}}, {QByteArray(" ") + pad(c.stored, 12)}));
        io.put("/t/U.cpg", c.cpg);
        auto rs = openTable(io, "/t/U.dbf");
        EXPECT_EQ(describe(rs->Fields(0).Value()), describe(c.text)) << c.cpg << " " << c.stored.toHex().constData();
    }
}

}  // namespace
