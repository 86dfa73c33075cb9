/*
 * Tests the dialogs the test context supplies, which answer from queues the test fills for each
 * kind of dialog, in order, and record each dialog shown with its text, style, title and state. A
 * dialog with no queued answer adds a nonfatal test failure and answers as Cancel would. Answers
 * left unused fail the test when the TestContext ends. A second part checks that each TestContext
 * gets its own folder of template shapefiles and working folders, removed along with the context.
 * gtest-spi.h provides EXPECT_NONFATAL_FAILURE, which checks those failures.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "platform/vb/error.h"
#include "support/context.h"

namespace {

using namespace ui;
using vtest::ContextTest;
using vtest::TestContext;

// ctx() is the context whose Dialogs the code calls; dialogs() is the script that answers them.
class ScriptedDialogsTest : public ContextTest {};

// The messages are queued before the inputs, yet the first call is an input box and gets "第一".
// Each kind draws from its own queue, so only the order within a kind matters.
TEST_F(ScriptedDialogsTest, AnswersEachKindFromItsOwnQueueInOrder) {
    dialogs().answerMsgBox(vbYes);
    dialogs().answerMsgBox(vbCancel);
    dialogs().answerInput(QStringLiteral("第一"));
    dialogs().answerInput(QStringLiteral(""));
    dialogs().answerFile(QStringLiteral("/data/a.SHP"), 2);

    Dialogs& d = *ctx().dialogs;
    EXPECT_EQ(d.inputBox({QStringLiteral("名前"), {}, QStringLiteral("old")}), QStringLiteral("第一"));
    EXPECT_EQ(d.MsgBox(QStringLiteral("上書きしますか？"), vbYesNo + vbQuestion + vbDefaultButton2), vbYes);
    EXPECT_EQ(d.MsgBox(QStringLiteral("続けますか？"), vbYesNoCancel, QStringLiteral("確認")), vbCancel);
    // An empty answer comes back as an empty QString.
    EXPECT_EQ(d.inputBox({QStringLiteral("二つ目"), QStringLiteral("題"), {}}), QString());

    CommonDialog cd;
    cd.DialogTitle = QStringLiteral("新規ファイル名の設定");
    cd.Filter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
    cd.FilterIndex = 1;
    cd.FileName = QStringLiteral("THEME1");
    // The file answer replaces both FileName and FilterIndex, whatever the caller set before.
    EXPECT_TRUE(d.show(CommonDialogKind::Open, cd));
    EXPECT_EQ(cd.FileName, QStringLiteral("/data/a.SHP"));
    EXPECT_EQ(cd.FilterIndex, 2);
    // allAnswered() is true once every queued answer has been used.
    EXPECT_TRUE(dialogs().allAnswered());
}

TEST_F(ScriptedDialogsTest, RecordsWhatWasShownWithTheDefaultTitle) {
    dialogs().answerMsgBox(vbOK);
    dialogs().answerMsgBox(vbNo);
    dialogs().answerInput(QStringLiteral("x"));
    dialogs().answerColor(QColor(255, 0, 0));

    Dialogs& d = *ctx().dialogs;
    // With no title given, the recorded title is the application's default.
    d.MsgBox(QStringLiteral("VPJファイル入力エラーです"));
    d.MsgBox(QStringLiteral("Remove current labels from Map?"), vbYesNo, QStringLiteral("Delete All Labels?"));
    d.inputBox({QStringLiteral("新しい名前"), {}, QStringLiteral("Theme1")});
    CommonDialog cd;
    cd.CancelError = true;
    cd.Color = QColor(0, 0, 255);
    d.show(CommonDialogKind::Color, cd);
    EXPECT_EQ(cd.Color, QColor(255, 0, 0));

    const auto& shown = dialogs().shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, ScriptedDialogs::Shown::Message);
    EXPECT_EQ(shown[0].message.text, QStringLiteral("VPJファイル入力エラーです"));
    EXPECT_EQ(shown[0].message.style, vbOKOnly);
    EXPECT_EQ(shown[0].message.title, QStringLiteral("VelmsLt"));  // the application's default title
    EXPECT_EQ(shown[1].message.title, QStringLiteral("Delete All Labels?"));
    EXPECT_EQ(shown[1].message.style, vbYesNo);
    EXPECT_EQ(shown[2].kind, ScriptedDialogs::Shown::Input);
    EXPECT_EQ(shown[2].input.prompt, QStringLiteral("新しい名前"));
    EXPECT_EQ(shown[2].input.title, QStringLiteral("VelmsLt"));
    EXPECT_EQ(shown[2].input.defaultText, QStringLiteral("Theme1"));
    EXPECT_EQ(shown[3].kind, ScriptedDialogs::Shown::Common);
    EXPECT_EQ(shown[3].common, CommonDialogKind::Color);
    // The record keeps the dialog's state as the caller passed it in, before the answer replaced
    // Color.
    EXPECT_EQ(shown[3].state.Color, QColor(0, 0, 255));  // as the caller set it up
    // messages() lists the message box texts only, not the input box prompt.
    EXPECT_EQ(dialogs().messages(),
              (QStringList{QStringLiteral("VPJファイル入力エラーです"), QStringLiteral("Remove current labels from Map?")}));
}

TEST_F(ScriptedDialogsTest, CancelRaisesTheCancelErrorOnlyWithCancelError) {
    // One cancel for each of the two shows below.
    dialogs().cancelCommon();
    dialogs().cancelCommon();

    CommonDialog cd;
    cd.FileName = QStringLiteral("keep");
    cd.CancelError = false;
    // Without CancelError, a cancel returns false and leaves FileName as it was.
    EXPECT_FALSE(ctx().dialogs->show(CommonDialogKind::Save, cd));
    EXPECT_EQ(cd.FileName, QStringLiteral("keep"));

    cd.CancelError = true;
    try {
        ctx().dialogs->show(CommonDialogKind::Save, cd);
        FAIL() << "no error raised";
    } catch (const vb::Error& e) {
        // With CancelError set, the cancel raises vb::Error 32755, and FileName is again left
        // alone.
        EXPECT_EQ(e.Number(), vb::err::CommonDialogCancel);
        EXPECT_EQ(e.Number(), 32755);
    }
    EXPECT_EQ(cd.FileName, QStringLiteral("keep"));
}

TEST_F(ScriptedDialogsTest, FontAndPrinterAnswers) {
    ScriptedDialogs::CommonAnswer font;
    font.FontName = QStringLiteral("IPAGothic");
    font.FontSize = 12;
    font.FontBold = true;
    dialogs().answerCommon(font);
    ScriptedDialogs::CommonAnswer printer;
    printer.Orientation = 2;
    dialogs().answerCommon(printer);

    CommonDialog cd;
    cd.FontName = QStringLiteral("MS UI Gothic");
    cd.FontItalic = true;
    ASSERT_TRUE(ctx().dialogs->show(CommonDialogKind::Font, cd));
    EXPECT_EQ(cd.FontName, QStringLiteral("IPAGothic"));
    EXPECT_EQ(cd.FontSize, 12);
    EXPECT_TRUE(cd.FontBold);
    // FontItalic comes out false although the answer never set it: the font answer's own values
    // apply.
    EXPECT_FALSE(cd.FontItalic);
    cd.FileName = QStringLiteral("keep");
    ASSERT_TRUE(ctx().dialogs->show(CommonDialogKind::Printer, cd));
    EXPECT_EQ(cd.Orientation, 2);
    // A printer chosen after a PDF file: the pages go to the printer, the file name stays.
    cd.PrintFile = QStringLiteral("/tmp/a.pdf");
    printer.PrinterName = QStringLiteral("Office");
    dialogs().answerCommon(printer);
    // Naming a printer clears PrintFile but leaves FileName.
    ASSERT_TRUE(ctx().dialogs->show(CommonDialogKind::Printer, cd));
    EXPECT_EQ(cd.PrinterName, QStringLiteral("Office"));
    EXPECT_TRUE(cd.PrintFile.isEmpty());
    EXPECT_EQ(cd.FileName, QStringLiteral("keep"));
    // The paper, colour mode, double-sided printing and resolution chosen; an answer without them
    // keeps them, and a new paper keeps the margins.
    printer.PaperSize = QPageSize(QPageSize::A3);
    printer.ColorMode = 1;
    printer.Duplex = 3;
    printer.Resolution = 300;
    dialogs().answerCommon(printer);
    // A4 with 5-unit margins: the answer's A3 must replace the page size and keep these margins.
    cd.PageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5));
    ASSERT_TRUE(ctx().dialogs->show(CommonDialogKind::Printer, cd));
    EXPECT_EQ(cd.PageLayout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(cd.PageLayout.margins(), QMarginsF(5, 5, 5, 5));
    EXPECT_EQ(cd.ColorMode, 1);
    EXPECT_EQ(cd.Duplex, 3);
    EXPECT_EQ(cd.Resolution, 300);
    // An answer with none of these set leaves the earlier paper, colour mode, duplex and
    // resolution in place.
    dialogs().answerCommon(ScriptedDialogs::CommonAnswer{});
    ASSERT_TRUE(ctx().dialogs->show(CommonDialogKind::Printer, cd));
    EXPECT_EQ(cd.PageLayout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(cd.ColorMode, 1);
    EXPECT_EQ(cd.Duplex, 3);
    EXPECT_EQ(cd.Resolution, 300);
}

// A dialog nobody scripted fails the test and answers as Cancel would.
TEST(ScriptedDialogsUnscripted, FailsTheTestAndAnswersAsCancel) {
    // Each case expects the box's Cancel button if it has one, otherwise No or OK.
    TestContext tc;
    Dialogs& d = *tc.context().dialogs;
    struct Case {
        int style;
        int answer;
    } cases[] = {
        {vbOKOnly + vbInformation, vbOK},
        {vbOKCancel, vbCancel},
        {vbYesNo + vbQuestion + vbDefaultButton2, vbNo},
        {vbYesNoCancel + vbDefaultButton2, vbCancel},
    };
    for (const auto& c : cases) {
        int got = 0;
        // EXPECT_NONFATAL_FAILURE passes only if the statement raises exactly one nonfatal failure
        // whose message contains the text given. The assignment inside it still runs, so the
        // answer can be checked afterwards.
        EXPECT_NONFATAL_FAILURE(got = d.MsgBox(QStringLiteral("誰も答えない"), c.style), "unscripted message box");
        EXPECT_EQ(got, c.answer) << c.style;
    }
    QString text = QStringLiteral("x");
    EXPECT_NONFATAL_FAILURE(text = d.inputBox({QStringLiteral("prompt"), {}, QStringLiteral("default")}),
                            "unscripted input box");
    // The unanswered input box returns an empty string, not its default text.
    EXPECT_EQ(text, QString());

    CommonDialog cd;
    cd.DialogTitle = QStringLiteral("シェープファイル保存(Point Shape)");
    bool ok = true;
    EXPECT_NONFATAL_FAILURE(ok = d.show(CommonDialogKind::Save, cd), "unscripted save dialog");
    EXPECT_FALSE(ok);
    cd.CancelError = true;
    int number = 0;
    // The lambda catches the error inside the macro, so the throw cannot escape and the raised
    // number can be checked afterwards.
    const auto showWithCancelError = [&] {
        try {
            d.show(CommonDialogKind::Open, cd);
        } catch (const vb::Error& e) {
            number = e.Number();
        }
    };
    EXPECT_NONFATAL_FAILURE(showWithCancelError(), "unscripted open dialog");
    EXPECT_EQ(number, vb::err::CommonDialogCancel);
}

TEST(ScriptedDialogsUnscripted, AnAnswerThatIsNotAButtonOfTheBoxFails) {
    TestContext tc;
    tc.dialogs().answerMsgBox(vbYes);
    int got = 0;
    // Yes is not a button of an OK-only box, so the answer fails and the box returns OK.
    EXPECT_NONFATAL_FAILURE(got = tc.context().dialogs->MsgBox(QStringLiteral("OK only")), "does not fit");
    EXPECT_EQ(got, vbOK);
}

TEST(ScriptedDialogsUnscripted, UnusedAnswersFailAtTheEnd) {
    // The TestContext ends inside the lambda, so its check of the leftover answers runs within the
    // macro. The message counts the leftovers of each kind.
    const auto leaveAnswers = [] {
        TestContext tc;
        tc.dialogs().answerMsgBox(vbOK);
        tc.dialogs().answerFile(QStringLiteral("x.shp"));
    };
    EXPECT_NONFATAL_FAILURE(leaveAnswers(), "1 message box answer(s), 1 common dialog answer(s)");
}

TEST(TestContextFolder, HoldsTheTemplatesAndWorkingFoldersAndIsPrivate) {
    TestContext a;
    TestContext b;
    const QString root = a.context().programFolder;
    // Two contexts alive at once get different folders.
    EXPECT_NE(root, b.context().programFolder);
    for (const char* base : {"TEMPPNT", "TEMPLIN", "TEMPPOL", "TEMPPOL2"}) {
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            const QFileInfo info(root + QLatin1Char('/') + QLatin1String(base) + QLatin1String(ext));
            EXPECT_TRUE(info.isFile() && info.isWritable()) << base << ext;
            EXPECT_GT(info.size(), 0) << base << ext;
        }
    }
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/SPTEMP")).isDir());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/temp")).isDir());
    EXPECT_EQ(a.context().path(QStringLiteral("SPTEMP")), root + QStringLiteral("/SPTEMP"));
    // The template shapefile headers: file code 9994 and the shape types point 1, line 3, polygon 5.
    QFile pnt(root + QStringLiteral("/TEMPPNT.shp"));
    ASSERT_TRUE(pnt.open(QIODevice::ReadOnly));
    const QByteArray head = pnt.read(36);
    ASSERT_EQ(head.size(), 36);
    // The shapefile file code 9994 is stored big-endian as 00 00 27 0a. The shape type at byte 32
    // is little-endian, so a point file's first byte there is 1.
    EXPECT_EQ(head.left(4), QByteArray::fromHex("0000270a"));
    EXPECT_EQ(static_cast<unsigned char>(head[32]), 1);
}

TEST(TestContextFolder, GoesWithTheContext) {
    QString root;
    {
        TestContext tc;
        root = tc.context().programFolder;
        ASSERT_TRUE(QDir(root).exists());
    }
    // Once the context is destroyed, its folder is gone.
    EXPECT_FALSE(QDir(root).exists());
}

}  // namespace
