#include "themes/ui/subf1.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>

#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "platform/ui/filelists.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "themes/themefiles.h"

namespace {

using vb::px;
using vb::py;
QRect place(double left, double top, double width, double height) {
    return {px(left), py(top), px(width), py(height)};
}

// The picture of a list item's kind at the given size: dots for points, a polyline for lines, a
// filled outline for polygons, a framed landscape for images.
QIcon kindPicture(const QString& key, int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    const QColor ink(0, 0, 128);
    if (key == QLatin1String("PN")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 0));
        for (QPointF c : {QPointF(0.25, 0.3), QPointF(0.7, 0.25), QPointF(0.45, 0.7), QPointF(0.8, 0.75)})
            p.drawEllipse(QPointF(c.x() * s, c.y() * s), s / 10, s / 10);
    } else if (key == QLatin1String("LI")) {
        p.setPen(QPen(ink, std::max(1.0, s / 12)));
        const QPointF pts[] = {{0.1 * s, 0.8 * s}, {0.35 * s, 0.35 * s}, {0.6 * s, 0.6 * s}, {0.9 * s, 0.15 * s}};
        p.drawPolyline(pts, 4);
    } else if (key == QLatin1String("PL")) {
        p.setPen(QPen(ink, std::max(1.0, s / 16)));
        p.setBrush(QColor(120, 200, 120));
        const QPointF pts[] = {{0.15 * s, 0.3 * s}, {0.6 * s, 0.1 * s}, {0.9 * s, 0.5 * s}, {0.55 * s, 0.9 * s}, {0.1 * s, 0.75 * s}};
        p.drawPolygon(pts, 5);
    } else if (key == QLatin1String("IM")) {
        const QRectF frame(0.08 * s, 0.15 * s, 0.84 * s, 0.7 * s);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(150, 200, 255));
        p.drawRect(frame);
        QPainterPath hill;
        hill.moveTo(frame.bottomLeft());
        hill.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.35);
        hill.lineTo(frame.left() + frame.width() * 0.65, frame.top() + frame.height() * 0.65);
        hill.lineTo(frame.left() + frame.width() * 0.8, frame.top() + frame.height() * 0.45);
        hill.lineTo(frame.bottomRight());
        hill.closeSubpath();
        p.setBrush(QColor(60, 150, 60));
        p.drawPath(hill);
    }
    return QIcon(pm);
}

// The pictures of the display-style buttons: large icons, small icons, list, details.
QIcon stylePicture(int button) {
    const int side = 16;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(80, 120, 200));
    switch (button) {
    case 1:
        for (int x : {1, 9})
            for (int y : {1, 9}) p.drawRect(x, y, 5, 5);
        break;
    case 2:
        for (int x : {1, 9})
            for (int y : {1, 6, 11}) {
                p.drawRect(x, y, 2, 2);
                p.drawLine(x + 4, y + 1, x + 6, y + 1);
            }
        break;
    case 3:
        for (int y : {1, 6, 11}) {
            p.drawRect(1, y, 2, 2);
            p.drawLine(5, y + 1, 14, y + 1);
        }
        break;
    default:
        p.drawLine(1, 2, 14, 2);
        for (int y : {6, 10, 14}) {
            p.drawLine(1, y, 5, y);
            p.drawLine(7, y, 10, y);
            p.drawLine(12, y, 14, y);
        }
        break;
    }
    return QIcon(pm);
}

void setTitleColours(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Active, QPalette::HighlightedText));
    label->setPalette(pal);
    label->setAutoFillBackground(true);
}

}  // namespace

// A fixed dialog with a title and a close box, no minimise or maximise button; as a tool of the
// main window it has no button of its own in the task bar.
SUBF1::SUBF1(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      cx(context) {
    setAttribute(Qt::WA_DeleteOnClose);  // closing unloads it
    setModal(false);
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00 "));
    setFixedSize(px(8976), py(7164));
    QFont big(QStringLiteral("ＭＳ Ｐゴシック"));
    big.setPointSizeF(10.8);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(place(120, 120, 2652, 252));
    setTitleColours(Label2);
    Drive1 = new ui::DriveListBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(place(120, 360, 2652, 276));
    Dir1 = new ui::DirListBox(this, cx.io);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(place(120, 720, 2652, 6192));
    Label1 = new QLabel(QStringLiteral("　テーマ"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(place(2880, 120, 6012, 252));
    Label1->setFont(big);
    setTitleColours(Label1);

    for (const char* key : {"PN", "LI", "PL", "IM"}) {
        ImageList1.Add(QLatin1String(key), kindPicture(QLatin1String(key), 32));
        ImageList2.Add(QLatin1String(key), kindPicture(QLatin1String(key), 16));
    }
    LView = new ui::ListView(this);
    LView->setObjectName(QStringLiteral("LView"));
    LView->setGeometry(place(2880, 360, 6012, 6252));
    LView->setIcons(&ImageList1);
    LView->setSmallIcons(&ImageList2);
    LView->setMultiSelect(true);
    LView->setView(ui::lvwReport);  // the columns show from the start

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setGeometry(place(7440, 6600, 1452, 348));
    // Four buttons in the toolbar's narrow width, without the gaps a toolbar keeps by default.
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setContentsMargins(0, 0, 0, 0);
    Toolbar1->layout()->setSpacing(0);
    Toolbar1->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; } QToolButton { padding: 1px; }"));
    const char16_t* const tips[] = {u"大きいアイコン", u"小さいアイコン", u"一覧", u"詳細"};
    for (int b = 1; b <= 4; ++b) {
        QAction* a = Toolbar1->addAction(stylePicture(b), QString::fromUtf16(tips[b - 1]));
        Toolbar1Buttons.insert(b, a);
        connect(a, &QAction::triggered, this, [this, b] { AddTheme_ViewStyle(b); });
    }

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(place(3000, 6720, 2052, 372));
    Command1->setFont(big);
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("閉じる"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(place(5160, 6720, 2052, 372));
    Command2->setFont(big);
    Command2->setAutoDefault(false);

    connect(Drive1, &ui::DriveListBox::Change, this, [this] { AddTheme_DriveChange(); });
    connect(Dir1, &ui::DirListBox::Change, this, [this] { AddTheme_FolderChange(); });
    connect(LView, &ui::ListView::ColumnClick, this, [this](int heading) { AddTheme_SortColumn(heading); });
    connect(LView, &ui::ListView::DblClick, this, [this] { AddTheme_DblClick(); });
    connect(Command1, &QPushButton::clicked, this, [this] { AddTheme_OK(); });
    connect(Command2, &QPushButton::clicked, this, [this] { AddTheme_Close(); });

    AddTheme_Load();
}

SUBF1* SUBF1::Open(VELMF& main) {
    if (!main.AddThemeDialog) main.AddThemeDialog = new SUBF1(main.cx, &main);
    main.AddThemeDialog->show();
    main.AddThemeDialog->raise();
    main.AddThemeDialog->activateWindow();
    return main.AddThemeDialog;
}

void SUBF1::AddTheme_Load() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    VELMM1& m1 = cx.m1;
    m1.ThemeAddQueue.Count = 0;
    try {
        if (!m1.IniFolder.isEmpty()) {
            Drive1->setDrive(m1.IniDrive);
            Dir1->setPath(m1.IniFolder);
        } else {
            Drive1->setDrive(ui::DriveListBox::driveOf(cx.programFolder));
            Dir1->setPath(cx.programFolder);
        }
        AddTheme_FolderChange();
    } catch (const vb::Error&) {
        // A drive or folder that is gone ends the load silently: the dialog opens with what was set.
    }
}

void SUBF1::AddTheme_DriveChange() {
    try {
        Dir1->setPath(Drive1->Drive());
    } catch (const vb::Error&) {
        // A drive that cannot be read: the folder list stays where it was.
    }
}

void SUBF1::AddTheme_FolderChange() {
    try {
        const QFontMetrics fm(font());
        const double x = vb::pixelsToTwipsX(fm.horizontalAdvance(QLatin1Char('x')));
        auto headers = LView->ColumnHeaders();
        headers.Clear();
        headers.Add(QStringLiteral("名　前"), x * 23);
        headers.Add(QStringLiteral("種　類"), x * 20);
        headers.Add(QStringLiteral("サイズ"), x * 17);
        headers.Add(QStringLiteral("TYPE"), x * 5);
        LView->ListItems().Clear();
        LView->setSorted(false);
        Label2->setText(Dir1->Path());
        Label2->setToolTip(Dir1->Path());
        Dir_sub();
    } catch (const vb::Error&) {
        // The folder change ends silently at a failure.
    }
}

void SUBF1::Dir_sub() {
    for (const themes::ThemeFile& f : themes::listThemeFiles(Dir1->Path(), cx.io)) {
        ui::ListItem item = LView->ListItems().Add(f.name, f.iconKey, f.iconKey);
        item.setSubItems(1, f.kind);
        item.setSubItems(2, f.size);
        item.setSubItems(3, f.type);
        item.setTag(f.path);
    }
    LView->setSorted(true);
    LView->setSortKey(0);
}

void SUBF1::AddTheme_SortColumn(int heading) {
    LView->setSorted(true);
    const themes::ListSort s = themes::sortForHeading(heading, LastSortKey, LView->SortOrder());
    LView->setSortOrder(s.order);
    LView->setSortKey(s.key);
    LastSortKey = static_cast<int16_t>(s.key);
}

void SUBF1::AddTheme_ViewStyle(int button) {
    if (button >= 1 && button <= 4) LView->setView(button - 1);
}

void SUBF1::AddTheme_OK() {
    // The dialog goes at its unload below, before the tree adds the files: from there on only the
    // context is used.
    AppContext& context = cx;
    try {
        // Each selected line in the order shown; the line keeps the path of the file it lists, so
        // an image is queued under the very name that was found beside its world file.
        QStringList paths;
        auto items = LView->ListItems();
        for (int i = 1; i <= items.Count(); ++i)
            if (items(i).Selected()) paths << items(i).Tag();
        VELMM1& m1 = context.m1;
        // The views may all have closed while the dialog stood open: nothing is queued then.
        if (context.mainWindow && context.mainWindow->ActiveView() < 1) {
            context.dialogs->MsgBox(QStringLiteral("開いているビューがありません。ビューを追加してからテーマを追加してください"),
                                    ui::vbOKOnly | ui::vbExclamation);
            return;
        }
        themes::fillThemeAddQueue(m1.ThemeAddQueue, paths, 1);
        m1.IniFolder = Dir1->Path();
        close();
        // Handing over: the tree gets the focus, and its focus handler adds the queued files.
        if (VELMF* main = context.mainWindow) {
            main->TreeView1->setFocus();
            main->Tree_AddQueued();
        }
    } catch (const vb::Error& e) {
        context.dialogs->MsgBox(e.Description(), ui::vbOKOnly);
    }
}

void SUBF1::AddTheme_DblClick() { AddTheme_OK(); }

void SUBF1::AddTheme_Close() {
    cx.m1.ThemeAddQueue.Count = 0;
    cx.m1.IniFolder = Dir1->Path();
    close();
}

void SUBF1::closeEvent(QCloseEvent* event) {
    cx.m1.IniFolder = Dir1->Path();
    cx.m1.IniDrive = Drive1->Drive();
    QDialog::closeEvent(event);
}
