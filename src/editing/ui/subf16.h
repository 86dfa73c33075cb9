#pragma once
// SUBF16: the memo attribute input. While points are digitised into a memo theme, the map window's
// table writers show it modally once for each new row: the row's ID read-only, three texts and three
// numbers. "登録" stores them in MemoText and MemoNum and closes; the close box stores nothing, so
// the row gets what was registered last.
#include <QDialog>
#include <array>

#include "core/appcontext.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SUBF16 : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and runs its load (centred, ID := MemoId); not shown.
    SUBF16(AppContext& context, QWidget* parent = nullptr);

    // Shows the dialog modally and returns once it has closed.
    static void ShowModal(AppContext& context, QWidget* parent);

    AppContext& cx;
    QFrame* Shape1 = nullptr;  // the heading's shadow
    QFrame* Shape2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;  // "ＩＤ"
    QLineEdit* ID = nullptr;
    QGroupBox* Frame1 = nullptr;  // "文字タイプ"
    std::array<QLabel*, 3> MemoLabel{};  // Label2, Label3, Label4
    std::array<QLineEdit*, 3> Memo{};
    QGroupBox* Frame2 = nullptr;  // "数字タイプ"
    std::array<QLabel*, 3> Label6{};
    std::array<QLineEdit*, 3> SMEMO{};
    QPushButton* Command1 = nullptr;  // "登録"

    void Memo_Load();
    void Memo_Focus();
    void Memo_OK();

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};
