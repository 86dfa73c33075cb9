/*
 * Collects three texts and three numbers for a memo row in a modal dialog and hands them back
 * through cx.m1. MAPF::SUBF16_Show puts the row's ID into MemoId before ShowModal builds the
 * dialog. The constructor ends in Memo_Load, which centres the dialog and shows that ID, and exec
 * then blocks. The register button runs Memo_OK, which validates the six fields with
 * editing::CheckMemoEntry; only when they pass does it store MemoText and MemoNum and accept.
 * After the dialog closes, SUBF16_Show returns those two fields.
 */
#include "editing/ui/subf16.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "editing/subf16.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/screen.h"

namespace {

using vb::px;
using vb::py;
QRect at(double left, double top, double width, double height) { return {px(left), py(top), px(width), py(height)}; }

}  // namespace

SUBF16::SUBF16(AppContext& context, QWidget* parent) : QDialog(parent), cx(context) {
    setObjectName(QStringLiteral("SUBF16"));
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00 MEMOテーマ属性入力"));
    resize(px(6996), py(4368));

    Shape1 = new QFrame(this);
    Shape1->setGeometry(at(360, 48, 6252, 612));
    Shape1->setStyleSheet(QStringLiteral("background: #404040; border-radius: 8px"));
    // Shape2 is created after Shape1 and so is stacked above it. It has the same size but sits 48
    // units higher, which leaves a 48-unit strip of the darker Shape1 showing below it.
    Shape2 = new QFrame(this);
    Shape2->setGeometry(at(360, 0, 6252, 612));
    Shape2->setStyleSheet(QStringLiteral("QFrame { background: palette(window); border: 2px solid black; border-radius: 8px }"));
    Label5 = new QLabel(QStringLiteral("属性ファイルに登録するＭＥＭＯを入力して下さい。"), this);
    Label5->setGeometry(at(240, 120, 5892, 372));
    Label5->setAlignment(Qt::AlignCenter);
    // The transparent background lets the frame of Shape2 show through behind the heading text.
    Label5->setStyleSheet(QStringLiteral("background: transparent"));
    Label1 = new QLabel(QStringLiteral("ＩＤ"), this);
    Label1->setGeometry(at(240, 720, 612, 252));
    Label1->setAlignment(Qt::AlignCenter);
    ID = new QLineEdit(this);
    ID->setObjectName(QStringLiteral("ID"));
    ID->setGeometry(at(960, 720, 1212, 264));
    // The field is disabled, so the ID can be read but not changed; Memo_OK never reads it back.
    ID->setEnabled(false);
    ID->setStyleSheet(QStringLiteral("background: #C0FFFF"));  // &HFFFFC0, red in the low byte

    // These tops are relative to the group box that holds each label and field, so the same three
    // rows serve both frames.
    const int rows[3] = {240, 600, 960};
    Frame1 = new QGroupBox(QStringLiteral("文字タイプ"), this);
    Frame1->setGeometry(at(120, 1080, 6732, 1332));
    Frame2 = new QGroupBox(QStringLiteral("数字タイプ"), this);
    Frame2->setGeometry(at(120, 2520, 6732, 1332));
    const char16_t* memoCaptions[3] = {u"ＭＥＭＯ１", u"ＭＥＭＯ２", u"ＭＥＭＯ３"};
    const char16_t* numCaptions[3] = {u"定数１", u"定数２", u"定数３"};
    for (size_t k = 0; k < 3; ++k) {
        MemoLabel[k] = new QLabel(QString::fromUtf16(memoCaptions[k]), Frame1);
        MemoLabel[k]->setGeometry(at(120, rows[k], 852, 252));
        Memo[k] = new QLineEdit(Frame1);
        Memo[k]->setObjectName(QStringLiteral("Memo_%1").arg(k));
        Memo[k]->setGeometry(at(1080, rows[k], 5532, 264));
        Label6[k] = new QLabel(QString::fromUtf16(numCaptions[k]), Frame2);
        Label6[k]->setGeometry(at(120, rows[k], 852, 252));
        SMEMO[k] = new QLineEdit(Frame2);
        SMEMO[k]->setObjectName(QStringLiteral("SMEMO_%1").arg(k));
        SMEMO[k]->setGeometry(at(1080, rows[k], 2052, 264));
    }
    Command1 = new QPushButton(QStringLiteral("登録"), this);
    Command1->setGeometry(at(2400, 3960, 2292, 252));
    // This keeps the button from automatically becoming the dialog's default button when it takes
    // focus.
    Command1->setAutoDefault(false);
    // Tab moves through the three texts, then the three numbers, then the register button.
    setTabOrder(Memo[0], Memo[1]);
    setTabOrder(Memo[1], Memo[2]);
    setTabOrder(Memo[2], SMEMO[0]);
    setTabOrder(SMEMO[0], SMEMO[1]);
    setTabOrder(SMEMO[1], SMEMO[2]);
    setTabOrder(SMEMO[2], Command1);
    connect(Command1, &QPushButton::clicked, this, &SUBF16::Memo_OK);
    Memo_Load();
}

void SUBF16::ShowModal(AppContext& context, QWidget* parent) {
    SUBF16 dialog(context, parent);
    dialog.exec();
}

void SUBF16::Memo_Load() {
    // With no primary screen the dialog keeps its position. For example, a screen 1920 wide and a
    // dialog 1000 wide give x = 460.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move((s.width() - width()) / 2, (s.height() - height()) / 2);
    }
    // This reads MemoId, which SUBF16_Show sets before the dialog is constructed.
    ID->setText(QString::number(cx.m1.MemoId));
}

void SUBF16::Memo_Focus() { Memo[0]->setFocus(); }

void SUBF16::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Whenever the dialog is shown, and whenever it takes focus itself, the cursor is put into the
    // first text field.
    Memo_Focus();
}

void SUBF16::focusInEvent(QFocusEvent* event) {
    QDialog::focusInEvent(event);
    Memo_Focus();
}

// The entries go into the row as they will be written: one that its column cannot hold is refused
// with the reason, and the dialog stays open for the correction.
void SUBF16::Memo_OK() {
    editing::MemoEntry entry;
    for (size_t k = 0; k < 3; ++k) {
        entry.text[k] = Memo[k]->text();
        // The numbers are passed on as raw text; CheckMemoEntry decides whether each one fits its
        // column.
        entry.numbers[k] = SMEMO[k]->text();
    }
    const editing::MemoCheck check = editing::CheckMemoEntry(entry);
    if (!check.values) {
        cx.dialogs->MsgBox(check.problem, ::ui::vbOKOnly | ::ui::vbExclamation);
        return;
    }
    // This is reached only when every field has passed, so MemoText and MemoNum never hold a
    // partly accepted entry.
    cx.m1.MemoText = check.values->text;
    cx.m1.MemoNum = check.values->num;
    accept();
}

// The table writers' question for each new memo row: the dialog over this window, then what is
// registered (the last registration when the dialog was closed without one).
shpwrite::MemoValues MAPF::SUBF16_Show(int32_t MemoId) {
    // It must be set before the dialog is built, because the constructor reads MemoId to fill the
    // ID field.
    cx.m1.MemoId = MemoId;
    SUBF16::ShowModal(cx, this);
    shpwrite::MemoValues values;
    values.text = cx.m1.MemoText;
    values.num = cx.m1.MemoNum;
    return values;
}
