#pragma once
// The condition language of the condition search: a one-line SearchCondition such as
//
//   KIND >= 3 AND 名称 LIKE 東京*
//
// checked, cut into terms and connectors, and evaluated on a table row.
//
//   condition = term { connector term }
//   term      = field-name operator value
//   operator  = " <" | " =" | " >" (the blank belongs to the sign) | "<=" | "<>" | ">=" (with or
//               without a blank in front) | "LIKE"
//   connector = " AND" | " OR"
//
// Every text here is compared by its character codes, so case counts ("and", "like" are no words of
// the language). The scan is purely textual: the signs and words are found wherever they stand, also
// inside a field name or a value ("NEW ORLEANS" holds the connector " OR"). Field names are written
// exactly as the table spells them; blanks (U+0020 only) around names and values do not count.
//
// A term on a text field (engine types 10 text, 12 memo, 18 fixed text) compares the field's value,
// blanks trimmed, with the value as texts; on any other field it compares the field's number with the
// value read the way Val reads it (a date as its day number from 30 December 1899, a logical value as
// -1 or 0). LIKE matches the value as a pattern (vb::LikePattern) against a text field's value as it
// stands, or against a number's Str text (" 123", "-5"). A field without a value (Null) satisfies no
// term, "<>" included.
//
// Connectors act strictly from left to right, and an AND that fails ends the evaluation at once: the
// result so far takes each OR term in, and each AND term must hold together with the result so far.
// So A OR B AND C holds when (A or B) and C hold, and A AND B OR C only when A and B hold.
//
// A condition that the language cannot evaluate as written is refused as a whole (Refused, with the
// message "条件式に矛盾があります") instead of being evaluated halfway: no operator; connectors whose
// number is not one less than the operators'; terms without a connector between them; a field text
// that names no field; a term without a value; signs that run into each other ("<>="); more than 21
// terms; " OR" run into the next word; a Like pattern that the runtime refuses; a number beyond the
// range of doubles. A valid condition is parsed once and then evaluated row by row.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

#include "attributes/refused.h"
#include "platform/vb/like.h"

namespace dbf {
class Recordset;
}

namespace attributes {

inline constexpr int MaxTerms = 21;

enum class CompareOp { Less, Equal, Greater, LessEqual, NotEqual, GreaterEqual, Like };

// What the scan finds, in text order.
struct ScanToken {
    enum class Kind { Operator, Connector };
    Kind kind;
    int position;  // 0-based index of its first character
    int length;    // the characters it covers: 2, 3 or 4 for an operator; always 4 for a connector
    QString text;  // the stored operator (" <", " =", " >", "<=", "<>", ">=", "LIKE") or the
                   // connector's four characters trimmed ("AND", "OR", or "ORA" for " ORANGE")
    CompareOp op = CompareOp::Equal;  // an operator's meaning
};
std::vector<ScanToken> scanCondition(const QString& text);

// The check before a search: 1 when the condition is inconsistent (no operator, or connectors whose
// number is not one less than the operators'), else 0. SearchCondition::parse refuses more.
int16_t Data_chk(const QString& text);

// A field of the searched table: its name and its engine type code.
struct TableField {
    QString name;
    int type = 0;
};
std::vector<TableField> tableFields(dbf::Recordset& rs);

// Text, memo and fixed text compare as texts; every other type as numbers.
bool isTextType(int engineType);

class SearchCondition {
public:
    struct Term {
        int TermField = 0;   // 0-based index of the field
        CompareOp op = CompareOp::Equal;
        QString TermValue;   // trimmed
        bool text = false;   // compares as text
        double number = 0;   // the value as Val reads it (numeric terms)
        std::optional<vb::LikePattern> pattern;
    };
    enum class Connector { And, Or };

    // Throws Refused (see above). fields: the table's fields in field order.
    static SearchCondition parse(const QString& text, const std::vector<TableField>& fields);

    // MatchFlag for the current row of rs, or for a row given as its values by field index.
    bool evaluate(dbf::Recordset& rs) const;
    bool evaluate(const QVariantList& row) const;

    const std::vector<Term>& terms() const { return terms_; }
    // ConnText: connector k stands between term k and term k + 1.
    const std::vector<Connector>& connectors() const { return connectors_; }

private:
    // Whether one term holds for a field value.
    static bool holds(const Term& term, const QVariant& value);
    template <class ValueOf>
    bool evaluateWith(const ValueOf& valueOf) const;

    std::vector<Term> terms_;
    std::vector<Connector> connectors_;
};

}  // namespace attributes
