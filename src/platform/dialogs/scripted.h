#pragma once
// Dialogs for tests: each dialog takes the next scripted answer of its kind, and everything shown is
// recorded. A dialog nobody scripted calls onUnscripted (tests make that a failure) and then
// answers as Cancel would (OK for an OK-only box, No for a Yes/No box, "" for an input box). A
// scripted answer that names a button the box does not have is reported the same way.
#include <deque>
#include <functional>
#include <variant>

#include "platform/dialogs/dialogs.h"

namespace ui {

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Input, Common } kind;
        MessageBox message;              // Message
        InputBox input;                  // Input
        CommonDialogKind common{};       // Common
        CommonDialog state;              // Common: the state as the caller set it up
    };
    // What a common dialog answers: the file name (Open/Save), colour or font fields to set, or cancel.
    struct CommonAnswer {
        bool cancel = false;
        QString FileName;     // printer: the PDF file chosen ("": the printer PrinterName)
        QString PrinterName;  // printer: the printer chosen ("": the system's default printer)
        int FilterIndex = 0;  // 0: keep
        QColor Color;
        QString FontName;
        double FontSize = 0;
        bool FontBold = false;
        bool FontItalic = false;
        int Orientation = 0;  // printer: 1 portrait, 2 landscape, 0 keep
        QPageSize PaperSize;  // printer: the paper (the margins kept), invalid: keep
        int ColorMode = 0;    // printer: 1 grey scale, 2 colour, 0 keep
        int Duplex = 0;       // printer: 1 one side, 2 long side binding, 3 short side binding, 0 keep
        int Resolution = 0;   // printer: dots per inch, 0 keep
    };

    void answerMsgBox(int result);
    void answerInput(const QString& text);
    void answerCommon(const CommonAnswer& answer);
    void cancelCommon();
    // Shorthands of answerCommon for the file and colour dialogs.
    void answerFile(const QString& fileName, int filterIndex = 0);
    void answerColor(const QColor& color);

    int msgBox(const MessageBox& box) override;
    QString inputBox(const InputBox& box) override;
    bool show(CommonDialogKind kind, CommonDialog& dialog) override;

    const std::vector<Shown>& shown() const { return shown_; }
    // The texts of the message boxes shown so far, in order.
    QStringList messages() const;
    bool allAnswered() const { return msg_.empty() && input_.empty() && common_.empty(); }
    // The answers still waiting, for a failure message ("2 message box answers, 1 input answer").
    QString pending() const;
    void clear();

    // What a box answers when nobody scripted it: vbOK for OK-only, vbNo for Yes/No, else vbCancel.
    static int cancelAnswer(int style);
    // Whether the answer is one of the box's buttons.
    static bool fitsButtons(int style, int answer);

    std::function<void(const QString& what)> onUnscripted;
    // Called as each message box is shown, before it is answered: what goes on while a question is
    // up (a medium pulled).
    std::function<void(const MessageBox& box)> whileShown;

private:
    void unscripted(const QString& what);
    std::deque<int> msg_;
    std::deque<QString> input_;
    std::deque<CommonAnswer> common_;
    std::vector<Shown> shown_;
};

}  // namespace ui
