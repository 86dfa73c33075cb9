// The gradation legend list Picture6: one row per class of a theme's graduated colours with its
// colour chip and value range. The chips are bitmaps in the program folder's temp folder
// ("COL" + class index + ".bmp", or the name core::ScratchNames moves it to off a file that is not
// the program's), noted as the program's and written afresh on every build.
#include <QBuffer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/madefiles.h"
#include "core/selfiles.h"
#include "core/ui/velmf.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapf.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"
#include "themes/panellayout.h"
#include "themes/ui/sheetparts.h"

namespace {

// The chip canvas COL: 252 x 252 twips.
QImage chipImage(int32_t color) {
    const int w = vb::px(252);
    const int h = vb::py(252);
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(vbColor(color));
    return img;
}

// Writes the bytes to a temporary file beside the target and renames it over the target, so that
// a reader never sees half a chip. False when any step fails (the temporary file then goes).
bool writeWhole(vb::Io& io, const QString& path, const QByteArray& bytes) {
    const QString tmp = path + QStringLiteral(".tmp");
    std::unique_ptr<vb::IoFile> f = io.open(tmp, "wb");
    if (!f) return false;
    const bool written = f->write(bytes.constData(), bytes.size()) == bytes.size();
    if (!f->close() || !written || !io.rename(tmp, path)) {
        io.remove(tmp);
        return false;
    }
    return true;
}

QByteArray readAll(vb::Io& io, const QString& path) {
    std::unique_ptr<vb::IoFile> f = io.open(path, "rb");
    QByteArray bytes;
    if (!f) return bytes;
    char buf[4096];
    for (int64_t n; (n = f->read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<qsizetype>(n));
    f->close();
    return bytes;
}

// The chip of class k: written to its file and read back. A null icon when either fails.
QIcon chip(AppContext& cx, const core::ScratchNames& names, const QString& folder, int k, int32_t color) {
    vb::Io& io = cx.io;
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!chipImage(color).save(&buffer, "BMP")) return {};
    const QString file = names(QStringLiteral("COL") + QString::number(k)) + QStringLiteral(".bmp");
    const bool noted = vb::trapSilently("Class_DSP", [&] {
        core::NoteMade(cx.m1, io, cx.programFolder,
                       {QStringLiteral("temp/") + file, QStringLiteral("temp/") + file + QStringLiteral(".tmp")});
    });
    if (!noted) return {};
    const QString path = vb::joinPath(folder, file);
    if (!writeWhole(io, path, bmp)) return {};
    vb::doEvents();
    QImage back;
    if (!back.loadFromData(readAll(io, path), "BMP")) return {};
    return QIcon(QPixmap::fromImage(back.scaled(16, 16)));
}

}  // namespace

void VELMF::Picture6_Build() {
    if (LView) return;
    Picture6->setFixedWidth(vb::px(2472));
    Picture6->setFrameShape(QFrame::StyledPanel);
    // Title and "X" across the top, the list under them, "消去" at the foot: Legend_Resize places them.
    Label8 = new QLabel(Picture6);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setFrameShape(QFrame::Box);
    Label8->setAutoFillBackground(true);
    Label8->setBackgroundRole(QPalette::Highlight);
    Label8->setForegroundRole(QPalette::HighlightedText);
    Command10 = new QPushButton(QStringLiteral("X"), Picture6);
    Command10->setObjectName(QStringLiteral("Command10"));
    LView = new ui::ListView(Picture6);
    LView->setObjectName(QStringLiteral("LView"));
    LView->setView(ui::lvwReport);
    Command9 = new QPushButton(QStringLiteral("消去"), Picture6);
    Command9->setObjectName(QStringLiteral("Command9"));
    // The panel may be on screen already: children made now are shown with it.
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, Command10, LView, Command9}) w->show();
    Legend_Resize();
    connect(Command10, &QPushButton::clicked, this, [this] { Legend_Close(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Legend_Erase(); });
    legendFollows_ = std::make_unique<::ui::AtProcedureEnd>([this] { Legend_Follow(); });
}

// The list is as high as the panel less 680 twips: the title row above it (20 + 280 + 20) and the
// button below it (20 + 320 + 20) keep their heights. A panel lower than that leaves the list empty.
void VELMF::Legend_Resize() {
    if (!LView) return;
    using sheets::px;
    using sheets::py;
    const int list = themes::Legend_ListHeight(vb::pixelsToTwipsY(Picture6->height()));
    Label8->setGeometry(px(30), py(20), px(2412 - 360 - 30), py(280));
    Command10->setGeometry(px(2442 - 360), py(20), px(360), py(280));
    LView->setGeometry(px(30), py(320), px(2412), py(list));
    Command9->setGeometry(px(30), py(320 + list + 20), px(2412), py(320));
}

void VELMF::Class_DSP(int16_t slot, int16_t view) {
    Picture6_Build();
    VELMM1& m1 = cx.m1;
    if (slot < 0 || slot > 120 || view < 0 || view > 100) return;
    const ThemeRecord& rec = m1.ThemeTable(slot, view);
    LegendTheme = core::ThemeHold(m1, view, slot);
    // A count from a project file may lie outside the table's classes.
    const int n = std::clamp<int>(rec.GradCount, 0, 100);

    LView->setIcons(nullptr);
    LView->setSmallIcons(nullptr);
    ImageList1.Clear();
    LView->ColumnHeaders().Clear();
    LView->ColumnHeaders().Add(QStringLiteral("COLOR"), 400);
    LView->ColumnHeaders().Add(rec.GradField, 1200);
    LView->ListItems().Clear();
    LView->setSorted(false);

    const QString folder = cx.io.resolve(cx.path(QStringLiteral("temp")));
    const core::ScratchNames names(m1, cx.io, cx.programFolder, QStringLiteral("temp"));
    for (int k = 0; k <= n; ++k) {
        const QIcon icon = chip(cx, names, folder, k, m1.ClassBreakTable(slot, view, k).BreakColor);
        if (icon.isNull()) return;  // the list keeps what was built so far
        ImageList1.Add(QStringLiteral("COL") + QString::number(k + 1), icon);
        vb::doEvents();
    }
    LView->setIcons(&ImageList1);
    LView->setSmallIcons(&ImageList1);

    auto value = [&](int k) { return vb::Str(m1.ClassBreakTable(slot, view, k).BreakValue); };
    for (int k = 0; k < n; ++k) {
        const QString key = QStringLiteral("COL") + QString::number(k + 1);
        const QString range = k == 0 ? value(0) + QStringLiteral("未満") : value(k - 1) + u'～' + value(k);
        LView->ListItems().Add(QString::number(k + 1), key, key).setSubItems(1, range);
        if (k == n - 1) {
            const QString last = QStringLiteral("COL") + QString::number(n + 1);
            LView->ListItems().Add(QString::number(n + 1), last, last).setSubItems(1, value(n - 1) + QStringLiteral("以上"));
        }
    }
    // The class numbers and the ranges are shown whole, however many classes and digits they have.
    LView->fitColumns();
    Label8->setText(rec.ThemeName);
}

void VELMF::Legend_Follow() {
    if (Picture6->isHidden()) return;
    vb::trapSilently("Legend_Follow", [&] {
        const VELMM1& m1 = cx.m1;
        const auto at = LegendTheme.site(m1);
        const MAPF* w = at ? MAPF::ofView(m1, at->view) : nullptr;
        const auto layer = w ? std::dynamic_pointer_cast<gis::MapLayer>(mapview::ThemeLayers::layerOf(
                                   w->Map1->Layers(), m1.ThemeTable(at->slot, at->view).ThemeName))
                             : nullptr;
        const bool classesDrawn = layer && std::dynamic_pointer_cast<gis::ClassBreaksRenderer>(layer->Renderer());
        if (!classesDrawn) Picture6->setVisible(false);
    });
}

void VELMF::Legend_Close() { Picture6->setVisible(false); }
void VELMF::Legend_Erase() { Picture6->setVisible(false); }
