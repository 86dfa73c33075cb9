#include "platform/ui/qtdialogs.h"

namespace ui {

int QtDialogs::msgBox(const MessageBox&) { return vbOK; }
QString QtDialogs::inputBox(const InputBox&) { return {}; }
bool QtDialogs::show(CommonDialogKind, CommonDialog&) { return false; }

}  // namespace ui
