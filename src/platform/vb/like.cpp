#include "platform/vb/like.h"

namespace vb {

std::optional<LikePattern> LikePattern::compile(QStringView pattern) {
    LikePattern p;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = pattern[i].unicode();
        Element e;
        switch (c) {
        case u'*':
            // a run of stars is one star
            if (!p.elements_.empty() && p.elements_.back().kind == Element::Star) continue;
            e.kind = Element::Star;
            break;
        case u'?': e.kind = Element::Any; break;
        case u'#': e.kind = Element::Digit; break;
        case u'[': {
            qsizetype j = i + 1;
            e.kind = Element::List;
            if (j < n && pattern[j] == u'!') {
                e.negated = true;
                ++j;
            }
            e.firstRange = static_cast<int>(p.ranges_.size());
            while (j < n && pattern[j] != u']') {
                const char16_t first = pattern[j].unicode();
                char16_t last = first;
                // "a-z" is a range unless the hyphen is the list's last character
                if (j + 2 < n && pattern[j + 1] == u'-' && pattern[j + 2] != u']') {
                    last = pattern[j + 2].unicode();
                    if (last < first) return std::nullopt;
                    j += 3;
                } else {
                    ++j;
                }
                p.ranges_.push_back({first, last});
            }
            if (j >= n) return std::nullopt;  // no closing bracket
            e.rangeCount = static_cast<int>(p.ranges_.size()) - e.firstRange;
            i = j;
            // "[]" stands for nothing at all
            if (e.rangeCount == 0 && !e.negated) continue;
            break;
        }
        default:
            e.kind = Element::Char;
            e.c = c;
            break;
        }
        p.elements_.push_back(e);
    }
    return p;
}

bool LikePattern::matchesOne(const Element& e, char16_t c) const {
    switch (e.kind) {
    case Element::Any: return true;
    case Element::Digit: return c >= u'0' && c <= u'9';
    case Element::Char: return c == e.c;
    case Element::List: {
        bool in = false;
        for (int k = e.firstRange; k < e.firstRange + e.rangeCount && !in; ++k)
            in = c >= ranges_[static_cast<size_t>(k)].first && c <= ranges_[static_cast<size_t>(k)].last;
        return in != e.negated;
    }
    case Element::Star: break;
    }
    return false;
}

bool LikePattern::matches(QStringView text) const {
    // Every element but a star takes exactly one character, so on a mismatch it is enough to let
    // the last star seen take one character more: time is bounded by elements x characters.
    const size_t n = elements_.size();
    const qsizetype len = text.size();
    size_t e = 0;
    qsizetype t = 0;
    size_t starElement = n;  // none yet
    qsizetype starText = 0;
    while (t < len) {
        if (e < n && elements_[e].kind == Element::Star) {
            starElement = e++;
            starText = t;
        } else if (e < n && matchesOne(elements_[e], text[t].unicode())) {
            ++e;
            ++t;
        } else if (starElement < n) {
            e = starElement + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (e < n && elements_[e].kind == Element::Star) ++e;
    return e == n;
}

bool Like(QStringView text, QStringView pattern) {
    const std::optional<LikePattern> p = LikePattern::compile(pattern);
    return p && p->matches(text);
}

}  // namespace vb
