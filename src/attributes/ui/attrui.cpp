#include "attributes/ui/attrui.h"

#include <QFontMetrics>
#include <QWidget>

#include "platform/vb/paths.h"

namespace attrui {

double textWidthTwips(const QWidget& w, const QString& text) {
    return vb::pixelsToTwipsX(QFontMetrics(w.font()).horizontalAdvance(text));
}

void tableOpenFailed(AppContext& cx, const QString& source, const vb::Error& e) {
    cx.dialogs->MsgBox(QStringLiteral("属性テーブルを開けません：") + vb::displayPath(source) + u'\n' + e.Description(),
                       ui::vbOKOnly + ui::vbExclamation);
}

}  // namespace attrui
