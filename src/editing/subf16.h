#pragma once
// What the memo dialog registers: the three texts as typed and the three numbers read from the
// leading number of their boxes, rounded to whole numbers (halves to the even neighbour). Before
// anything is registered the entries are checked against the memo table they go into: a text must
// fit its 128-byte CP932 column and hold only characters that code page has, a number must be a
// 32-bit signed integer. An entry that would not fit is refused with the reason, so the row that
// the dialog fills is never dropped or cut short behind the user's back.
#include <QString>
#include <array>
#include <optional>

#include "shpwrite/shptable.h"

namespace editing {

// The CP932 bytes a MEMO column holds.
inline constexpr int MemoTextBytes = 128;

struct MemoEntry {
    std::array<QString, 3> text;     // Memo(0..2)
    std::array<QString, 3> numbers;  // SMEMO(0..2)
};

// The values the entry registers, or the message that refuses it (the first box that does not fit).
struct MemoCheck {
    std::optional<shpwrite::MemoValues> values;
    QString problem;
};
MemoCheck CheckMemoEntry(const MemoEntry& entry);

}  // namespace editing
