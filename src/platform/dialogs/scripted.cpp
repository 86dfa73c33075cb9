#include "platform/dialogs/scripted.h"

#include "platform/vb/error.h"

namespace ui {

void ScriptedDialogs::answerMsgBox(int result) { msg_.push_back(result); }
void ScriptedDialogs::answerInput(const QString& text) { input_.push_back(text); }
void ScriptedDialogs::answerCommon(const CommonAnswer& answer) { common_.push_back(answer); }

// When this cancel is taken, show raises the cancel error if the dialog has CancelError set, and
// otherwise returns false.
void ScriptedDialogs::cancelCommon() {
    CommonAnswer a;
    a.cancel = true;
    common_.push_back(a);
}

// A filterIndex of 0 leaves the dialog's FilterIndex as it is.
void ScriptedDialogs::answerFile(const QString& fileName, int filterIndex) {
    CommonAnswer a;
    a.FileName = fileName;
    a.FilterIndex = filterIndex;
    common_.push_back(a);
}

void ScriptedDialogs::answerColor(const QColor& color) {
    CommonAnswer a;
    a.Color = color;
    common_.push_back(a);
}

// Masking with 7 keeps only the button bits, since icons and default buttons lie above them. For
// example, vbYesNo + vbQuestion + vbDefaultButton2 = 292, and 292 & 7 = 4 gives vbNo. Every other
// button value, including 2, 5, 6 and 7, gives vbCancel.
int ScriptedDialogs::cancelAnswer(int style) {
    switch (style & 7) {
    case vbOKOnly: return vbOK;
    case vbYesNo: return vbNo;
    default: return vbCancel;
    }
}

// Button values 2, 5, 6 and 7 fit no answer, so msgBox always falls back to vbCancel for them.
bool ScriptedDialogs::fitsButtons(int style, int answer) {
    switch (style & 7) {
    case vbOKOnly: return answer == vbOK;
    case vbOKCancel: return answer == vbOK || answer == vbCancel;
    case vbYesNoCancel: return answer == vbYes || answer == vbNo || answer == vbCancel;
    case vbYesNo: return answer == vbYes || answer == vbNo;
    default: return false;
    }
}

// With no onUnscripted set, the problem goes unreported and the Cancel answer is still returned.
void ScriptedDialogs::unscripted(const QString& what) {
    if (onUnscripted) onUnscripted(what);
}

int ScriptedDialogs::msgBox(const MessageBox& box) {
    Shown s{Shown::Message, box, {}, {}, {}};
    // Only the recorded copy gets the default title; whileShown receives the box with its own
    // title.
    if (s.message.title.isEmpty()) s.message.title = defaultTitle;
    shown_.push_back(s);
    // The callback runs before the queue is read, so it may still script this box's answer.
    if (whileShown) whileShown(box);
    if (msg_.empty()) {
        unscripted(QStringLiteral("unscripted message box \"%1\" (title \"%2\")").arg(box.text, s.message.title));
        return cancelAnswer(box.style);
    }
    const int answer = msg_.front();
    // A scripted answer is consumed even when it does not fit, so it cannot block the answers
    // queued after it.
    msg_.pop_front();
    if (!fitsButtons(box.style, answer)) {
        unscripted(QStringLiteral("scripted answer %1 does not fit the buttons of message box \"%2\" (style %3)")
                       .arg(answer)
                       .arg(box.text)
                       .arg(box.style));
        return cancelAnswer(box.style);
    }
    return answer;
}

QString ScriptedDialogs::inputBox(const InputBox& box) {
    Shown s{Shown::Input, {}, box, {}, {}};
    if (s.input.title.isEmpty()) s.input.title = defaultTitle;
    shown_.push_back(s);
    if (input_.empty()) {
        unscripted(QStringLiteral("unscripted input box \"%1\"").arg(box.prompt));
        return {};
    }
    QString answer = input_.front();
    input_.pop_front();
    return answer;
}

bool ScriptedDialogs::show(CommonDialogKind kind, CommonDialog& dialog) {
    // The recorded state is the dialog as it was before the answer is applied.
    shown_.push_back(Shown{Shown::Common, {}, {}, kind, dialog});
    CommonAnswer answer;
    if (common_.empty()) {
        // The names are indexed by CommonDialogKind's order and must stay in step with it.
        static const char* const names[] = {"open", "save", "colour", "font", "printer"};
        unscripted(QStringLiteral("unscripted %1 dialog \"%2\"")
                       .arg(QLatin1String(names[static_cast<int>(kind)]), dialog.DialogTitle));
        // An unscripted common dialog counts as Cancel, so CancelError raises the cancel error
        // here too.
        answer.cancel = true;
    } else {
        answer = common_.front();
        common_.pop_front();
    }
    if (answer.cancel) {
        if (dialog.CancelError) vb::raise(vb::err::CommonDialogCancel);
        return false;
    }
    switch (kind) {
    case CommonDialogKind::Open:
    case CommonDialogKind::Save:
        dialog.FileName = answer.FileName;
        if (answer.FilterIndex > 0) dialog.FilterIndex = answer.FilterIndex;
        break;
    case CommonDialogKind::Color:
        if (answer.Color.isValid()) dialog.Color = answer.Color;
        break;
    case CommonDialogKind::Font:
        if (!answer.FontName.isEmpty()) dialog.FontName = answer.FontName;
        if (answer.FontSize > 0) dialog.FontSize = answer.FontSize;
        // Bold and italic are always overwritten, while the name and size keep their values when
        // the answer leaves them unset.
        dialog.FontBold = answer.FontBold;
        dialog.FontItalic = answer.FontItalic;
        break;
    case CommonDialogKind::Printer:
        if (answer.Orientation > 0) dialog.Orientation = answer.Orientation;
        // Both the file and the printer name are always overwritten; an empty FileName sends the
        // pages to PrinterName.
        dialog.PrintFile = answer.FileName;
        dialog.PrinterName = answer.PrinterName;
        // Only the paper is replaced; the current layout's orientation, margins and units are
        // kept.
        if (answer.PaperSize.isValid())
            dialog.PageLayout = QPageLayout(answer.PaperSize, dialog.PageLayout.orientation(), dialog.PageLayout.margins(),
                                            dialog.PageLayout.units());
        if (answer.ColorMode > 0) dialog.ColorMode = answer.ColorMode;
        if (answer.Duplex > 0) dialog.Duplex = answer.Duplex;
        if (answer.Resolution > 0) dialog.Resolution = answer.Resolution;
        break;
    }
    return true;
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& s : shown_) {
        if (s.kind == Shown::Message) texts << s.message.text;
    }
    return texts;
}

QString ScriptedDialogs::pending() const {
    QStringList parts;
    if (!msg_.empty()) parts << QStringLiteral("%1 message box answer(s)").arg(msg_.size());
    if (!input_.empty()) parts << QStringLiteral("%1 input box answer(s)").arg(input_.size());
    if (!common_.empty()) parts << QStringLiteral("%1 common dialog answer(s)").arg(common_.size());
    // When every queue is empty, the result is an empty string.
    return parts.join(QStringLiteral(", "));
}

void ScriptedDialogs::clear() {
    msg_.clear();
    input_.clear();
    common_.clear();
    // The record of dialogs shown is dropped too, while onUnscripted, whileShown and defaultTitle
    // stay set.
    shown_.clear();
}

}  // namespace ui
