#include "themes/ui/subf2.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapf.h"
#include "platform/map/render.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace {

using vb::px;
using vb::py;

// The picture of style `code` of a kind, drawn by the map's own renderer so that it shows what
// the map will draw: a marker, a stretch of line, a filled square.
QIcon stylePicture(int kind, int code) {
    const int side = 32;
    QPixmap pm(side, side);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const gis::MapTransform t(gis::Rectangle(0, 0, 1, 1), side, side);
    gis::Symbol s(kind == 0 ? gis::PointSymbol : kind == 1 ? gis::LineSymbol : gis::FillSymbol);
    s.setStyle(code);
    s.setColor(kind == 2 ? gis::rgb(0, 0, 160) : gis::color::Black);
    if (kind == 0) {
        s.setSize(14);
        s.setOutline(false);
        gis::MapRenderer::drawShape(p, t, gis::Point(0.5, 0.5), s);
    } else if (kind == 1) {
        s.setSize(2);
        gis::Parts parts;
        parts.Add(gis::Points{{0.05, 0.5}, {0.95, 0.5}});
        gis::MapRenderer::drawShape(p, t, gis::Line(parts), s);
    } else {
        s.setSize(1);
        s.setOutline(true);
        s.setOutlineColor(gis::color::Black);
        gis::MapRenderer::drawShape(p, t, gis::Rectangle(0.1, 0.1, 0.9, 0.9), s);
    }
    p.end();
    return QIcon(pm);
}

// Boxes in four columns and up to three rows, each 972 x 1092 twips.
QPoint boxPlace(int i) { return {px(960 * (i % 4)), py(1080 * (i / 4))}; }

}  // namespace

StyleBox::StyleBox(const QIcon& picture, const QString& caption, QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    setIcon(picture);
    setIconSize(QSize(32, 32));
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// A fixed dialog with a title and a close box.
SUBF2::SUBF2(AppContext& context, int16_t view, int16_t slot, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      cx(context),
      target_(themes::styleTarget(context.m1, view, slot)) {
    setAttribute(Qt::WA_DeleteOnClose);  // closing unloads it
    setModal(false);
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00  表示タイプ設定"));
    setFixedSize(px(3936), py(3780));
    for (int k = 0; k < 3; ++k) {
        PIC1[size_t(k)] = new QFrame(this);
        PIC1[size_t(k)]->setObjectName(QStringLiteral("PIC1_%1").arg(k));
        PIC1[size_t(k)]->setGeometry(0, k == 1 ? py(-120) : 0, px(3900), py(3300));
        QList<StyleBox*>& boxes = *boxesOf(k + 1);
        const QStringList captions = themes::styleCaptions(k);
        for (int i = 0; i < captions.size(); ++i) {
            auto* box = new StyleBox(stylePicture(k, i), captions[i], PIC1[size_t(k)]);
            box->setObjectName(QStringLiteral("STYPE%1_%2").arg(k + 1).arg(i));
            box->setGeometry(QRect(boxPlace(i), QSize(px(972), py(1092))));
            connect(box, &QAbstractButton::pressed, this, [this, k, i] { Style_Down(k + 1, i); });
            connect(box, &QAbstractButton::released, this, [this, k, i] { Style_Up(k + 1, i); });
            boxes.append(box);
        }
    }
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(240), py(3360), px(1452), py(372));
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(2160), py(3360), px(1452), py(372));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { Style_OK(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Style_Cancel(); });
    Style_Load();
}

SUBF2* SUBF2::showFor(VELMF& main, int16_t view, int16_t slot) {
    VELMM1& m1 = main.cx.m1;
    const ThemeRecord& r = m1.ThemeTable(slot, view);
    m1.StyleKind = r.ShapeKind;
    m1.StyleCode = r.SymStyle;
    // A dialog still open for another theme goes without storing: its boxes belong to that theme.
    if (main.StyleDialog) main.StyleDialog->close();
    main.StyleDialog = new SUBF2(main.cx, view, slot, &main);
    main.StyleDialog->show();
    main.StyleDialog->raise();
    main.StyleDialog->activateWindow();
    return main.StyleDialog;
}

QList<StyleBox*>* SUBF2::boxesOf(int group) {
    switch (group) {
    case 1: return &STYPE1;
    case 2: return &STYPE2;
    case 3: return &STYPE3;
    default: return nullptr;
    }
}

void SUBF2::Style_Load() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    const int16_t kind = cx.m1.StyleKind;
    QList<StyleBox*>* boxes = boxesOf(kind + 1);
    if (kind < 0 || !boxes) return;  // an image: no box array, nothing ticked
    loadedKind_ = kind;
    for (int k = 0; k < 3; ++k) PIC1[size_t(k)]->setVisible(k == kind);
    for (StyleBox* b : *boxes) b->setValue(0);
    const int16_t code = cx.m1.StyleCode;
    if (code >= 0 && code < boxes->size()) (*boxes)[code]->setValue(1);
}

void SUBF2::Style_Down(int group, int index) {
    QList<StyleBox*>* boxes = boxesOf(group);
    if (!boxes || index < 0 || index >= boxes->size()) return;
    for (StyleBox* b : *boxes) b->setValue(0);
    (*boxes)[index]->setValue(1);
}

void SUBF2::Style_Up(int group, int index) {
    QList<StyleBox*>* boxes = boxesOf(group);
    if (!boxes || index < 0 || index >= boxes->size()) return;
    (*boxes)[index]->setValue(1);
}

void SUBF2::Style_OK() {
    VELMM1& m1 = cx.m1;
    const int16_t slot = themes::findStyleTarget(m1, target_);
    QList<StyleBox*>* boxes = loadedKind_ >= 0 ? boxesOf(loadedKind_ + 1) : nullptr;
    if (slot >= 0 && boxes) {
        ThemeRecord& theme = m1.ThemeTable(slot, target_.view);
        for (int i = 0; i < boxes->size(); ++i)
            if ((*boxes)[i]->Value() == 1) theme.SymStyle = static_cast<int16_t>(i);
        // The layer is on the map of the theme's own view.
        const int64_t w = target_.view - 1;
        MAPF* window = m1.ViewWindows.allocated() && w >= m1.ViewWindows.LBound() && w <= m1.ViewWindows.UBound()
                           ? m1.ViewWindows(w)
                           : nullptr;
        // The style reaches it with the rest of the theme's look (a theme under edit stays in the edit
        // colour, a graded one in its classes); a hidden theme takes it when its layer is next built.
        if (gis::MapControl* map = window ? window->Map1 : nullptr; map && theme.Shown == 1) {
            if (mapview::ThemeLayers(cx, target_.view, map->Layers()).restyle(slot)) map->Refresh();
        }
    } else if (slot < 0) {
        // Deleted while the dialog was open: the style has no theme to go to.
        cx.dialogs->MsgBox(QStringLiteral("スタイルを設定するテーマは削除されています"), ui::vbOKOnly);
    }
    if (cx.CMDTXT) cx.CMDTXT->setText(QStringLiteral("SUBF2"));
    close();
}

void SUBF2::Style_Cancel() { close(); }
