#include "editing/subf16.h"

#include <cmath>

#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace editing {

MemoCheck CheckMemoEntry(const MemoEntry& entry) {
    MemoCheck out;
    shpwrite::MemoValues values;
    for (int k = 0; k < 3; ++k) {
        const QString& text = entry.text[static_cast<size_t>(k)];
        const QString box = QStringLiteral("ＭＥＭＯ") + QChar(u'１' + k);
        // The converter writes "?" for what the code page lacks; "?" is never part of a two-byte
        // character, so a count that differs means a character would be lost.
        const QByteArray bytes = vb::toCp932(text);
        if (bytes.count('?') != text.count(u'?')) {
            out.problem = box + QStringLiteral("に登録できない文字があります");
            return out;
        }
        if (bytes.size() > MemoTextBytes) {
            out.problem = box + QStringLiteral("は半角%1文字（全角%2文字）までです").arg(MemoTextBytes).arg(MemoTextBytes / 2);
            return out;
        }
        values.text[static_cast<size_t>(k)] = text;
    }
    for (int k = 0; k < 3; ++k) {
        const QString box = QStringLiteral("定数") + QChar(u'１' + k);
        try {
            values.num[static_cast<size_t>(k)] = vb::CLng(vb::Val(entry.numbers[static_cast<size_t>(k)]));
        } catch (const vb::Error&) {
            out.problem = box + QStringLiteral("は-2147483648から2147483647までの数値を入力して下さい");
            return out;
        }
    }
    out.values = values;
    return out;
}

}  // namespace editing
