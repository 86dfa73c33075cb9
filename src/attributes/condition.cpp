#include "attributes/condition.h"

#include <QDate>

#include "platform/dbf/dao.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace attributes {
namespace {

// Blanks (U+0020 only) off both ends.
QStringView trimBlanks(QStringView s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.sliced(a, b - a);
}

struct OperatorForm {
    const char16_t* text;
    CompareOp op;
};

// In the order the scan tries them at a position.
constexpr OperatorForm kBlankTwoSign[] = {
    {u" <=", CompareOp::LessEqual}, {u" <>", CompareOp::NotEqual}, {u" >=", CompareOp::GreaterEqual}};
constexpr OperatorForm kBlankOneSign[] = {{u" <", CompareOp::Less}, {u" =", CompareOp::Equal}, {u" >", CompareOp::Greater}};
constexpr OperatorForm kTwoSign[] = {
    {u"<=", CompareOp::LessEqual}, {u"<>", CompareOp::NotEqual}, {u">=", CompareOp::GreaterEqual}};

const QDate kDayZero(1899, 12, 30);

// The number a non-text field compares as.
double numberOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate: return static_cast<double>(kDayZero.daysTo(v.toDate()));
    case QMetaType::Bool: return v.toBool() ? -1.0 : 0.0;
    default: return v.toDouble();
    }
}

template <class T>
bool compare(CompareOp op, const T& a, const T& b) {
    switch (op) {
    case CompareOp::Less: return a < b;
    case CompareOp::Equal: return a == b;
    case CompareOp::Greater: return a > b;
    case CompareOp::LessEqual: return a <= b;
    case CompareOp::NotEqual: return a != b;
    case CompareOp::GreaterEqual: return a >= b;
    case CompareOp::Like: break;
    }
    return false;
}

}  // namespace

std::vector<ScanToken> scanCondition(const QString& text) {
    std::vector<ScanToken> tokens;
    const QStringView s(text);
    auto at = [&](qsizetype i, const char16_t* form) { return s.sliced(i).startsWith(QStringView(form)); };
    bool afterBlankTwoSign = false;
    // The last character is never examined: no sign or word starts there.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        // A blank and two signs cover three positions; the second sign does not start another operator.
        const bool skipOperator = afterBlankTwoSign;
        afterBlankTwoSign = false;
        auto operatorAt = [&](const OperatorForm (&forms)[3], int length, bool storedWithBlank) {
            for (const OperatorForm& f : forms)
                if (at(i, f.text)) {
                    const QStringView t(f.text);
                    tokens.push_back({ScanToken::Kind::Operator, static_cast<int>(i), length,
                                      (storedWithBlank ? t : t.sliced(t.size() - 2)).toString(), f.op});
                    return true;
                }
            return false;
        };
        if (!skipOperator) {
            if (operatorAt(kBlankTwoSign, 3, false)) {
                afterBlankTwoSign = true;
            } else if (!operatorAt(kBlankOneSign, 2, true) && !operatorAt(kTwoSign, 2, true) && at(i, u"LIKE")) {
                tokens.push_back({ScanToken::Kind::Operator, static_cast<int>(i), 4, QStringLiteral("LIKE"), CompareOp::Like});
            }
        }
        if (at(i, u" AND") || at(i, u" OR"))
            tokens.push_back({ScanToken::Kind::Connector, static_cast<int>(i), 4,
                              trimBlanks(s.sliced(i, std::min<qsizetype>(4, s.size() - i))).toString()});
    }
    return tokens;
}

namespace {

// The check of Data_chk on the tokens of a text.
std::optional<Refused::Reason> inconsistency(const std::vector<ScanToken>& tokens) {
    int operators = 0, connectors = 0;
    for (const ScanToken& t : tokens) (t.kind == ScanToken::Kind::Operator ? operators : connectors)++;
    if (operators == 0) return Refused::Reason::NoOperator;
    if (connectors > 0 && operators != connectors + 1) return Refused::Reason::Unbalanced;
    return std::nullopt;
}

}  // namespace

int16_t Data_chk(const QString& text) { return inconsistency(scanCondition(text)) ? 1 : 0; }

std::vector<TableField> tableFields(dbf::Recordset& rs) {
    std::vector<TableField> fields;
    const int n = rs.Fields().Count();
    for (int i = 0; i < n; ++i) fields.push_back({rs.Fields(i).Name(), rs.Fields(i).Type()});
    return fields;
}

bool isTextType(int engineType) {
    return engineType == dbf::dbText || engineType == dbf::dbMemo || engineType == dbf::dbChar;
}

SearchCondition SearchCondition::parse(const QString& text, const std::vector<TableField>& fields) {
    using Reason = Refused::Reason;
    const std::vector<ScanToken> tokens = scanCondition(text);
    if (const auto reason = inconsistency(tokens)) throw Refused(*reason);

    SearchCondition c;
    const QStringView s(text);
    // A term's value runs from the end of its operator to the next connector or the end of the text.
    auto finishTerm = [&](QStringView value) {
        Term& t = c.terms_.back();
        t.TermValue = trimBlanks(value).toString();
        if (t.TermValue.isEmpty()) throw Refused(Reason::MissingValue, fields[static_cast<size_t>(t.TermField)].name);
        if (t.op == CompareOp::Like) {
            t.pattern = vb::LikePattern::compile(t.TermValue);
            if (!t.pattern) throw Refused(Reason::BadPattern, t.TermValue);
        } else if (!t.text) {
            try {
                t.number = vb::Val(t.TermValue);
            } catch (const vb::Error&) {
                throw Refused(Reason::BadNumber, t.TermValue);
            }
        }
    };

    qsizetype start = 0;       // where the text of the next name or value begins
    bool valueOpen = false;    // the last term still waits for its value
    for (const ScanToken& tok : tokens) {
        if (tok.kind == ScanToken::Kind::Operator) {
            if (tok.position < start) throw Refused(Reason::Malformed);  // a sign inside the previous one
            if (valueOpen) {
                // two terms with no connector between them: the first one has no value
                throw Refused(Reason::MissingValue, fields[static_cast<size_t>(c.terms_.back().TermField)].name);
            }
            if (static_cast<int>(c.terms_.size()) == MaxTerms) throw Refused(Reason::TooManyTerms);
            const QString name = trimBlanks(s.sliced(start, tok.position - start)).toString();
            int field = -1;
            for (size_t i = 0; i < fields.size() && field < 0; ++i)
                if (fields[i].name == name) field = static_cast<int>(i);
            if (field < 0) throw Refused(Reason::UnknownField, name);
            Term t;
            t.TermField = field;
            t.op = tok.op;
            t.text = isTextType(fields[static_cast<size_t>(field)].type);
            c.terms_.push_back(std::move(t));
            start = tok.position + tok.length;
            valueOpen = true;
        } else {
            // no term before the connector, or a connector inside the previous word
            if (!valueOpen || tok.position < start) throw Refused(Reason::Malformed);
            // The connector's value ends at its blank; the word takes the next four characters, so
            // " OR" swallows the blank after it.
            finishTerm(s.sliced(start, tok.position - start));
            if (tok.text == u"AND") c.connectors_.push_back(Connector::And);
            else if (tok.text == u"OR") c.connectors_.push_back(Connector::Or);
            else throw Refused(Reason::UnknownConnector, tok.text);
            start = std::min<qsizetype>(tok.position + 4, s.size());
            valueOpen = false;
        }
    }
    if (!valueOpen) throw Refused(Reason::Unbalanced);  // ends with a connector
    finishTerm(s.sliced(start));
    return c;
}

bool SearchCondition::holds(const Term& t, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    if (t.op == CompareOp::Like) {
        if (t.text) return t.pattern->matches(v.toString());
        return t.pattern->matches(vb::Str(numberOf(v)));
    }
    if (t.text) {
        const QString value = v.toString();
        return compare(t.op, trimBlanks(value).compare(QStringView(t.TermValue), Qt::CaseSensitive), 0);
    }
    return compare(t.op, numberOf(v), t.number);
}

template <class ValueOf>
bool SearchCondition::evaluateWith(const ValueOf& valueOf) const {
    auto result = [&](size_t k) { return holds(terms_[k], valueOf(terms_[k].TermField)); };
    bool acc = result(0);
    for (size_t k = 1; k < terms_.size(); ++k) {
        if (connectors_[k - 1] == Connector::And) {
            if (!acc || !result(k)) return false;
        } else if (!acc) {
            acc = result(k);
        }
    }
    return acc;
}

bool SearchCondition::evaluate(dbf::Recordset& rs) const {
    return evaluateWith([&](int field) { return rs.Fields(field).Value(); });
}

bool SearchCondition::evaluate(const QVariantList& row) const {
    return evaluateWith([&](int field) { return field < row.size() ? row[field] : QVariant(); });
}

}  // namespace attributes
