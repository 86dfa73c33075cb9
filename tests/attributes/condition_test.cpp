// The condition language on rows given as values: the scan and its check, the refusals, the terms'
// comparisons by field type, and the left-to-right connectors.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

#include "attributes/condition.h"
#include "platform/dbf/dao.h"

using namespace attributes;

namespace {

using Reason = Refused::Reason;

// A table of every field type the engine reports, with two Japanese names.
const std::vector<TableField> kFields = {
    {"NAME", dbf::dbText},  {"KIND", dbf::dbDouble}, {"AREA", dbf::dbDouble}, {"D", dbf::dbDate},
    {"L", dbf::dbBoolean},  {"CODE", dbf::dbText},   {"MEMO", dbf::dbMemo},   {QStringLiteral("名称"), dbf::dbText},
    {QStringLiteral("種別"), dbf::dbDouble},
};
enum { NAME, KIND, AREA, D, L, CODE, MEMO, MEISHO, SHUBETSU, FIELDS };

struct Row {
    QVariantList values = QVariantList(FIELDS);
    Row& set(int field, const QVariant& v) {
        values[field] = v;
        return *this;
    }
};

bool matches(const QString& condition, const Row& row) {
    return SearchCondition::parse(condition, kFields).evaluate(row.values);
}

std::optional<Reason> refusal(const QString& condition) {
    try {
        SearchCondition::parse(condition, kFields);
    } catch (const Refused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("条件式に矛盾があります")) << condition.toStdString();
        return e.reason();
    }
    return std::nullopt;
}

TEST(ConditionScan, DataChkCountsOperatorsAndConnectorsAsTheyStandInTheText) {
    const struct {
        const char16_t* text;
        int16_t check;
        int operators;
        int connectors;
    } cases[] = {
        {u"KIND <= 3", 0, 1, 0},               // the "≦" button's form: one operator
        {u"KIND<=3", 0, 1, 0},                 // typed without blanks
        {u"KIND<3", 1, 0, 0},                  // one sign needs its blank
        {u"KIND =3", 0, 1, 0},
        {u"KIND= 3", 1, 0, 0},
        {u"KIND >= 3 AND NAME = A", 0, 2, 1},
        {u"A = 1 AND B = 2 AND", 1, 2, 2},
        {u"A = 1 B = 2", 0, 2, 0},             // several terms and no connector pass the check
        {u"NAME = NEW ORLEANS", 1, 1, 1},      // " OR" inside the value
        {u"NAME = UNLIKELY", 0, 2, 0},         // "LIKE" inside the value
        {u"A <>= 3", 0, 2, 0},                 // " <>" and then ">=" one place on
        {u"A and B = 1", 0, 1, 0},             // words are upper case only
        {u"NAME LIKE A*", 0, 1, 0},
        {u"KIND = 1 OR", 1, 1, 1},             // " OR" at the end of the text
        {u"", 1, 0, 0},
        {u"=", 1, 0, 0},
        {u"A =", 0, 1, 0},                     // the last character is never examined, " =" starts before it
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        int ops = 0, conns = 0;
        for (const ScanToken& t : scanCondition(text)) (t.kind == ScanToken::Kind::Operator ? ops : conns)++;
        EXPECT_EQ(Data_chk(text), c.check) << text.toStdString();
        EXPECT_EQ(ops, c.operators) << text.toStdString();
        EXPECT_EQ(conns, c.connectors) << text.toStdString();
    }
}

TEST(ConditionParse, CutsTermsAndConnectorsAsTheScanFindsThem) {
    SearchCondition c = SearchCondition::parse(QStringLiteral("  KIND >= 3 AND 名称 LIKE 東京* OR  CODE<>0012  "), kFields);
    ASSERT_EQ(c.terms().size(), 3u);
    EXPECT_EQ(c.terms()[0].TermField, KIND);
    EXPECT_EQ(c.terms()[0].op, CompareOp::GreaterEqual);
    EXPECT_EQ(c.terms()[0].TermValue, "3");
    EXPECT_EQ(c.terms()[0].number, 3);
    EXPECT_EQ(c.terms()[1].TermField, MEISHO);
    EXPECT_EQ(c.terms()[1].op, CompareOp::Like);
    EXPECT_EQ(c.terms()[1].TermValue, QStringLiteral("東京*"));
    EXPECT_EQ(c.terms()[2].TermField, CODE);
    EXPECT_EQ(c.terms()[2].op, CompareOp::NotEqual);
    EXPECT_EQ(c.terms()[2].TermValue, "0012");
    EXPECT_TRUE(c.terms()[2].text);
    EXPECT_EQ(c.connectors(), (std::vector{SearchCondition::Connector::And, SearchCondition::Connector::Or}));

    // " AND" ends where its word ends, " OR" takes one more character (the blank after it).
    c = SearchCondition::parse(QStringLiteral("KIND = 1 ANDAREA = 2 OR NAME = x"), kFields);
    ASSERT_EQ(c.terms().size(), 3u);
    EXPECT_EQ(c.terms()[1].TermField, AREA);
    EXPECT_EQ(c.terms()[2].TermField, NAME);
    // The buttons' forms, field by field as the dialog appends them.
    c = SearchCondition::parse(QStringLiteral("KIND < 5 OR KIND = 7 AND AREA > 1 AND NAME <> a OR CODE >= b"), kFields);
    EXPECT_EQ(c.terms().size(), 5u);
}

TEST(ConditionParse, RefusesWhatCannotBeEvaluatedAsWritten) {
    QString many = QStringLiteral("KIND = 0");
    for (int i = 1; i < MaxTerms; ++i) many += QStringLiteral(" OR KIND = %1").arg(i);
    EXPECT_EQ(refusal(many), std::nullopt) << "21 terms and 20 connectors";
    const struct {
        QString text;
        Reason reason;
    } cases[] = {
        {"KIND<3", Reason::NoOperator},
        {"", Reason::NoOperator},
        {"A = 1 AND B = 2 AND", Reason::Unbalanced},
        {"NAME = NEW ORLEANS", Reason::Unbalanced},
        {"name = Tokyo", Reason::UnknownField},             // names are written exactly
        {"NAMES = Tokyo", Reason::UnknownField},
        {"KIND = 1 OR kind = 2", Reason::UnknownField},
        {"KIND = = 3", Reason::MissingValue},
        {"KIND = 1 KIND = 2", Reason::MissingValue},        // two terms without a connector
        {"NAME = UNLIKELY", Reason::MissingValue},          // "LIKE" inside a value
        {"KIND =", Reason::MissingValue},
        {"KIND =    ", Reason::MissingValue},
        {"KIND = AND NAME = x", Reason::MissingValue},
        {"NAME LIKE", Reason::MissingValue},
        {"KIND <>= 3", Reason::Malformed},                  // a run of signs
        {"X OR KIND = 1 NAME = a", Reason::Malformed},      // a connector before the first term
        {"KIND = 1 OR AND NAME = a AREA = 2", Reason::Malformed},
        {many + " OR KIND = 21", Reason::TooManyTerms},
        {"KIND = 1 ORB NAME = 2", Reason::UnknownConnector},  // " OR" run into the next word
        {"NAME LIKE [z-a]", Reason::BadPattern},
        {"NAME LIKE [abc", Reason::BadPattern},
        {"KIND = 1e999", Reason::BadNumber},
        {"KIND = &HFFFFFFFFF", Reason::BadNumber},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.reason) << c.text.toStdString();
}

TEST(ConditionParse, AnUnknownFieldIsRefusedAlsoAfterAnEarlierParse) {
    // The same dialog parses one condition after another: nothing of an earlier parse carries over.
    Row r;
    r.set(NAME, "Tokyo");
    EXPECT_TRUE(matches("NAME = Tokyo", r));
    EXPECT_EQ(refusal("NAM = Tokyo"), Reason::UnknownField);
    try {
        SearchCondition::parse("NAM = Tokyo", kFields);
    } catch (const Refused& e) {
        EXPECT_EQ(e.detail(), "NAM");
    }
}

TEST(ConditionEvaluate, ComparesByTheFieldsType) {
    const struct {
        QString condition;
        int field;
        QVariant value;
        bool match;
    } cases[] = {
        // text: the field's value trimmed of blanks, character codes, case counts
        {"NAME = Tokyo", NAME, "  Tokyo", true},
        {"NAME = Tokyo", NAME, "tokyo", false},
        {"NAME = Tokyo", NAME, QStringLiteral("　Tokyo"), false},                     // U+3000 is no blank
        {QStringLiteral("NAME = 　Tokyo"), NAME, QStringLiteral("　Tokyo"), true},
        {"CODE > 5", CODE, "0012", false},                                           // as texts
        {"CODE < 5", CODE, "0012", true},
        {QStringLiteral("名称 < 阿"), MEISHO, QStringLiteral("哀"), true},           // U+54C0 < U+963F
        {QStringLiteral("名称 > 阿"), MEISHO, QStringLiteral("哀"), false},          // CP932 order would say the reverse
        {"MEMO = long text", MEMO, "long text", true},
        {"NAME <> x", NAME, "y", true},
        {"NAME <= b", NAME, "b", true},
        {"NAME >= b", NAME, "a", false},
        // numbers: the value read as Val reads it
        {"KIND > 5", KIND, 12.0, true},
        {"KIND <= 3", KIND, 3.0, true},
        {"KIND<=3", KIND, 3.5, false},
        {"AREA = 1,000", AREA, 1.0, true},
        {"AREA = 1 000", AREA, 1000.0, true},                                         // blanks inside are skipped
        {"AREA = .5", AREA, 0.5, true},
        {"AREA = -2.5e1", AREA, -25.0, true},
        {"KIND = abc", KIND, 0.0, true},                                              // no number reads as 0
        {QStringLiteral("種別 = 3"), SHUBETSU, 3.0, true},
        {"D = 36892", D, QDate(2001, 1, 1), true},                                    // the day number
        {"D > 36892", D, QDate(2001, 1, 2), true},
        {"L = -1", L, true, true},
        {"L = 0", L, false, true},
        {"L = 1", L, true, false},
        // Like: text fields as they stand, numbers in their Str form
        {"NAME LIKE A*", NAME, "ABC", true},
        {"NAME LIKE A*", NAME, "abc", false},
        {"NAME LIKE *A", NAME, "xA", true},
        {"NAME LIKE A*", NAME, " ABC", false},                                         // untrimmed
        {QStringLiteral("名称 LIKE 東京*"), MEISHO, QStringLiteral("東京都"), true},
        {"KIND LIKE 12*", KIND, 123.0, false},                                        // " 123"
        {"KIND LIKE ?12*", KIND, 123.0, true},
        {"KIND LIKE -12*", KIND, -123.0, true},
        {"L LIKE -1", L, true, true},
        {"D LIKE ?36892", D, QDate(2001, 1, 1), true},
        // a missing value satisfies nothing
        {"NAME <> x", NAME, QVariant(), false},
        {"KIND <> 3", KIND, QVariant(), false},
        {"KIND = 0", KIND, QVariant(), false},
        {"NAME LIKE *", NAME, QVariant(), false},
        {"KIND LIKE *", KIND, QVariant(), false},
    };
    for (const auto& c : cases) {
        Row r;
        r.set(c.field, c.value);
        EXPECT_EQ(matches(c.condition, r), c.match) << c.condition.toStdString();
    }
}

// A condition over the fields T0..T3, each a 0/1 number, joined by the given connectors.
struct Chain {
    std::vector<TableField> fields{{"T0", dbf::dbDouble}, {"T1", dbf::dbDouble}, {"T2", dbf::dbDouble}, {"T3", dbf::dbDouble}};
    QString text(const std::vector<bool>& ands) const {
        QString s = "T0 = 1";
        for (size_t k = 0; k < ands.size(); ++k) s += QStringLiteral(" %1 T%2 = 1").arg(ands[k] ? "AND" : "OR").arg(k + 1);
        return s;
    }
};

TEST(ConditionEvaluate, ConnectorsWorkFromLeftToRightAndAFailedAndEndsIt) {
    // Against the closed form: the OR of the terms before the first AND, and every term right of an AND.
    Chain chain;
    for (int terms = 1; terms <= 4; ++terms)
        for (int connMask = 0; connMask < (1 << (terms - 1)); ++connMask) {
            std::vector<bool> ands;
            for (int k = 0; k < terms - 1; ++k) ands.push_back((connMask >> k) & 1);
            const SearchCondition c = SearchCondition::parse(chain.text(ands), chain.fields);
            for (int truth = 0; truth < (1 << terms); ++truth) {
                auto t = [&](int k) { return ((truth >> k) & 1) != 0; };
                bool head = false, tail = true, seenAnd = false;
                for (int k = 0; k < terms; ++k) {
                    if (k > 0 && ands[static_cast<size_t>(k - 1)]) seenAnd = true;
                    if (!seenAnd) head = head || t(k);
                    else if (ands[static_cast<size_t>(k - 1)]) tail = tail && t(k);
                }
                QVariantList row;
                for (int k = 0; k < 4; ++k) row << (k < terms && t(k) ? 1.0 : 0.0);
                EXPECT_EQ(c.evaluate(row), head && tail) << chain.text(ands).toStdString() << " truth " << truth;
            }
        }

    // The cases as the language's users meet them.
    const QVariantList a1b1c0 = {1.0, 1.0, 0.0, 0.0};
    EXPECT_FALSE(SearchCondition::parse("T0 = 1 OR T1 = 1 AND T2 = 1", chain.fields).evaluate(a1b1c0));
    const QVariantList a0b0c1 = {0.0, 0.0, 1.0, 0.0};
    EXPECT_FALSE(SearchCondition::parse("T0 = 1 AND T1 = 1 OR T2 = 1", chain.fields).evaluate(a0b0c1))
        << "A AND B OR C needs A and B, whatever C";
    // Unlike grouping from the left, ((A OR B) AND C) OR D: a failed AND is not taken back by a later OR.
    const QVariantList a1b0c0d1 = {1.0, 0.0, 0.0, 1.0};
    EXPECT_FALSE(SearchCondition::parse("T0 = 1 OR T1 = 1 AND T2 = 1 OR T3 = 1", chain.fields).evaluate(a1b0c0d1));
}

}  // namespace
