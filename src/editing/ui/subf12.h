#pragma once
// SUBF12: the new-theme kind chooser. Four check boxes drawn as picture buttons (point, MEMO, line,
// polygon from top to bottom) act as one group of radio buttons driven by the mouse: a press on any
// clears all four, the release on one ticks it and records the kind in NewThemeKind (1 point, 2
// line, 3 polygon; MEMO is a point kind with MemoTheme 1). "OK" closes the dialog without a test;
// closing it before any release leaves NewThemeKind 0.
#include <QDialog>
#include <array>

#include "core/appcontext.h"

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class SUBF12 : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and runs its load (NewThemeKind := 0); not shown.
    SUBF12(AppContext& context, QWidget* parent = nullptr);

    // Shows the dialog modally and returns once it has closed (the new-theme command's question).
    static void ShowModal(AppContext& context, QWidget* parent);

    AppContext& cx;
    QFrame* Shape1 = nullptr;
    QLabel* Label1 = nullptr;
    // By index: 0 point, 1 line, 2 polygon, 3 MEMO.
    std::array<QToolButton*, 4> Check1{};
    QPushButton* Command1 = nullptr;  // "OK"

    void Type_Load();
    void Type_Down(int index);
    void Type_Up(int index);
    void Type_OK();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
