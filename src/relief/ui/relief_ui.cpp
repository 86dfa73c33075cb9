#include "relief/ui/relief_ui.h"

#include <cmath>

#include "platform/vb/text.h"

namespace reliefui {

std::optional<double> typedNumber(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    try {
        return vb::CDbl(text);
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

std::optional<double> askExaggeration(AppContext& cx) {
    const QString typed = cx.dialogs->inputBox({QStringLiteral("高さ強調"), QStringLiteral("３Ｄ"), QStringLiteral("1")});
    // A cancel, an empty answer or a non-number ends the relief command without a word.
    return typedNumber(typed);
}

std::optional<int16_t> askMeshCode(AppContext& cx) {
    const QString typed = cx.dialogs->inputBox({QStringLiteral("MESH CODE INPUT"), {}, {}});
    if (typed.isEmpty()) return std::nullopt;
    const auto code = typedNumber(typed);
    // The cells' codes are the code's four digits followed by theirs, in columns of eight.
    if (!code || std::nearbyint(*code) < 0 || std::nearbyint(*code) > 9999) {
        cx.dialogs->MsgBox(QStringLiteral("1次メッシュコードは4桁の数字で入力してください。"), ui::vbExclamation);
        return std::nullopt;
    }
    return static_cast<int16_t>(vb::CInt(*code));
}

void tell(AppContext& cx, const vb::Error& e) { cx.dialogs->MsgBox(e.Description(), ui::vbExclamation); }

void prepareDialog(ui::CommonDialog& dlg, const QString& title, const QString& filter) {
    dlg.DialogTitle = title;
    dlg.Filter = filter;
    dlg.FilterIndex = 2;
    dlg.FileName.clear();
}

}  // namespace reliefui
