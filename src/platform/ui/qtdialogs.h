#pragma once
// The dialog seam on Qt Widgets: real message boxes, input boxes and common dialogs.
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <memory>

#include "platform/dialogs/dialogs.h"

namespace ui {

class QtDialogs : public Dialogs {
public:
    int msgBox(const MessageBox& box) override;
    QString inputBox(const InputBox& box) override;
    bool show(CommonDialogKind kind, CommonDialog& dialog) override;
};

// The dialogs QtDialogs shows, built without being shown so they can be checked.

// A message box with the style's buttons (OK, OK-Cancel, Yes-No, Yes-No-Cancel), icon and default
// button, the text as plain text and the title (defaultTitle when the box has none), at least as
// wide as its caption needs.
std::unique_ptr<QMessageBox> buildMessageBox(const MessageBox& box, const QString& defaultTitle,
                                             QWidget* parent = nullptr);
// The answer of a box after exec(): vbOK, vbCancel, vbYes or vbNo. A box closed without a button
// answers as its escape button would.
int messageBoxResult(const QMessageBox& box, int style);

// Filter converted to Qt's name filters ("text (pattern pattern)"), one per entry. "*.*" becomes
// "*" so that names without an extension are listed as under "All files"; the file dialog matches
// the patterns without regard to case.
QStringList qtNameFilters(const CommonDialog& dialog);
// An open or save dialog set up from the control: title, filters with FilterIndex selected, the
// folder (InitDir, else the folder of FileName) and the preset file name. The open dialog accepts a
// name that does not exist unless cdlOFNFileMustExist is set; the save dialog asks before replacing
// only with cdlOFNOverwritePrompt. No extension is appended to a typed name. The dialog speaks
// Japanese: its locale is Japanese and its file list gives the sizes and dates in it.
std::unique_ptr<QFileDialog> buildFileDialog(CommonDialogKind kind, const CommonDialog& dialog,
                                             QWidget* parent = nullptr);
// After an accepted file dialog: FileName (full path) and FilterIndex (1-based).
void readFileDialog(const QFileDialog& fileDialog, CommonDialog& dialog);
// Qt's printer dialog on the printer, its output file looked for in the program's save dialog (as
// buildFileDialog makes it, no overwrite question: the printer dialog asks that itself on OK).
std::unique_ptr<QPrintDialog> buildPrintDialog(QPrinter& printer, QWidget* parent = nullptr);

}  // namespace ui
