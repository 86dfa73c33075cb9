#pragma once
// SUBF5: the toolbar colour dialog. Thirteen swatches, one per menu group; the first two take
// clicks, the others sit in the disabled frame of the groups this edition does not carry. "OK"
// stores the colours and writes "SUBF5" into the main window's command field.
#include <QDialog>
#include <array>

#include "platform/dialogs/dialogs.h"

struct AppContext;
class QPushButton;

class SUBF5 : public QDialog {
    Q_OBJECT
public:
    explicit SUBF5(AppContext& context, QWidget* parent = nullptr);

    std::array<QPushButton*, 13> col{};
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    ui::CommonDialog CmDlog1;

    int32_t swatchColor(int i) const { return colors_[static_cast<size_t>(i)]; }
    void Col_Click(int i);
    void OK_Click();
    void Cancel_Click();

private:
    void setSwatch(int i, int32_t color);
    AppContext& cx;
    std::array<int32_t, 13> colors_{};
};
