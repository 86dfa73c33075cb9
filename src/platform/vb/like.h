#pragma once
// The runtime's Like operator with binary comparison: case counts and characters compare by their
// codes (UTF-16 code units), the whole text must match.
//
//   ?        any one character
//   *        any run of characters, also none
//   #        one digit 0-9
//   [list]   one character of the list; "a-z" in a list is a range (its ends must ascend); a hyphen
//            first in the list (after the "!") or last is itself
//   [!list]  one character that is not in the list
//   []       nothing (a zero-length text)
// Every other character matches itself; "?", "*", "#" and "[" are themselves inside a list, and "]"
// and "!" outside one. "[!]" (a list that excludes nothing) matches any one character.
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace vb {

class LikePattern {
public:
    // The pattern compiled once for many texts; none for a pattern the runtime refuses (error 93,
    // "Invalid pattern string"): a "[" without its "]", or a range whose ends descend ("[z-a]").
    static std::optional<LikePattern> compile(QStringView pattern);

    bool matches(QStringView text) const;

private:
    struct Range {
        char16_t first;
        char16_t last;
    };
    // Each element but a star matches exactly one character.
    struct Element {
        enum Kind : unsigned char { Star, Any, Digit, Char, List } kind;
        bool negated = false;
        char16_t c = 0;      // Char
        int firstRange = 0;  // List: ranges_[firstRange .. firstRange + rangeCount)
        int rangeCount = 0;
    };
    bool matchesOne(const Element& e, char16_t c) const;

    std::vector<Element> elements_;
    std::vector<Range> ranges_;
};

// text Like pattern; false for a pattern that compile() refuses.
bool Like(QStringView text, QStringView pattern);

}  // namespace vb
