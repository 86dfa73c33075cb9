#pragma once
// The dialog seam on Qt Widgets: real message boxes, input boxes and common dialogs.
#include "platform/dialogs/dialogs.h"

namespace ui {

class QtDialogs : public Dialogs {
public:
    int msgBox(const MessageBox& box) override;
    QString inputBox(const InputBox& box) override;
    bool show(CommonDialogKind kind, CommonDialog& dialog) override;
};

}  // namespace ui
