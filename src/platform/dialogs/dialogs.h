#pragma once
// The dialog seam: every message box, input box and common dialog of the system goes through one
// Dialogs object. QtDialogs shows real windows; ScriptedDialogs (tests) answers from a queue.
#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>

namespace ui {

// MsgBox buttons, icons and answers, with the runtime's values. Plain int constants, so a style is
// written as the system writes it: vbYesNo + vbQuestion + vbDefaultButton2.
using MsgButtons = int;
inline constexpr MsgButtons vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4;
using MsgIcon = int;
inline constexpr MsgIcon vbNoIcon = 0, vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
using MsgDefault = int;
inline constexpr MsgDefault vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512;
using MsgResult = int;
inline constexpr MsgResult vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7;

struct MessageBox {
    QString text;
    int style = vbOKOnly;  // buttons + icon + default button, as MsgBox takes them
    QString title;         // empty: the application's default title
};

struct InputBox {
    QString prompt;
    QString title;
    QString defaultText;
};

enum class CommonDialogKind { Open, Save, Color, Font, Printer };

// The state of the common dialog control (CmDlog1 and friends); show*() fill in the results.
struct CommonDialog {
    QString DialogTitle;
    QString Filter;          // "text|pattern|text|pattern", patterns like "*.SHP" (case-insensitive)
    int FilterIndex = 1;     // 1-based
    QString FileName;
    QString InitDir;
    bool CancelError = false;  // Cancel raises the common-dialog cancel error (32755)
    int Flags = 0;
    QColor Color;
    QString FontName;
    double FontSize = 9;
    bool FontBold = false;
    bool FontItalic = false;
    int Copies = 1;
    int Orientation = 1;     // 1 portrait, 2 landscape
    // The printer dialog's choice of where pages go: a PDF file (PrintFile), else the printer
    // PrinterName (empty: the system's default printer). Cancel leaves both as they were.
    QString PrinterName;
    QString PrintFile;
    // The rest of the print as the printer dialog left it; each is the printer's own until a dialog
    // chose it. The page: its paper and margins (its orientation is Orientation's); invalid: the
    // printer's own page.
    QPageLayout PageLayout;
    int ColorMode = 0;   // 1 grey scale, 2 colour
    int Duplex = 0;      // 1 one side, 2 both sides bound on the long side, 3 on the short side
    int Resolution = 0;  // dots per inch

    // The (description, patterns) pairs of Filter. Patterns within one entry are separated by ";";
    // a description without its pattern part is dropped.
    QList<QPair<QString, QStringList>> filters() const;
    // The patterns of the entry FilterIndex selects (the first entry when the index is out of range);
    // empty when Filter holds no entry.
    QStringList selectedPatterns() const;
    // Whether the file name (its last path component) matches the selected entry; true without a filter.
    bool matchesSelectedFilter(const QString& fileName) const;
};

// Common-dialog flags the dialogs honour (the control's Flags values).
enum CommonDialogFlags {
    cdlOFNOverwritePrompt = 0x2,   // save: ask before replacing an existing file
    cdlOFNFileMustExist = 0x1000,  // open: only existing files
    cdlCFScreenFonts = 0x1,
    cdlCFPrinterFonts = 0x2,
};

// Whether a file name matches one pattern as the system's file dialogs match it: "*" and "?"
// wildcards, no regard to case, "*.*" matches every name (with or without an extension).
bool matchesPattern(const QString& fileName, const QString& pattern);
bool matchesAnyPattern(const QString& fileName, const QStringList& patterns);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns vbOK / vbYes / vbNo / vbCancel.
    virtual int msgBox(const MessageBox& box) = 0;
    // Returns the typed text; empty on Cancel (as InputBox does).
    virtual QString inputBox(const InputBox& box) = 0;
    // Returns false on Cancel; when CancelError is set, Cancel raises vb::Error 32755 instead.
    virtual bool show(CommonDialogKind kind, CommonDialog& dialog) = 0;

    // Convenience with the runtime's argument order.
    int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {}) {
        return msgBox({text, style, title});
    }
    bool ShowOpen(CommonDialog& d) { return show(CommonDialogKind::Open, d); }
    // The save dialog and the printer dialog give the file they name (FileName; the printer's
    // PrintFile, empty when the pages go to a printer) to refusesTarget before the caller sees it.
    bool ShowSave(CommonDialog& d) { return showTarget(CommonDialogKind::Save, d); }
    bool ShowColor(CommonDialog& d) { return show(CommonDialogKind::Color, d); }
    bool ShowFont(CommonDialog& d) { return show(CommonDialogKind::Font, d); }
    bool ShowPrinter(CommonDialog& d) { return showTarget(CommonDialogKind::Printer, d); }

    // The default title of message boxes shown without one.
    QString defaultTitle;
    // Why a file that a save or the printer dialog's answer names may not be written, or empty (the
    // program refuses its working folder). A refused answer is told in a message box (the reason,
    // OK only) and is a Cancel to its caller: the dialog's state stays as it was before the dialog,
    // and with CancelError the cancel error is raised. Unset: every answer stands.
    std::function<QString(const QString& path)> refusesTarget;

private:
    bool showTarget(CommonDialogKind kind, CommonDialog& d);
};

}  // namespace ui
