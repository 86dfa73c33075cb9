// The condition language against an independent evaluator: GDAL's SQLite dialect over the same
// CP932 table (made by ogr2ogr), each condition written as SQL with its grouping made explicit and
// Like as GLOB (both case-sensitive, "#" as [0-9], "[!" as "[^", numbers in their Str form).
#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include "attributes/condition.h"
#include "gdal.h"
#include "platform/dbf/dao.h"

using namespace attributes;

namespace {

// The Str form of KIND: a blank in front of zero and positive numbers.
const QString kStrKind = QStringLiteral("(CASE WHEN KIND >= 0 THEN ' ' ELSE '' END || KIND)");

// Pairs a condition in the language with SQL that must select the same rows of the shared table.
struct Case {
    QString condition;
    QString sql;
};

// The index of each case is its column number in the query (c0, c1, …) and its position in every
// reference line, so both sides read a case at the same index.
QList<Case> cases() {
    // Spliced in before GLOB so that Like on KIND sees the number with its leading blank: KIND 12
    // becomes " 12", so "12*" misses it and "?12*" matches.
    const QString s = kStrKind;
    // In the connector cases the SQL keeps only the terms up to the first OR that follows an AND:
    // "KIND > 0 AND AREA > 1 OR 名称 = abc" becomes just the first two terms.
    return {
        // texts: character codes, case counts
        {"名称 = 東京都", "\"名称\" = '東京都'"},
        {"名称 <> 東京都", "\"名称\" <> '東京都'"},
        {"名称 < 阿", "\"名称\" < '阿'"},
        {"名称 >= 京", "\"名称\" >= '京'"},
        {"名称 > ABC", "\"名称\" > 'ABC'"},
        {"名称 <= abc", "\"名称\" <= 'abc'"},
        {"名称 = 　東京", "\"名称\" = '　東京'"},
        {"CODE > 5", "CODE > '5'"},
        {"CODE<=12", "CODE <= '12'"},
        // numbers
        {"KIND = 3", "KIND = 3"},
        {"KIND <> 3", "KIND <> 3"},
        {"KIND < 3", "KIND < 3"},
        {"KIND > 5", "KIND > 5"},
        {"KIND <= 0", "KIND <= 0"},
        {"KIND >= 12", "KIND >= 12"},
        {"KIND<=3", "KIND <= 3"},
        {"KIND =3", "KIND = 3"},
        {"AREA = 1,000", "AREA = 1"},
        {"AREA > -2.5", "AREA > -2.5"},
        {"AREA < .5", "AREA < 0.5"},
        {"KIND = abc", "KIND = 0"},
        {"AREA >= 1 000", "AREA >= 1000"},
        {"KIND > -1e1", "KIND > -10"},
        // Like on texts
        {"名称 LIKE 東京*", "\"名称\" GLOB '東京*'"},
        {"名称 LIKE A*", "\"名称\" GLOB 'A*'"},
        {"名称 LIKE ?bc", "\"名称\" GLOB '?bc'"},
        {"名称 LIKE a#b", "\"名称\" GLOB 'a[0-9]b'"},
        {"名称 LIKE [A-C]*", "\"名称\" GLOB '[A-C]*'"},
        {"名称 LIKE [!A-Z]*", "\"名称\" GLOB '[^A-Z]*'"},
        {"名称 LIKE x]y", "\"名称\" GLOB 'x]y'"},
        {"名称 LIKE [ｱ-ｳ]*", "\"名称\" GLOB '[ｱ-ｳ]*'"},
        {"名称 LIKE *京*", "\"名称\" GLOB '*京*'"},
        {"名称 LIKE ???", "\"名称\" GLOB '?\?\?'"},
        {"名称 LIKE *[%_]*", "\"名称\" GLOB '*[%_]*'"},
        {"名称 LIKE [!東]*", "\"名称\" GLOB '[^東]*'"},
        {"CODE LIKE #", "CODE GLOB '[0-9]'"},
        // Like on numbers, in their Str form
        {"KIND LIKE 12*", s + " GLOB '12*'"},
        {"KIND LIKE ?12*", s + " GLOB '?12*'"},
        {"KIND LIKE -##", s + " GLOB '-[0-9][0-9]'"},
        {"KIND LIKE *0*", s + " GLOB '*0*'"},
        // connectors from left to right; a failed AND ends the evaluation
        {"KIND > 0 AND 名称 LIKE 東京*", "(KIND > 0) AND (\"名称\" GLOB '東京*')"},
        {"KIND = 3 OR KIND = 12", "(KIND = 3) OR (KIND = 12)"},
        {"KIND = 3 OR KIND = 12 AND AREA > 1", "((KIND = 3) OR (KIND = 12)) AND (AREA > 1)"},
        {"KIND > 0 AND AREA > 1 OR 名称 = abc", "(KIND > 0) AND (AREA > 1)"},
        {"KIND = 3 OR 名称 = abc AND AREA > 0 OR CODE = 5", "((KIND = 3) OR (\"名称\" = 'abc')) AND (AREA > 0)"},
        {"名称 = abc OR 名称 = ABC OR 名称 = Abc", "(\"名称\" = 'abc') OR (\"名称\" = 'ABC') OR (\"名称\" = 'Abc')"},
        {"KIND >= 0 AND KIND <= 100 AND CODE <> 5", "(KIND >= 0) AND (KIND <= 100) AND (CODE <> '5')"},
        {"AREA < 0 OR KIND < 0 OR 名称 LIKE *京* AND CODE >= 1 AND KIND <> 45 OR AREA = 7",
         "((AREA < 0) OR (KIND < 0) OR (\"名称\" GLOB '*京*')) AND (CODE >= '1') AND (KIND <> 45)"},
        {"名称 LIKE [!東]* AND KIND > 0 OR KIND < -100", "(\"名称\" GLOB '[^東]*') AND (KIND > 0)"},
        {"KIND < 0 OR AREA > 100 AND KIND > 0", "((KIND < 0) OR (AREA > 100)) AND (KIND > 0)"},
    };
}

TEST(ConditionGdal, SameHitsAsGdalsSqliteDialect) {
    // Both the table and the reference answers come from the GDAL tools, so without them the test
    // cannot run.
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    // Each row gives 名称, KIND, AREA and CODE as text. Names differ in case, width, kana and kanji
    // order, and codes have leading zeros, so text and number comparisons give different answers.
    const QList<QStringList> rows = {
        {"東京都", "3", "1.5", "0012"},   {"東京", "12", "1000", "5"},      {"京都府", "123", "-2.25", "12"},
        {"大阪府", "-5", "0.001", "A1"},  {"阿", "0", "1", ""},             {"哀", "1000", "2.5", "0012"},
        {"ｱｲｳ", "-123", "1", "B"},        {"abc", "7", "0.5", "5"},         {"ABC", "12", "3.25", "99"},
        {"Abc", "", "", ""},              {"", "", "", ""},                 {"a1b", "1", "1000.5", "6"},
        {"x]y", "45", "-1", "0"},         {"東京タワー", "333", "12.345", "12"}, {"NEW", "2", "7", "7"},
        {"100%", "100", "100", "100"},    {"under_score", "9", "9.999", "9"}, {"東", "21", "0", "3"},
        {"B2B", "5", "5.5", "5"},         {"　東京", "3", "3", "3"},        {"京", "1", "1.25", "1"},
        {"aBc", "-1", "-0.5", "-1"},      {"ｱｲ", "-12", "150", "12"},       {"a2b", "1234", "-300", "2"},
    };
    const QString path = attrtest::ogrTable(dir, "conds", {"名称", "KIND", "AREA", "CODE"},
                                            {"String(20)", "Integer(6)", "Real(12.3)", "String(4)"}, rows);

    // GDAL: one query, one column per condition.
    const QList<Case> all = cases();
    // A single query evaluates every condition, one column each, after the row's fid in column 0.
    QString sql = "SELECT ROWID AS fid";
    // The parentheses keep each case's own AND and OR inside its column.
    for (int i = 0; i < all.size(); ++i) sql += QStringLiteral(", (%1) AS c%2").arg(all[i].sql).arg(i);
    sql += " FROM conds ORDER BY ROWID";
    const QList<QStringList> ref = attrtest::sqlite(path, sql);
    ASSERT_EQ(ref.size(), rows.size() + 1) << "header and one line per row";

    // Ours, on the same file.
    auto rs = dbf::openTable(path);
    ASSERT_EQ(rs->RecordCount(), rows.size());
    // Our parser gets the field list read from the same file that GDAL queried.
    const std::vector<TableField> fields = tableFields(*rs);
    // Counts the conditions whose GDAL hits are neither empty nor every row.
    int nonTrivial = 0;
    for (int i = 0; i < all.size(); ++i) {
        const SearchCondition c = SearchCondition::parse(all[i].condition, fields);
        QList<int> ours, gdal;
        int fid = 0;
        // fid advances together with MoveNext, so it is the record's position counted from 0.
        // GDAL's ROWID has to number the rows the same way for the two lists to be equal.
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++fid)
            if (c.evaluate(*rs)) ours << fid;
        // Starts at 1 to skip the header. value(i + 1) gives an empty string for a missing column,
        // which counts as no hit.
        for (int r = 1; r < ref.size(); ++r)
            if (ref[r].value(i + 1) == "1") gdal << ref[r][0].toInt();
        EXPECT_EQ(ours, gdal) << all[i].condition.toStdString() << "  <->  " << all[i].sql.toStdString();
        nonTrivial += !gdal.isEmpty() && gdal.size() < rows.size();
    }
    // Up to three conditions may select no rows or every row. The rest must separate rows, or
    // agreement with GDAL would prove little.
    EXPECT_GE(nonTrivial, all.size() - 3) << "nearly every condition tells rows apart";
}

// Each malformed text is refused with the one message, including when the field list is read from
// a real table.
TEST(ConditionGdal, MalformedConditionsOnTheTableGiveTheMessage) {
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    const QString path = attrtest::ogrTable(dir, "few", {"名称", "KIND"}, {"String(20)", "Integer(6)"}, {{"東京", "1"}});
    auto rs = dbf::openTable(path);
    // In order: a field the table lacks, a name in the wrong case, a sign without its blank, a
    // trailing AND, two terms without a connector, an unclosed bracket, and " OR" inside a value.
    for (const QString& bad : {QStringLiteral("名前 = 東京"), QStringLiteral("kind = 1"), QStringLiteral("KIND<1"),
                               QStringLiteral("KIND = 1 AND"), QStringLiteral("名称 = 東京 KIND = 1"),
                               QStringLiteral("名称 LIKE [東"), QStringLiteral("名称 = NEW ORLEANS")}) {
        try {
            SearchCondition::parse(bad, tableFields(*rs));
            // Reached only when parse returns instead of throwing.
            ADD_FAILURE() << bad.toStdString() << " was not refused";
        } catch (const Refused& e) {
            EXPECT_EQ(e.message(), QStringLiteral("条件式に矛盾があります")) << bad.toStdString();
        }
    }
}

}  // namespace
