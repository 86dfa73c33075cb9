#pragma once
// A request of the condition search or of the statistics that is refused before anything changes:
// the caller shows message() in a message box with an OK button.
#include <QString>
#include <exception>
#include <string>

namespace attributes {

inline constexpr const char16_t* ConditionMessage = u"条件式に矛盾があります";
inline constexpr const char16_t* NotNumericMessage = u"選択されたフィールドは数字タイプ項目ではありません";
inline constexpr const char16_t* ThemeGoneMessage = u"検索対象のテーマがありません";
// An attribute window whose theme has been deleted from its view.
inline constexpr const char16_t* WindowThemeGoneMessage = u"この属性表示のテーマはビューから削除されています";

class Refused : public std::exception {
public:
    enum class Reason {
        // The condition (ConditionMessage).
        NoOperator,        // no operator at all
        Unbalanced,        // connectors, but not one fewer than the operators
        Malformed,         // a connector before the first term, or signs that run into each other
        TooManyTerms,      // more than MaxTerms terms
        UnknownField,      // a field text that names no field of the table (detail: the text)
        MissingValue,      // a term without a value (detail: its field's name)
        UnknownConnector,  // " OR" run into the next word, as in " ORANGE" (detail: the word)
        BadPattern,        // a Like pattern the runtime refuses (detail: the pattern)
        BadNumber,         // a value beyond the range of numbers (detail: the value)
        // The search's theme no longer holds the table it was opened on (ThemeGoneMessage).
        ThemeGone,
        // Statistics of a field that holds text, or of no field (NotNumericMessage).
        NotNumeric,
    };

    explicit Refused(Reason reason, QString detail = {});

    Reason reason() const noexcept { return reason_; }
    // What the refusal is about, in the user's own words (a field text, a pattern); may be empty.
    const QString& detail() const noexcept { return detail_; }
    // The text of the message box.
    QString message() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Reason reason_;
    QString detail_;
    std::string what_;
};

}  // namespace attributes
