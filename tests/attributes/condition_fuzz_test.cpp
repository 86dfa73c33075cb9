// A fixed corpus of random conditions, generated from a seed: the scan, the check and the parser
// never fail in any other way than refusing, and what they accept keeps the language's shape. Built
// with the sanitizers, a read past a text or an overflow ends the test.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "attributes/condition.h"
#include "platform/dbf/dao.h"

using namespace attributes;

namespace {

// The corpus: fragments of the language and of what users type, joined at random and then mutated.
// Names, then operators, connectors, blanks and values (kOperators etc. give where each kind starts).
const char16_t* const kFragments[] = {
    u"NAME", u"KIND", u"名称", u"D", u"L", u"name", u"NAM", u"KIND2", u"",
    u" <", u" =", u" >", u" <=", u" <>", u" >=", u"<=", u"<>", u">=", u"<", u"=", u">", u" LIKE ", u"LIKE",
    u" AND ", u" OR ", u" AND", u" OR", u"AND", u" ORANGE", u" ANDY", u" and ", u" or ",
    u" ", u"  ", u"　", u"\t",
    u"1", u"-1", u"1,000", u".5", u"1e3", u"1e999", u"-1e999", u"&H", u"&HFFFF", u"&HFFFFFFFFF", u"&O777", u"abc",
    u"東京*", u"*", u"?", u"#", u"[", u"]", u"[!", u"[]", u"[!]", u"[a-z]", u"[z-a]", u"[a-", u"-", u"!",
    u"NEW ORLEANS", u"UNLIKELY", u"<>=", u"=<", u"=>", u"\"", u"'", u"%", u"\\",
};
constexpr int kOperators = 9, kConnectors = 23, kBlanks = 32;

class Lcg {
public:
    explicit Lcg(uint64_t seed) : state_(seed) {}
    uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state_;
};

QString fragment(Lcg& rng, int first, int count) { return QString::fromUtf16(kFragments[first + rng.below(count)]); }

QString randomCondition(Lcg& rng) {
    QString s;
    if (rng.below(2) == 0) {
        // terms and connectors in their places, each from its own kind of fragments
        const int terms = 1 + (rng.below(4) == 0 ? rng.below(23) : rng.below(3));
        for (int t = 0; t < terms; ++t) {
            if (t > 0) s += fragment(rng, kConnectors, kBlanks - kConnectors);
            s += fragment(rng, 0, kOperators) + fragment(rng, kOperators, kConnectors - kOperators) + fragment(rng, kBlanks, std::size(kFragments) - kBlanks);
        }
    } else {
        const int count = rng.below(24);
        for (int i = 0; i < count; ++i) s += fragment(rng, 0, std::size(kFragments));
    }
    // mutations: drop, repeat or replace characters, now and then a stray code unit (lone surrogates too)
    const int mutations = std::max(0, rng.below(6) - 2);
    for (int m = 0; m < mutations && !s.isEmpty(); ++m) {
        const qsizetype at = rng.below(static_cast<int>(s.size()));
        switch (rng.below(4)) {
        case 0: s.remove(at, 1 + rng.below(3)); break;
        case 1: s.insert(at, s.mid(at, 1 + rng.below(5))); break;
        case 2: s[at] = QChar(static_cast<char16_t>(rng.below(0x10000))); break;
        default: s.insert(at, QChar(static_cast<char16_t>(0xD800 + rng.below(0x800)))); break;
        }
    }
    return s;
}

TEST(ConditionCorpus, RandomConditionsAreEvaluatedOrRefusedNeverWorse) {
    const std::vector<TableField> fields = {{"NAME", dbf::dbText},
                                            {"KIND", dbf::dbDouble},
                                            {QStringLiteral("名称"), dbf::dbMemo},
                                            {"D", dbf::dbDate},
                                            {"L", dbf::dbBoolean}};
    const QVariantList rows[] = {
        {QStringLiteral("東京都"), 12.0, QStringLiteral("abc"), QDate(2001, 1, 2), true},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QString(), -1e300, QStringLiteral("[z-a]"), QDate(1, 1, 1), false},
        {QStringLiteral(" ORANGE "), 0.0, QString(QChar(0xD800)), QDate(9999, 12, 31), true},
    };
    Lcg rng(20240611);
    int accepted = 0;
    const int corpus = 20000;
    for (int n = 0; n < corpus; ++n) {
        const QString text = randomCondition(rng);
        const std::vector<ScanToken> tokens = scanCondition(text);
        const int16_t check = Data_chk(text);
        for (const ScanToken& t : tokens) {
            ASSERT_GE(t.position, 0);
            ASSERT_LT(t.position, text.size());
        }
        try {
            const SearchCondition c = SearchCondition::parse(text, fields);
            ++accepted;
            ASSERT_EQ(check, 0) << text.toStdString();
            ASSERT_GE(c.terms().size(), 1u);
            ASSERT_LE(c.terms().size(), static_cast<size_t>(MaxTerms));
            ASSERT_EQ(c.connectors().size() + 1, c.terms().size()) << text.toStdString();
            for (const auto& t : c.terms()) {
                ASSERT_GE(t.TermField, 0);
                ASSERT_LT(t.TermField, static_cast<int>(fields.size()));
                ASSERT_FALSE(t.TermValue.isEmpty());
            }
            for (const QVariantList& row : rows) c.evaluate(row);
        } catch (const Refused& e) {
            ASSERT_EQ(e.message(), QStringLiteral("条件式に矛盾があります"));
        }
    }
    // The corpus reaches the evaluator, not only the refusals.
    EXPECT_GT(accepted, corpus / 50);
}

}  // namespace
