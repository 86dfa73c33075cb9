/*
 * Shows the thirteen toolbar colours as swatch buttons and writes them back only when the user
 * confirms. The constructor copies each colour from cx.m1.ToolbarColors into colors_ through
 * setSwatch. Col_Click changes one entry of colors_ through the colour dialog. OK_Click copies all
 * thirteen back and writes "SUBF5" into the main window's command field. Cancel_Click closes
 * without storing, so any edits are dropped. Only the first two swatches take clicks; the rest sit
 * inside a disabled frame.
 */
#include "core/ui/subf5.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace {
using vb::px;
using vb::py;

// One label per swatch, in the same order as col, colors_ and ToolbarColors.
const char16_t* const GroupNames[13] = {
    u"基本メニュー", u"図形編集メニュー", u"グラデーション＆個別分類表示メニュー", u"検索メニュー", u"集計メニュー",
    u"グラフ表示メニュー", u"印刷メニュー", u"データ変換メニュー", u"地形解析メニュー", u"ネットワーク解析メニュー",
    u"３Ｄ表示機能", u"位置情報メニュー", u"音声認識メニュー"};
}  // namespace

// A fixed dialog: a title and a close box, no minimise or maximise button.
SUBF5::SUBF5(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      cx(context) {
    setAttribute(Qt::WA_DeleteOnClose);  // closing unloads it
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00  　ツールバー設定"));
    setFixedSize(px(4332), py(5856));
    setModal(false);
    auto* frame = new QGroupBox(QStringLiteral("Velms Pro使用可能機能"), this);
    frame->setGeometry(px(120), py(900), px(4092), py(4200));
    frame->setEnabled(false);
    for (int i = 0; i < 13; ++i) {
        // Rows 0 and 1 sit on the dialog at tops 120 and 480. Rows 2 to 12 sit inside the frame at
        // 300 + 340·(i−2), so row 12 is at 3700, inside the frame's height of 4200. The disabled
        // frame also disables those eleven buttons.
        QWidget* host = i < 2 ? static_cast<QWidget*>(this) : frame;
        const int top = i < 2 ? 120 + 360 * i : 300 + 340 * (i - 2);
        const int left = i < 2 ? 240 : 120;
        col[size_t(i)] = new QPushButton(host);
        col[size_t(i)]->setObjectName(QStringLiteral("col%1").arg(i));
        col[size_t(i)]->setGeometry(px(left), py(top), px(480), py(300));
        col[size_t(i)]->setFlat(true);
        col[size_t(i)]->setAutoFillBackground(true);
        auto* label = new QLabel(QString::fromUtf16(GroupNames[i]), host);
        label->setGeometry(px(left + 600), py(top), px(3200), py(300));
        connect(col[size_t(i)], &QPushButton::clicked, this, [this, i] { Col_Click(i); });
        // Fills both the swatch and colors_ from the stored setting, so colors_ starts as an exact
        // copy of ToolbarColors.
        setSwatch(i, cx.m1.ToolbarColors(i));
    }
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(px(600), py(5200), px(1300), py(400));
    CancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelButton->setGeometry(px(2400), py(5200), px(1300), py(400));
    connect(OKButton, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel_Click(); });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
}

// Keeps colors_ and the button's look in step: vbColor turns the stored int32_t into a QColor. The
// palette and the style sheet both carry the colour, and the style sheet also draws the gray
// border.
void SUBF5::setSwatch(int i, int32_t color) {
    colors_[size_t(i)] = color;
    QPalette pal = col[size_t(i)]->palette();
    pal.setColor(QPalette::Button, vbColor(color));
    pal.setColor(QPalette::Window, vbColor(color));
    col[size_t(i)]->setPalette(pal);
    col[size_t(i)]->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(vbColor(color).name()));
}

void SUBF5::Col_Click(int i) {
    try {
        // The dialog opens on the swatch's current colour. If ShowColor throws a vb::Error,
        // setSwatch is skipped, so colors_ and the swatch keep their old value.
        CmDlog1.CancelError = true;
        CmDlog1.Color = vbColor(colors_[size_t(i)]);
        cx.dialogs->ShowColor(CmDlog1);
        setSwatch(i, vbColorOf(CmDlog1.Color));
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Col_Click");  // Cancel: the swatch stays
    }
}

void SUBF5::OK_Click() {
    // Stores all thirteen entries, including the eleven that cannot be clicked, which still hold
    // the values they were loaded with.
    for (int i = 0; i < 13; ++i) cx.m1.ToolbarColors(i) = colors_[size_t(i)];
    if (cx.mainWindow) cx.mainWindow->CMDTXT.setText(QStringLiteral("SUBF5"));
    close();
}

void SUBF5::Cancel_Click() { close(); }
