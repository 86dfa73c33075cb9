// Statistics of a field over the listed rows: the listed cells read back as the list shows them, the
// refusal of text fields, and GDAL's aggregates as the reference.
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "attributes/statistics.h"
#include "gdal.h"
#include "platform/vb/text.h"
#include "tables.h"

using namespace attributes;

namespace {

FieldStatistics statsOf(const QList<QVariant>& values, const std::vector<int32_t>* records = nullptr) {
    QTemporaryDir dir;
    QList<QVariantList> rows;
    for (const QVariant& v : values) rows << QVariantList{v};
    auto rs = attrtest::makeTable(dir, "DBTEMP", {{"VAL", dbf::dbDouble, 0}}, rows);
    return fieldStatistics(*rs, 0, records);
}

TEST(Statistics, EveryListedRowCountsEmptyCellsAsZero) {
    FieldStatistics s = statsOf({5.0, QVariant(), 7.0});
    EXPECT_EQ(s.maximum, 7);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.sum, 12);
    EXPECT_EQ(s.mean, 4);

    s = statsOf({-3.0, -1.5, -7.0});
    EXPECT_EQ(s.maximum, -1.5) << "all negative: the largest of them, not 0";
    EXPECT_EQ(s.minimum, -7);

    // Beyond the ±1E+24 that the extremes once started from.
    QTemporaryDir dir;
    auto wide = attrtest::rawNumberTable(dir, "WIDE", 40, {"-2000000000000000000000000000000", "-1000000000000000000000000000000"});
    s = fieldStatistics(*wide, 0);
    EXPECT_EQ(s.maximum, -1e30);
    wide = attrtest::rawNumberTable(dir, "WIDE2", 40, {"30000000000000000000000000"});
    s = fieldStatistics(*wide, 0);
    EXPECT_EQ(s.minimum, 3e25);

    // Only the listed records, in the list's order.
    const std::vector<int32_t> listed = {3, 1};
    s = statsOf({10.0, 20.0, 30.0}, &listed);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.sum, 40);
    EXPECT_EQ(s.maximum, 30);
    EXPECT_EQ(s.minimum, 10);
}

TEST(Statistics, NoListedRowGivesCountZeroAndNoMean) {
    FieldStatistics s = statsOf({});
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.sum, 0);
    EXPECT_FALSE(s.mean);
    EXPECT_FALSE(s.maximum);
    EXPECT_FALSE(s.minimum);
    const std::vector<int32_t> none;
    s = statsOf({1.0, 2.0}, &none);
    EXPECT_EQ(s.count, 0);
    EXPECT_FALSE(s.mean);
}

TEST(Statistics, MoreRowsThanASixteenBitCounterHolds) {
    QList<QVariant> values;
    for (int i = 1; i <= 40000; ++i) values << static_cast<double>(i);
    const FieldStatistics s = statsOf(values);
    EXPECT_EQ(s.count, 40000);
    EXPECT_EQ(s.sum, 40000.0 * 40001.0 / 2);
    EXPECT_EQ(s.maximum, 40000);
}

TEST(Statistics, CellsReadBackAsTheListShowsThem) {
    // Numbers as their 15-digit text, read by Val.
    for (double x : {0.1 + 0.2, 1e24, 1e15, 1e-5, 123456789.123456789, -0.0, 2.0 / 3.0, -1.0 / 7.0,
                     4.9e-324, 9.999999999999999e14})
        EXPECT_EQ(listedValue(x), vb::Val(vb::numToText(x))) << x;
    EXPECT_EQ(listedValue(0.1 + 0.2), 0.3);
    EXPECT_EQ(listedValue(QDate(2001, 1, 2)), 2001) << "2001/01/02 reads as 2001";
    EXPECT_EQ(listedValue(true), 0);
    EXPECT_EQ(listedValue(false), 0);
    EXPECT_EQ(listedValue(QVariant()), 0);
    EXPECT_EQ(listedValue(QStringLiteral("12abc")), 12);
    EXPECT_EQ(listedValue(QStringLiteral("abc")), 0);

    // A date field and a logical field, as the statistics read them.
    QTemporaryDir dir;
    auto rs = attrtest::makeTable(dir, "DBTEMP", {{"DAY", dbf::dbDate, 0}, {"FLAG", dbf::dbBoolean, 0}},
                                  {{QDate(2001, 1, 2), true}, {QDate(1999, 12, 31), false}});
    FieldStatistics s = fieldStatistics(*rs, 0);
    EXPECT_EQ(s.sum, 2001 + 1999);
    s = fieldStatistics(*rs, 1);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.sum, 0);
}

// A result box holds so many characters: a number too long for it is rounded to the digits that fit,
// in its own form and with its exponent, never cut off; one that fits is left as it is.
TEST(Statistics, NumbersFittedIntoABoxReadAsTheirValues) {
    struct Case {
        double value;
        int room;
        const char* shown;
    };
    const Case cases[] = {
        {8.437061156E-05, 14, "8.43706116E-05"},
        {8.437061156E-05, 15, "8.437061156E-05"},
        {8.437061156E-05, 5, "8E-05"},
        {-8.437061156E-05, 14, "-8.4370612E-05"},
        {12045.6283760011, 14, "12045.628376"},    // 13 digits, their trailing zeros dropped
        {-1234.56789012345, 14, "-1234.56789012"},
        {0.000123456789012, 12, "0.0001234568"},
        {123456789012345.0, 10, "1.2346E+14"},     // a plain integer too long: the exponent form
        {-987654321098765.0, 12, "-9.87654E+14"},
        {1.23456789012346E+17, 14, "1.23456789E+17"},
        {-1.23456789012346E+17, 14, "-1.2345679E+17"},
        {9.99999999999999E+24, 10, "1E+25"},        // rounding carries into the exponent
        {1E+24, 14, "1E+24"},
        {42, 14, "42"},
        {-3.5, 4, "-3.5"},
        {0, 1, "0"},
        {-1.6E-100, 3, "-2E-100"},                  // nothing fits: the shortest text
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedNumber(c.value, c.room).toStdString(), c.shown) << c.value << " in " << c.room;
}

TEST(Statistics, TextFieldsAndMissingFieldsAreRefused) {
    QTemporaryDir dir;
    auto rs = attrtest::makeTable(dir, "DBTEMP", {{"NAME", dbf::dbText, 10}, {"NOTE", dbf::dbMemo, 0}, {"VAL", dbf::dbDouble, 0}},
                                  {{"12", QVariant(), 1.0}});
    for (int field : {0, 1, -1, 3}) {
        try {
            fieldStatistics(*rs, field);
            ADD_FAILURE() << "field " << field << " was not refused";
        } catch (const Refused& e) {
            EXPECT_EQ(e.reason(), Refused::Reason::NotNumeric);
            EXPECT_EQ(e.message(), QStringLiteral("選択されたフィールドは数字タイプ項目ではありません"));
        }
    }
    EXPECT_EQ(fieldStatistics(*rs, 2).sum, 1);
}

TEST(Statistics, EachWindowsOwnTable) {
    // Two attribute windows, each with its own copy: the statistics read the table they are given.
    QTemporaryDir a, b;
    auto ra = attrtest::makeTable(a, "DBTEMP", {{"VAL", dbf::dbDouble, 0}}, {{1.0}, {2.0}});
    auto rb = attrtest::makeTable(b, "DBTEMP", {{"VAL", dbf::dbDouble, 0}}, {{10.0}});
    EXPECT_EQ(fieldStatistics(*ra, 0).sum, 3);
    EXPECT_EQ(fieldStatistics(*rb, 0).sum, 10);
    EXPECT_EQ(fieldStatistics(*ra, 0).count, 2);
}

// GDAL's aggregates, parsed from ogrinfo's feature report ("  MIN_VAL (Real) = 1.5").
std::map<QString, double> ogrAggregates(const QString& path, const QString& sql, const QStringList& extra = {}) {
    std::map<QString, double> out;
    const QString text = QString::fromUtf8(ogr::run("ogrinfo", QStringList{"-ro", "-q"} + extra + QStringList{"-sql", sql, path}));
    for (const QString& line : text.split(u'\n')) {
        const qsizetype eq = line.indexOf(QStringLiteral(" = "));
        const qsizetype paren = line.indexOf(QStringLiteral(" ("));
        if (eq < 0 || paren < 0 || paren > eq) continue;
        out[line.left(paren).trimmed().toUpper()] = line.mid(eq + 3).trimmed().toDouble();
    }
    return out;
}

void expectSame(const FieldStatistics& s, const std::map<QString, double>& g, const QString& f, const char* what) {
    ASSERT_EQ(g.size(), 5u) << what;
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); };
    EXPECT_EQ(*s.minimum, g.at("MIN_" + f)) << what;
    EXPECT_EQ(*s.maximum, g.at("MAX_" + f)) << what;
    EXPECT_EQ(s.count, static_cast<int64_t>(g.at("COUNT_" + f))) << what;
    EXPECT_PRED2(near, s.sum, g.at("SUM_" + f)) << what;
    EXPECT_PRED2(near, *s.mean, g.at("AVG_" + f)) << what;
}

TEST(StatisticsGdal, SameAsGdalsAggregatesForAllRowsAndASelection) {
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    QList<QStringList> rows;
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double val = static_cast<double>(static_cast<int>(seed % 2000001) - 1000000) / 1000.0;
        rows << QStringList{QStringLiteral("地点%1").arg(i), vb::numToText(val), QString::number(seed % 97),
                            i % 4 == 0 ? QString() : QString::number(i * 3)};
    }
    const QString path = attrtest::ogrTable(dir, "stats", {"名称", "VAL", "CNT", "GAP"},
                                            {"String(20)", "Real(12.3)", "Integer(5)", "Integer(6)"}, rows);
    auto rs = dbf::openTable(path);
    const QString all = "SELECT MIN(%1) AS MIN_%1, MAX(%1) AS MAX_%1, COUNT(%1) AS COUNT_%1, AVG(%1) AS AVG_%1, "
                        "SUM(%1) AS SUM_%1 FROM stats";
    for (const QString f : {"VAL", "CNT"}) {
        const int field = rs->Fields().indexOf(f);
        expectSame(fieldStatistics(*rs, field), ogrAggregates(path, all.arg(f)), f, "every row");

        // A selection: the FID set of the listed records (FID = record number - 1).
        std::vector<int32_t> listed;
        QStringList fids;
        for (int32_t r = 2; r <= 300; r += 7) {
            listed.push_back(r);
            fids << QString::number(r - 1);
        }
        expectSame(fieldStatistics(*rs, field, &listed),
                   ogrAggregates(path, all.arg(f) + " WHERE FID IN (" + fids.join(u',') + ")"), f, "selection");
    }

    // A field with empty cells: they count as 0, as GDAL counts them with COALESCE.
    const QString gap = "SELECT MIN(COALESCE(GAP, 0)) AS MIN_GAP, MAX(COALESCE(GAP, 0)) AS MAX_GAP, COUNT(*) AS COUNT_GAP, "
                        "AVG(COALESCE(GAP, 0)) AS AVG_GAP, SUM(COALESCE(GAP, 0)) AS SUM_GAP FROM stats";
    expectSame(fieldStatistics(*rs, rs->Fields().indexOf("GAP")), ogrAggregates(path, gap, {"-dialect", "SQLite"}), "GAP",
               "empty cells");
}

}  // namespace
