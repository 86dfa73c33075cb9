/*
 * Tests the dialog layer built on Qt widgets: message boxes made from a style number and the
 * answers read from them, the input box, file dialogs built from a CommonDialog and read back into
 * it, the colour and font dialogs, and the printer dialog together with setUpPrinter and
 * readPrinter. The builder functions are checked directly on the dialogs they return, often
 * without showing them. The QtDialogs methods are run end to end, and they block in exec().
 * whenModal queues an action that runs once a modal widget is up, so it must be called before the
 * call that opens the dialog. KeepingPrinter swaps in an engine that stores every property, so
 * double-sided settings can be read back.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <tuple>

#include "platform/ui/printing.h"
#include "platform/ui/qtdialogs.h"
#include "platform/vb/error.h"
#include "support/app.h"

namespace {

using namespace ui;

// Each test first makes sure an application object exists, because every dialog here is a widget.
class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { vtest::ensureApp(); }

    // Runs act on the modal dialog as soon as it is up (the dialogs block in exec()).
    static void whenModal(std::function<void(QWidget*)> act) {
        // The timer lives on the heap because whenModal returns before the dialog opens. Its ticks
        // arrive from inside the dialog's own exec() loop, and once it has acted it deletes itself
        // through deleteLater.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                // The timer stops before act runs. act may open a nested modal dialog (as the
                // paper test does), and a timer still running would fire inside that nested loop
                // and act on the wrong dialog.
                timer->stop();
                timer->deleteLater();
                act(w);
            }
        });
        timer->start();
    }

    // The size and date columns of a file's row in a file dialog's list, once the list shows it.
    static std::pair<QString, QString> sizeAndDate(QFileDialog& fd, const QString& name) {
        QString size, date;
        // The detail view is found by its object name in the non-native file dialog. If it is
        // missing, the EXPECT below fails and an empty pair is returned.
        auto* view = fd.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        EXPECT_NE(view, nullptr);
        if (!view) return {};
        // QFileSystemModel fills its rows asynchronously, so the view is polled for up to 3000 ms
        // until the named row shows a date.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                if (view->model()->index(r, 0, root).data().toString() == name) {
                    // In QFileSystemModel's layout, column 1 is the size and column 3 the
                    // modification date; column 2 is the type.
                    size = view->model()->index(r, 1, root).data().toString();
                    date = view->model()->index(r, 3, root).data().toString();
                }
            }
            return !date.isEmpty();
        }, 3000));
        return {size, date};
    }
};

TEST_F(QtDialogsTest, MessageBoxFromStyle) {
    using SB = QMessageBox::StandardButton;
    // Each style sums a button set, an icon and a default-button value. The expected escape button
    // is Cancel when there is one, else No, else OK. For example, vbYesNo alone has Yes as default
    // and No as escape.
    struct Case {
        int style;
        QMessageBox::StandardButtons buttons;
        SB defaultButton;
        SB escapeButton;
        QMessageBox::Icon icon;
    } cases[] = {
        {vbOKOnly, SB::Ok, SB::Ok, SB::Ok, QMessageBox::NoIcon},
        {vbOKOnly + vbInformation, SB::Ok, SB::Ok, SB::Ok, QMessageBox::Information},
        {vbOKCancel + vbExclamation + vbDefaultButton2, SB::Ok | SB::Cancel, SB::Cancel, SB::Cancel, QMessageBox::Warning},
        {vbYesNo + vbQuestion + vbDefaultButton2, SB::Yes | SB::No, SB::No, SB::No, QMessageBox::Question},
        {vbYesNo, SB::Yes | SB::No, SB::Yes, SB::No, QMessageBox::NoIcon},
        {vbYesNoCancel + vbCritical + vbDefaultButton2, SB::Yes | SB::No | SB::Cancel, SB::No, SB::Cancel,
         QMessageBox::Critical},
        {vbYesNoCancel + vbDefaultButton3, SB::Yes | SB::No | SB::Cancel, SB::Cancel, SB::Cancel, QMessageBox::NoIcon},
        {vbYesNo + vbDefaultButton3, SB::Yes | SB::No, SB::Yes, SB::No, QMessageBox::NoIcon},  // no third button
    };
    for (const auto& c : cases) {
        // The first argument holds text, style and title; an empty title means the second
        // argument, the default title, is used.
        auto mb = buildMessageBox({QStringLiteral("指定のVPJファイルが既に存在します、上書きしますか？"), c.style, {}},
                                  QStringLiteral("VelmsLt"));
        // The style is streamed with each check so a failure names its case.
        EXPECT_EQ(mb->standardButtons(), c.buttons) << c.style;
        ASSERT_NE(mb->defaultButton(), nullptr) << c.style;
        EXPECT_EQ(mb->standardButton(mb->defaultButton()), c.defaultButton) << c.style;
        ASSERT_NE(mb->escapeButton(), nullptr) << c.style;
        EXPECT_EQ(mb->standardButton(mb->escapeButton()), c.escapeButton) << c.style;
        EXPECT_EQ(mb->icon(), c.icon) << c.style;
        EXPECT_EQ(mb->windowTitle(), QStringLiteral("VelmsLt")) << c.style;
        EXPECT_EQ(mb->text(), QStringLiteral("指定のVPJファイルが既に存在します、上書きしますか？"));
    }
    // The standard buttons are expected to carry Japanese texts, with the Yes and No mnemonics
    // written as (&Y) and (&N).
    auto ync = buildMessageBox({QStringLiteral("x"), vbYesNoCancel, {}}, QStringLiteral("VelmsLt"));
    EXPECT_EQ(ync->button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(ync->button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    EXPECT_EQ(ync->button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // A title in the request overrides the default title. The text holds markup characters so the
    // plain-text format can be checked.
    auto titled = buildMessageBox({QStringLiteral("<b>a&b</b>"), vbYesNo, QStringLiteral("VPJファイル上書き確認")},
                                  QStringLiteral("VelmsLt"));
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("VPJファイル上書き確認"));
    EXPECT_EQ(titled->textFormat(), Qt::PlainText);  // texts with file names are never read as markup
}

TEST_F(QtDialogsTest, MessageBoxAnswers) {
    struct Case {
        int style;
        // With no click the box is never shown, so the answer has to come from the box's escape
        // button alone.
        QMessageBox::StandardButton click;  // NoButton: closed with Escape
        int answer;
    } cases[] = {
        {vbYesNo, QMessageBox::Yes, vbYes},        {vbYesNo, QMessageBox::No, vbNo},
        {vbYesNo, QMessageBox::NoButton, vbNo},    {vbYesNoCancel, QMessageBox::NoButton, vbCancel},
        {vbOKCancel, QMessageBox::Ok, vbOK},       {vbOKOnly, QMessageBox::NoButton, vbOK},
        {vbYesNoCancel, QMessageBox::Cancel, vbCancel},
    };
    for (const auto& c : cases) {
        auto mb = buildMessageBox({QStringLiteral("text"), c.style, {}}, QStringLiteral("VelmsLt"));
        if (c.click != QMessageBox::NoButton) {
            // click() marks the button as the clicked one without the box ever being shown or run.
            mb->button(c.click)->click();
        }
        EXPECT_EQ(messageBoxResult(*mb, c.style), c.answer) << c.style << " " << c.click;
    }
}

// A text of many paragraphs (many saves told together) scrolls inside the box: the box and its OK
// button stay on the screen, every line can be read, and a short text is shown as before. Before,
// the box grew past the screen's edge and its OK lay below it.
TEST_F(QtDialogsTest, AMessageTallerThanTheScreenScrollsInItsBox) {
    // Each paragraph is one line of text plus three paths, so four lines. Joined with blank lines,
    // 40 paragraphs make 40 × 4 + 39 = 199 lines.
    QStringList paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs << QStringLiteral("別の VelmsLt が次のファイルを保存しているため、保存が終わるまで何もしません：\n/data/d%1/pts.shp\n"
                                     "/data/d%1/pts.shx\n/data/d%1/pts.dbf")
                          .arg(i);
    // The available geometry leaves out panels such as a taskbar, so it is the height the box
    // really has.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The short run checks that a text of one paragraph is not put into a scroll area.
    for (const bool tall : {true, false}) {
        SCOPED_TRACE(tall ? "tall" : "short");
        auto mb = buildMessageBox({tall ? paragraphs.join("\n\n") : paragraphs.front(), vbOKOnly | vbExclamation, {}},
                                  QStringLiteral("VelmsLt"));
        mb->show();
        // Processing events lets the layout settle before the box's frame is measured.
        QApplication::processEvents();
        EXPECT_LE(mb->frameGeometry().height(), screen.height());
        // qt_msgbox_label is the object name of QMessageBox's text label.
        auto* label = mb->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), tall ? paragraphs.join("\n\n") : paragraphs.front());
        // QScrollArea::setWidget places the label under the scroll area's viewport, so the scroll
        // area, when there is one, is the label's grandparent.
        EXPECT_EQ(qobject_cast<QScrollArea*>(label->parentWidget() ? label->parentWidget()->parentWidget() : nullptr) != nullptr, tall);
        QAbstractButton* ok = mb->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        // The bottom edge of OK, mapped into the box's coordinates, must lie within the box's
        // height.
        EXPECT_LE(ok->mapTo(mb.get(), QPoint(0, ok->height())).y(), mb->height());
        mb->hide();
    }
}

TEST_F(QtDialogsTest, MsgBoxShowsAndReturnsTheClickedButton) {
    QtDialogs d;
    // The title is used because the MsgBox call passes none.
    d.defaultTitle = QStringLiteral("VelmsLt");
    QString title;
    whenModal([&](QWidget* w) {
        auto* mb = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(mb, nullptr);
        title = mb->windowTitle();
        // Return presses the default button, which vbDefaultButton2 makes No. The expected answer
        // is therefore vbNo, not vbYes.
        QTest::keyClick(mb, Qt::Key_Return);  // the default button
    });
    EXPECT_EQ(d.MsgBox(QStringLiteral("上書きしますか？"), vbYesNo + vbQuestion + vbDefaultButton2), vbNo);
    EXPECT_EQ(title, QStringLiteral("VelmsLt"));
}

TEST_F(QtDialogsTest, InputBoxCancelGivesEmptyText) {
    QtDialogs d;
    // A cancelled input box returns an empty string, the same as an empty entry would.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(d.inputBox({QStringLiteral("名前"), {}, QStringLiteral("Theme1")}), QString());
    whenModal([](QWidget* w) {
        auto* in = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(in, nullptr);
        // The third field of the request is expected as the text the dialog starts with.
        EXPECT_EQ(in->textValue(), QStringLiteral("Theme1"));
        in->setTextValue(QStringLiteral("道路"));
        in->accept();
    });
    EXPECT_EQ(d.inputBox({QStringLiteral("名前"), {}, QStringLiteral("Theme1")}), QStringLiteral("道路"));
}

TEST_F(QtDialogsTest, FileDialogFromTheControl) {
    CommonDialog cd;
    cd.DialogTitle = QStringLiteral("新規ファイル名の設定");
    // The Filter holds description|patterns pairs, with patterns split by ';'. qtNameFilters turns
    // "SHP files (*.SHP)|*.SHP;*.shx" into "SHP files (*.SHP) (*.SHP *.shx)", and "*.*" becomes
    // "*".
    cd.Filter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP;*.shx");
    // FilterIndex counts from 1, so 2 picks the SHP entry.
    cd.FilterIndex = 2;
    cd.InitDir = QStringLiteral("/tmp");
    cd.FileName = QStringLiteral("THEME3");
    EXPECT_EQ(qtNameFilters(cd),
              (QStringList{QStringLiteral("All files(*.*) (*)"), QStringLiteral("SHP files (*.SHP) (*.SHP *.shx)")}));

    auto open = buildFileDialog(CommonDialogKind::Open, cd);
    EXPECT_EQ(open->windowTitle(), QStringLiteral("新規ファイル名の設定"));
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::AnyFile);  // a new name may be picked
    EXPECT_EQ(open->nameFilters(), qtNameFilters(cd));
    EXPECT_EQ(open->selectedNameFilter(), QStringLiteral("SHP files (*.SHP)"));  // shown as the system words it
    CommonDialog back = cd;
    // The index is zeroed so that only readFileDialog can put the 2 back.
    back.FilterIndex = 0;
    readFileDialog(*open, back);
    EXPECT_EQ(back.FilterIndex, 2);
    EXPECT_EQ(open->directory().absolutePath(), QStringLiteral("/tmp"));
    // The non-native dialog is required so the tests can find and drive its child widgets.
    EXPECT_TRUE(open->testOption(QFileDialog::DontUseNativeDialog));

    cd.Flags = cdlOFNFileMustExist;
    // cdlOFNFileMustExist narrows Open to existing files only.
    EXPECT_EQ(buildFileDialog(CommonDialogKind::Open, cd)->fileMode(), QFileDialog::ExistingFile);

    cd.Flags = 0;
    cd.FilterIndex = 7;  // out of range: the first entry
    auto save = buildFileDialog(CommonDialogKind::Save, cd);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));  // the system asks its own question
    back.FilterIndex = 0;
    readFileDialog(*save, back);
    EXPECT_EQ(back.FilterIndex, 1);
    // With no default suffix, a typed name gets no extension; the answers test checks this with
    // "NEW".
    EXPECT_TRUE(save->defaultSuffix().isEmpty());
    cd.Flags = cdlOFNOverwritePrompt;
    EXPECT_FALSE(buildFileDialog(CommonDialogKind::Save, cd)->testOption(QFileDialog::DontConfirmOverwrite));

    // A preset path names the folder and the file.
    CommonDialog preset;
    // No InitDir is set, so the folder of the full path in FileName becomes the dialog's
    // directory.
    preset.FileName = QStringLiteral("/var/tmp/x.vpj");
    EXPECT_EQ(buildFileDialog(CommonDialogKind::Save, preset)->directory().absolutePath(), QStringLiteral("/var/tmp"));
}

TEST_F(QtDialogsTest, FileDialogListsPatternsWithoutRegardToCase) {
    QTemporaryDir dir;
    // The same pattern comes in three letter cases, plus one file the SHP filter must not match.
    for (const char* name : {"lower.shp", "UPPER.SHP", "Mixed.Shp", "other.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CommonDialog cd;
    cd.Filter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
    cd.FilterIndex = 2;
    cd.InitDir = dir.path();
    auto fd = buildFileDialog(CommonDialogKind::Open, cd);
    fd->show();
    auto* view = fd->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    QStringList listed;
    const auto collect = [&] {
        listed.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r) {
            const QModelIndex i = view->model()->index(r, 0, root);
            // Files that do not match the filter may still be listed, greyed out, so only enabled
            // rows are counted as matched.
            if (i.flags() & Qt::ItemIsEnabled) listed << i.data().toString();
        }
        // The default sort is case-sensitive by code point, so uppercase comes first: "Mixed.Shp",
        // "UPPER.SHP", "lower.shp".
        listed.sort();
        // Waiting for three rows lets the asynchronous model finish.
        return listed.size() >= 3;
    };
    EXPECT_TRUE(QTest::qWaitFor(collect, 3000));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Mixed.Shp"), QStringLiteral("UPPER.SHP"), QStringLiteral("lower.shp")}));
    fd->hide();
}

// The file list gives its sizes and dates in Japanese, whatever locale the environment names.
TEST_F(QtDialogsTest, FileDialogShowsDatesAndSizesInJapanese) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("roads.shp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("12345"), 5);
    // A buffered write that was flushed after setFileTime would move the modification time again.
    ASSERT_TRUE(f.flush());  // before the time is set
    const QDateTime modified(QDate(2021, 3, 4), QTime(17, 6));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    f.close();
    CommonDialog cd;
    cd.Filter = QStringLiteral("SHP files (*.SHP)|*.SHP");
    cd.InitDir = dir.path();
    auto fd = buildFileDialog(CommonDialogKind::Open, cd);
    // The dialog's locale is expected to be Japanese whatever the environment's locale is.
    EXPECT_EQ(fd->locale().language(), QLocale::Japanese);
    fd->show();
    const auto [size, date] = sizeAndDate(*fd, QStringLiteral("roads.shp"));
    // The date reads year/month/day with a 24-hour time: 17:06 stays 17:06.
    EXPECT_EQ(date, QStringLiteral("2021/03/04 17:06")) << date.toStdString();
    EXPECT_EQ(size, QStringLiteral("5 バイト")) << size.toStdString();
    fd->hide();
}

TEST_F(QtDialogsTest, FileDialogAnswersAndCancel) {
    QTemporaryDir dir;
    QtDialogs d;
    CommonDialog cd;
    cd.Filter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
    cd.FilterIndex = 2;
    cd.InitDir = dir.path();
    // With CancelError set, Cancel is expected to throw vb::Error carrying CommonDialogCancel, not
    // to return false.
    cd.CancelError = true;

    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    int number = 0;
    try {
        d.show(CommonDialogKind::Save, cd);
    } catch (const vb::Error& e) {
        number = e.Number();
    }
    EXPECT_EQ(number, vb::err::CommonDialogCancel);

    cd.CancelError = false;
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(d.show(CommonDialogKind::Save, cd));

    whenModal([](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        // Picking the first filter, All files, means FilterIndex reads back as 1.
        fd->selectNameFilter(fd->nameFilters().at(0));
        fd->selectFile(QStringLiteral("NEW"));
        // The name is accepted through the dialog's own accept, so it is resolved against the
        // dialog's directory, giving dir/NEW.
        QMetaObject::invokeMethod(fd, "accept");
    });
    ASSERT_TRUE(d.show(CommonDialogKind::Save, cd));
    EXPECT_EQ(cd.FileName, dir.filePath(QStringLiteral("NEW")));  // no extension added
    EXPECT_EQ(cd.FilterIndex, 1);
}

TEST_F(QtDialogsTest, ColourDialogCancelAndChoice) {
    QtDialogs d;
    CommonDialog cd;
    cd.Color = QColor(1, 2, 3);
    cd.CancelError = true;
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // A cancelled colour dialog with CancelError throws and leaves Color as it was.
    EXPECT_THROW(d.show(CommonDialogKind::Color, cd), vb::Error);
    EXPECT_EQ(cd.Color, QColor(1, 2, 3));
    whenModal([](QWidget* w) {
        auto* cdlg = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(cdlg, nullptr);
        // The dialog is expected to open on the control's colour.
        EXPECT_EQ(cdlg->currentColor(), QColor(1, 2, 3));
        cdlg->setCurrentColor(QColor(0xC0, 0xFF, 0xFF));
        cdlg->accept();
    });
    ASSERT_TRUE(d.show(CommonDialogKind::Color, cd));
    EXPECT_EQ(cd.Color, QColor(0xC0, 0xFF, 0xFF));
}

TEST_F(QtDialogsTest, FontDialogStartsFromTheControlAndWritesBack) {
    QtDialogs d;
    CommonDialog cd;
    // These flags are passed along; the test then checks that the font dialog opens at FontSize
    // and that the result is written back.
    cd.Flags = cdlCFScreenFonts | cdlCFPrinterFonts;
    cd.FontName = QFont().family();
    cd.FontSize = 11;
    cd.FontBold = true;
    cd.CancelError = true;
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_THROW(d.ShowFont(cd), vb::Error);
    QFont chosen;
    whenModal([&chosen](QWidget* w) {
        auto* fdlg = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(fdlg, nullptr);
        EXPECT_EQ(fdlg->currentFont().pointSizeF(), 11);
        QFont f = fdlg->currentFont();
        f.setPointSizeF(14);
        f.setItalic(true);
        fdlg->setCurrentFont(f);
        // The font is read back after setCurrentFont, because the fonts installed may not hold the
        // exact family or style asked for.
        chosen = fdlg->currentFont();  // what the fonts at hand allow
        fdlg->accept();
    });
    ASSERT_TRUE(d.ShowFont(cd));
    // The size is compared exactly. Name, bold and italic are compared with what the dialog
    // actually held.
    EXPECT_EQ(cd.FontSize, 14);
    EXPECT_EQ(cd.FontName, chosen.family());
    EXPECT_EQ(cd.FontBold, chosen.bold());
    EXPECT_EQ(cd.FontItalic, chosen.italic());
    EXPECT_FALSE(cd.FontName.isEmpty());
}

// The title that a file dialog set stays on the control (the new theme's "新規ファイル名の設定"):
// the colour, font and printer dialogs shown from it after that keep their own titles.
TEST_F(QtDialogsTest, OnlyTheFileDialogsTakeTheControlsTitle) {
    const CommonDialogKind kinds[] = {CommonDialogKind::Color, CommonDialogKind::Font, CommonDialogKind::Printer};
    for (CommonDialogKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // A fresh QtDialogs and CommonDialog are made for each call, so no title can carry over
        // between the two runs.
        auto titleShown = [kind](const QString& controlTitle) {
            QtDialogs d;
            CommonDialog cd;
            cd.DialogTitle = controlTitle;
            QString title;
            whenModal([&title](QWidget* w) {
                title = w->windowTitle();
                qobject_cast<QDialog*>(w)->reject();
            });
            // The return value is ignored because only the title shown matters here.
            d.show(kind, cd);
            return title;
        };
        // An empty control title shows the dialog's own title, which becomes the reference the
        // second run must match.
        const QString own = titleShown({});
        EXPECT_FALSE(own.isEmpty());
        EXPECT_EQ(titleShown(QStringLiteral("新規ファイル名の設定")), own);
    }
}

// The printer dialog opens on the last choice, Cancel keeps it, OK reads it back; the file dialogs'
// FileName is not the printer's.
TEST_F(QtDialogsTest, PrinterDialogKeepsThePdfChoice) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QtDialogs d;
    CommonDialog cd;
    cd.FileName = QStringLiteral("keep");
    cd.PrintFile = pdf;
    // Orientation 2 is landscape, as the printer table below traces.
    cd.Orientation = 2;
    QString shown;
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // Cancel returns false and leaves PrintFile as it was.
    EXPECT_FALSE(d.ShowPrinter(cd));
    EXPECT_EQ(cd.PrintFile, pdf);
    whenModal([&shown](QWidget* w) {
        auto* pd = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(pd, nullptr);
        shown = pd->printer()->outputFileName();
        pd->accept();
    });
    ASSERT_TRUE(d.ShowPrinter(cd));
    EXPECT_EQ(shown, pdf);
    EXPECT_EQ(cd.PrintFile, pdf);
    EXPECT_EQ(cd.Orientation, 2);
    // The printer dialog does not write to FileName.
    EXPECT_EQ(cd.FileName, QStringLiteral("keep"));

    // A printer the system does not have is nothing to print on.
    QPrinter printer;
    cd.PrintFile.clear();
    cd.PrinterName = QStringLiteral("no-such-printer");
    // With no PrintFile and an unknown printer name, setUpPrinter reports false.
    EXPECT_FALSE(setUpPrinter(printer, cd));
}

// The printer dialog's "..." looks for the PDF file in the program's own save dialog, Japanese with
// its sizes and dates, opening on the file the dialog names; the name chosen there becomes the
// printer dialog's file, with the PDF entry picked.
TEST_F(QtDialogsTest, PrintDialogLooksForItsFileInTheProgramsFileDialog) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("old.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("12345"), 5);
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(17, 6)), QFileDevice::FileModificationTime));
    f.close();
    QPrinter printer(QPrinter::HighResolution);
    // The output file is set so the browse dialog should open with this file selected.
    printer.setOutputFileName(f.fileName());
    auto pd = buildPrintDialog(printer);
    pd->show();
    // fileBrowser, filename and printers are object names of child widgets inside Qt's print
    // dialog.
    auto* browse = pd->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* file = pd->findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = pd->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_TRUE(browse && file && printers);
    QString title, selected, size, date;
    QLocale::Language language = QLocale::AnyLanguage;
    whenModal([&](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        title = fd->windowTitle();
        language = fd->locale().language();
        selected = fd->selectedFiles().value(0);
        std::tie(size, date) = sizeAndDate(*fd, QStringLiteral("old.pdf"));
        fd->selectFile(dir.filePath(QStringLiteral("new.pdf")));
        static_cast<QDialog*>(fd)->accept();
    });
    // The click runs the nested save dialog modally, and the queued act runs inside it before
    // click() returns.
    browse->click();
    EXPECT_EQ(title, QStringLiteral("ファイルへ出力"));
    EXPECT_EQ(language, QLocale::Japanese);
    EXPECT_EQ(selected, f.fileName());
    EXPECT_EQ(size, QStringLiteral("5 バイト")) << size.toStdString();
    EXPECT_EQ(date, QStringLiteral("2021/03/04 17:06")) << date.toStdString();
    EXPECT_EQ(file->text(), dir.filePath(QStringLiteral("new.pdf")));
    // Choosing a file is expected to select the last entry of the printer list, the PDF entry.
    EXPECT_EQ(printers->currentIndex(), printers->count() - 1);
    pd->hide();
}

// What the user sets up in the printer dialog stays with the choice: the paper picked in the
// printer's properties and grey scale in its options; the next dialog opens on them.
TEST_F(QtDialogsTest, PrinterDialogKeepsThePaperAndColourModeChosen) {
    QTemporaryDir dir;
    QtDialogs d;
    CommonDialog cd;
    cd.PrintFile = dir.filePath(QStringLiteral("map.pdf"));
    whenModal([](QWidget* w) {
        auto* pd = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(pd, nullptr);
        auto* grey = pd->findChild<QAbstractButton*>(QStringLiteral("grayscale"));
        ASSERT_NE(grey, nullptr);
        // Clicking the grey-scale button is expected to show up as ColorMode 1 after OK.
        grey->click();
        auto* properties = pd->findChild<QAbstractButton*>(QStringLiteral("properties"));
        ASSERT_NE(properties, nullptr);
        // The properties open modally: A3 there, and OK.
        whenModal([](QWidget* shown) {
            auto* paper = shown->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            // The A3 entry is looked up by its QPageSize name; -1 means the combo box does not
            // list it.
            const int a3 = paper ? paper->findText(QPageSize::name(QPageSize::A3)) : -1;
            EXPECT_GE(a3, 0);
            if (a3 >= 0) paper->setCurrentIndex(a3);
            qobject_cast<QDialog*>(shown)->accept();
        });
        properties->click();
        pd->accept();
    });
    ASSERT_TRUE(d.ShowPrinter(cd));
    EXPECT_EQ(cd.PageLayout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(cd.ColorMode, 1);
    QPageSize::PageSizeId paper = QPageSize::A4;
    bool grey = false;
    // The dialog is opened a second time to check that it starts on the A3 paper and grey scale
    // kept from the first run.
    whenModal([&](QWidget* w) {
        auto* pd = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(pd, nullptr);
        paper = pd->printer()->pageLayout().pageSize().id();
        grey = pd->findChild<QAbstractButton*>(QStringLiteral("grayscale"))->isChecked();
        pd->reject();
    });
    EXPECT_FALSE(d.ShowPrinter(cd));
    EXPECT_EQ(paper, QPageSize::A3);
    EXPECT_TRUE(grey);
}

// A printer of the system as far as its settings go: it keeps what it is told (the PDF writer has no
// double-sided printing).
class KeepingEngine : public QPrintEngine, public QPaintEngine {
public:
    // Every property is kept by key; a key never set gives back an invalid QVariant.
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { kept_[key] = value; }
    QVariant property(PrintEnginePropertyKey key) const override { return kept_.value(key); }
    bool newPage() override { return true; }
    bool abort() override { return false; }
    // Painting does nothing and every metric is 1, because only the settings are used.
    int metric(QPaintDevice::PaintDeviceMetric) const override { return 1; }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return User; }

private:
    QMap<int, QVariant> kept_;
};

class KeepingPrinter : public QPrinter {
public:
    KeepingPrinter() {
        // setOutputFormat installs the format's own engines, so it has to come before setEngines
        // or it would replace this engine.
        setOutputFormat(QPrinter::PdfFormat);  // stays: a PDF file is asked for below
        // One object serves as both the print engine and the paint engine.
        setEngines(&engine_, &engine_);
    }

private:
    KeepingEngine engine_;
};

// The printer takes each setting the choice holds and gives it back as it was; a setting the
// choice leaves open (0, no page) is the printer's own.
TEST_F(QtDialogsTest, PrinterTakesAndGivesBackTheChoice) {
    QTemporaryDir dir;
    const struct {
        QPageSize::PageSizeId paper;
        // Orientation 2 is landscape and 1 portrait; colorMode 1 is grey scale and 2 colour;
        // resolution is in dots per inch.
        int orientation, colorMode, resolution;
        QPrinter::ColorMode qtColor;
    } cases[] = {
        {QPageSize::A3, 2, 1, 600, QPrinter::GrayScale},
        {QPageSize::B5, 1, 2, 300, QPrinter::Color},
        {QPageSize::Letter, 2, 1, 1200, QPrinter::GrayScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        CommonDialog cd;
        cd.PrintFile = dir.filePath(QStringLiteral("map.pdf"));
        // The layout is built as portrait; the expected orientation comes from the Orientation
        // field, so for A3 the printer is expected to end up landscape.
        cd.PageLayout = QPageLayout(QPageSize(c.paper), QPageLayout::Portrait, QMarginsF(10, 20, 30, 40));
        cd.Orientation = c.orientation;
        cd.ColorMode = c.colorMode;
        cd.Resolution = c.resolution;
        QPrinter printer(QPrinter::HighResolution);
        ASSERT_TRUE(setUpPrinter(printer, cd));
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.paper);
        EXPECT_EQ(printer.pageLayout().margins(), QMarginsF(10, 20, 30, 40));
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(printer.colorMode(), c.qtColor);
        EXPECT_EQ(printer.resolution(), c.resolution);
        CommonDialog back;
        readPrinter(printer, back);
        EXPECT_EQ(back.PageLayout.pageSize().id(), c.paper);
        EXPECT_EQ(back.Orientation, c.orientation);
        EXPECT_EQ(back.ColorMode, c.colorMode);
        EXPECT_EQ(back.Resolution, c.resolution);
    }
    // Double-sided printing, on a printer that has it.
    const struct {
        int duplex;
        QPrinter::DuplexMode qt;
    } sides[] = {{1, QPrinter::DuplexNone}, {2, QPrinter::DuplexLongSide}, {3, QPrinter::DuplexShortSide}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.duplex);
        CommonDialog cd;
        cd.PrintFile = dir.filePath(QStringLiteral("map.pdf"));
        cd.Duplex = side.duplex;
        // The printer with the keeping engine is used because the PDF writer would not keep a
        // duplex setting.
        KeepingPrinter printer;
        ASSERT_TRUE(setUpPrinter(printer, cd));
        EXPECT_EQ(printer.duplex(), side.qt);
        CommonDialog back;
        readPrinter(printer, back);
        EXPECT_EQ(back.Duplex, side.duplex);
    }
    // Nothing chosen yet: the printer keeps its own page, colour mode, double-sided printing and
    // resolution; the printer's own double-sided printing is none of the choices.
    QPrinter own(QPrinter::HighResolution), set(QPrinter::HighResolution);
    CommonDialog none;
    none.PrintFile = dir.filePath(QStringLiteral("map.pdf"));
    ASSERT_TRUE(setUpPrinter(set, none));
    EXPECT_EQ(set.pageLayout().pageSize().id(), own.pageLayout().pageSize().id());
    EXPECT_EQ(set.colorMode(), own.colorMode());
    EXPECT_EQ(set.duplex(), own.duplex());
    EXPECT_EQ(set.resolution(), own.resolution());
    KeepingPrinter automatic;
    automatic.setDuplex(QPrinter::DuplexAuto);
    ASSERT_TRUE(setUpPrinter(automatic, none));
    // With Duplex 0 the printer keeps DuplexAuto. DuplexAuto is not one of 1 to 3, so it reads
    // back as 0.
    EXPECT_EQ(automatic.duplex(), QPrinter::DuplexAuto);
    readPrinter(automatic, none);
    EXPECT_EQ(none.Duplex, 0);
}

}  // namespace
