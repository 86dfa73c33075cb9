#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/ui/printing.h"
#include "platform/ui/windowfit.h"
#include "platform/vb/error.h"

namespace ui {

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString titleOr(const QString& title, const QString& fallback) { return title.isEmpty() ? fallback : title; }

// The buttons of a style, in the order vbDefaultButton1..3 count them.
QList<QMessageBox::StandardButton> buttonsOf(int style) {
    switch (style & 7) {
    case vbOKCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case vbYesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case vbYesNo: return {QMessageBox::Yes, QMessageBox::No};
    default: return {QMessageBox::Ok};
    }
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int resultOf(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok: return vbOK;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return vbCancel;
    }
}

// The file list of a file dialog with its sizes and dates in the dialog's language. Qt's file model
// writes them in the system locale, the one the environment names, whatever language the program
// speaks ("5 bytes").
class ListInDialogLanguage : public QIdentityProxyModel {
public:
    ListInDialogLanguage(const QLocale& locale, QObject* parent) : QIdentityProxyModel(parent), locale_(locale) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QModelIndex file = mapToSource(index);
            // A folder's size stays blank.
            if (index.column() == SizeColumn && !files->isDir(file))
                return locale_.formattedDataSize(files->size(file));
            if (index.column() == DateColumn) {
                const QDateTime modified = files->lastModified(file);
                if (modified.isValid()) return locale_.toString(modified, QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int SizeColumn = 1, DateColumn = 3;  // name, size, type, date modified
    QLocale locale_;
};

// Cancel of a common dialog: false, or the cancel error when the control asks for it.
bool cancelled(const CommonDialog& dialog) {
    if (dialog.CancelError) vb::raise(vb::err::CommonDialogCancel);
    return false;
}

// A text taller than the screen leaves room for scrolls in the box, so that the box and its buttons
// stay on the screen (many saves told together, a long list of files).
void scrollsWhenTall(QMessageBox& box, QGridLayout& grid, QWidget* parent) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !screen) return;
    const int room = screen->availableGeometry().height() / 2;
    if (label->sizeHint().height() <= room) return;
    const int at = grid.indexOf(label);
    if (at < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid.getItemPosition(at, &row, &column, &rows, &columns);
    grid.removeWidget(label);
    auto* scroll = new QScrollArea(&box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(label);
    scroll->setFixedHeight(room);
    scroll->setMinimumWidth(std::min(label->sizeHint().width(), screen->availableGeometry().width() * 2 / 3) +
                            scroll->verticalScrollBar()->sizeHint().width());
    grid.addWidget(scroll, row, column, rows, columns);
}

}  // namespace

std::unique_ptr<QMessageBox> buildMessageBox(const MessageBox& box, const QString& defaultTitle,
                                             QWidget* parent) {
    auto mb = std::make_unique<QMessageBox>(parent);
    mb->setWindowTitle(titleOr(box.title, defaultTitle));
    mb->setTextFormat(Qt::PlainText);
    mb->setText(box.text);
    mb->setIcon(iconOf(box.style));
    const auto buttons = buttonsOf(box.style);
    for (auto b : buttons) {
        // The captions of the system's Japanese message boxes, whatever translations are installed.
        QPushButton* button = mb->addButton(b);
        switch (b) {
        case QMessageBox::Ok: button->setText(QStringLiteral("OK")); break;
        case QMessageBox::Cancel: button->setText(QStringLiteral("キャンセル")); break;
        case QMessageBox::Yes: button->setText(QStringLiteral("はい(&Y)")); break;
        case QMessageBox::No: button->setText(QStringLiteral("いいえ(&N)")); break;
        default: break;
        }
    }
    // A default button the box does not have falls back to the first, as the system's boxes do.
    const int want = (box.style >> 8) & 3;
    const auto def = want < buttons.size() ? buttons[want] : buttons.front();
    mb->setDefaultButton(def);
    if (buttons.contains(QMessageBox::Cancel)) mb->setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1) mb->setEscapeButton(QMessageBox::Ok);
    else mb->setEscapeButton(QMessageBox::No);
    // The box sizes itself as it is shown, with a narrower allowance for the caption than the frame
    // needs: a row as wide as the caption keeps the title whole.
    if (auto* grid = qobject_cast<QGridLayout*>(mb->layout())) {
        auto* caption = new QSpacerItem(captionWidth(*mb), 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        grid->addItem(caption, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        scrollsWhenTall(*mb, *grid, parent);
    }
    return mb;
}

int messageBoxResult(const QMessageBox& box, int style) {
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) clicked = box.escapeButton();
    if (!clicked) {
        return (style & 7) == vbOKOnly ? vbOK : (style & 7) == vbYesNo ? vbNo : vbCancel;
    }
    return resultOf(box.standardButton(clicked));
}

int QtDialogs::msgBox(const MessageBox& box) {
    auto mb = buildMessageBox(box, defaultTitle, dialogParent());
    mb->exec();
    return messageBoxResult(*mb, box.style);
}

QString QtDialogs::inputBox(const InputBox& box) {
    QInputDialog dlg(dialogParent());
    dlg.setWindowTitle(titleOr(box.title, defaultTitle));
    dlg.setLabelText(box.prompt);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setTextValue(box.defaultText);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.textValue();
}

QStringList qtNameFilters(const CommonDialog& dialog) {
    QStringList result;
    for (const auto& [text, patterns] : dialog.filters()) {
        QStringList qt;
        for (const QString& p : patterns) qt << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        if (qt.isEmpty()) qt << QStringLiteral("*");
        result << QStringLiteral("%1 (%2)").arg(text, qt.join(QLatin1Char(' ')));
    }
    return result;
}

std::unique_ptr<QFileDialog> buildFileDialog(CommonDialogKind kind, const CommonDialog& dialog, QWidget* parent) {
    auto fd = std::make_unique<QFileDialog>(parent);
    // Qt's own dialog: it lists and matches names without regard to case, as the system expects.
    fd->setOption(QFileDialog::DontUseNativeDialog, true);
    // Japanese throughout: its texts come from the program's translations, its sizes and dates from
    // here.
    fd->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    fd->setProxyModel(new ListInDialogLanguage(fd->locale(), fd.get()));
    fd->setOption(QFileDialog::HideNameFilterDetails, true);
    fd->setFilter(fd->filter() & ~QDir::CaseSensitive);
    if (!dialog.DialogTitle.isEmpty()) fd->setWindowTitle(dialog.DialogTitle);
    if (kind == CommonDialogKind::Save) {
        fd->setAcceptMode(QFileDialog::AcceptSave);
        fd->setFileMode(QFileDialog::AnyFile);
        fd->setOption(QFileDialog::DontConfirmOverwrite, !(dialog.Flags & cdlOFNOverwritePrompt));
    } else {
        fd->setAcceptMode(QFileDialog::AcceptOpen);
        fd->setFileMode((dialog.Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    const QStringList filters = qtNameFilters(dialog);
    if (!filters.isEmpty()) {
        fd->setNameFilters(filters);
        const qsizetype i = (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size()) ? dialog.FilterIndex - 1 : 0;
        fd->selectNameFilter(filters[i]);
    }
    QString folder = dialog.InitDir;
    QString name = dialog.FileName;
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        if (folder.isEmpty()) folder = info.path();
        name = info.fileName();
    }
    if (!folder.isEmpty()) fd->setDirectory(folder);
    if (!name.isEmpty()) fd->selectFile(name);
    return fd;
}

void readFileDialog(const QFileDialog& fileDialog, CommonDialog& dialog) {
    const QStringList files = fileDialog.selectedFiles();
    dialog.FileName = files.isEmpty() ? QString() : files.front();
    // With the details hidden the dialog reports the entry by its text alone.
    const QString selected = fileDialog.selectedNameFilter();
    const QStringList full = qtNameFilters(dialog);
    const auto entries = dialog.filters();
    for (qsizetype i = 0; i < full.size(); ++i) {
        if (selected == full[i] || selected == entries[i].first.trimmed()) {
            dialog.FilterIndex = static_cast<int>(i) + 1;
            break;
        }
    }
}

std::unique_ptr<QPrintDialog> buildPrintDialog(QPrinter& printer, QWidget* parent) {
    auto pd = std::make_unique<QPrintDialog>(&printer, parent);
    auto* browse = pd->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* file = pd->findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = pd->findChild<QComboBox*>(QStringLiteral("printers"));
    if (!browse || !file || !printers) return pd;
    // The PDF file is looked for in the program's own save dialog; the name chosen there picks the
    // PDF entry, the last of the printer list, as Qt's own browser does.
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, pd.get(), [dialog = pd.get(), file, printers] {
        CommonDialog target;
        target.DialogTitle = QStringLiteral("ファイルへ出力");
        target.FileName = file->text();
        auto fd = buildFileDialog(CommonDialogKind::Save, target, dialog);
        if (fd->exec() != QDialog::Accepted || fd->selectedFiles().isEmpty()) return;
        file->setText(fd->selectedFiles().front());
        printers->setCurrentIndex(printers->count() - 1);
    });
    return pd;
}

bool QtDialogs::show(CommonDialogKind kind, CommonDialog& dialog) {
    switch (kind) {
    case CommonDialogKind::Open:
    case CommonDialogKind::Save: {
        auto fd = buildFileDialog(kind, dialog, dialogParent());
        if (fd->exec() != QDialog::Accepted || fd->selectedFiles().isEmpty()) return cancelled(dialog);
        readFileDialog(*fd, dialog);
        return true;
    }
    // The colour, font and printer dialogs carry their own titles: the control's title is the file
    // dialogs' (the last one set stays on the control, and would name the wrong dialog here).
    case CommonDialogKind::Color: {
        QColorDialog dlg(dialog.Color.isValid() ? dialog.Color : QColor(Qt::white), dialogParent());
        if (dlg.exec() != QDialog::Accepted) return cancelled(dialog);
        dialog.Color = dlg.selectedColor();
        return true;
    }
    case CommonDialogKind::Font: {
        QFont initial;
        if (!dialog.FontName.isEmpty()) initial.setFamily(dialog.FontName);
        if (dialog.FontSize > 0) initial.setPointSizeF(dialog.FontSize);
        initial.setBold(dialog.FontBold);
        initial.setItalic(dialog.FontItalic);
        QFontDialog dlg(initial, dialogParent());
        if (dlg.exec() != QDialog::Accepted) return cancelled(dialog);
        const QFont f = dlg.selectedFont();
        dialog.FontName = f.family();
        dialog.FontSize = f.pointSizeF();
        dialog.FontBold = f.bold();
        dialog.FontItalic = f.italic();
        return true;
    }
    case CommonDialogKind::Printer: {
        // The dialog opens on the last choice: the PDF file or the printer, the page and the rest.
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, dialog);
        auto dlg = buildPrintDialog(printer, dialogParent());
        if (dlg->exec() != QDialog::Accepted) return cancelled(dialog);
        readPrinter(printer, dialog);
        return true;
    }
    }
    return false;
}

}  // namespace ui
