// The command-button toolbars: their pictures, the builder and the removal of created buttons.
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include "core/toolbar_layout.h"
#include "core/ui/toolbar_icons.h"
#include "core/ui/velmf.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"

namespace {

QIcon glyphIcon(const QString& glyph, const QColor& ink) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    if (!glyph.isEmpty()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = p.font();
        f.setPixelSize(glyph.size() > 1 ? 11 : 17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    }
    return QIcon(pm);
}

}  // namespace

QIcon toolbarIcon(core::ToolbarImageList list, int image) {
    static const char16_t* const row1[] = {u"追", u"削", u"写", u"貼", u"全", u"表", u"編", u"階", u"検"};
    static const char16_t* const row2[] = {u"□", u"／", u"◇", u"・", u"拡", u"縮", u"移", u"解",
                                           u"＋", u"－", u"全", u"現", u"選"};
    static const char16_t* const point[] = {u"点", u"移", u"消"};
    static const char16_t* const poly[] = {u"多", u"四", u"円"};
    QString glyph;
    switch (list) {
    case core::BTNimg1:
        if (image >= 1 && image <= 9) glyph = QString::fromUtf16(row1[image - 1]);
        else if (image >= 21 && image <= 33) glyph = QString::fromUtf16(row2[image - 21]);
        break;
    case core::PointImg:
        if (image >= 1 && image <= 3) glyph = QString::fromUtf16(point[image - 1]);
        break;
    case core::LineImg:
        if (image == 1) glyph = QStringLiteral("線");
        break;
    case core::PolyImg:
        if (image >= 1 && image <= 3) glyph = QString::fromUtf16(poly[image - 1]);
        break;
    }
    return glyphIcon(glyph, QColor(0, 0, 128));
}

QIcon projectIcon(int index) {
    static const char16_t* const glyphs[] = {u"新", u"開", u"保", u"名", u"V+", u"||", u"=", u"重"};
    return glyphIcon(index >= 0 && index < 8 ? QString::fromUtf16(glyphs[index]) : QString(), QColor(0, 64, 0));
}

void VELMF::CMDBTN_SEL(int16_t index) {
    try {
        VELMM1& m1 = cx.m1;
        const int gap = static_cast<int>(std::lround((*CMBTN1)(0).Width()));
        CMBTBN_DEL1();
        CMBTBN_DEL2();
        CMBTBN_DEL3();
        if (index == 0) {
            for (auto* row : {CMBTN1, CMBTN2, CMBTN3}) (*row)(0).setBackColor(vbColor(m1.ToolbarColors(0)));
        } else if (index >= 1 && index <= 3) {
            (*CMBTN1)(0).setBackColor(vbColor(m1.ToolbarColors(0)));
            (*CMBTN2)(0).setBackColor(vbColor(m1.ToolbarColors(0)));
            (*CMBTN3)(0).setBackColor(vbColor(m1.ToolbarColors(1)));
            (*CMBTN3)(0).setTag(QString::number(index));
        } else {
            setFocus();
            return;
        }
        const core::ToolbarLayout layout = core::Toolbar_Layout(m1, index, gap);
        ui::CommandButtonArray* rows[4] = {nullptr, CMBTN1, CMBTN2, CMBTN3};
        for (const core::ToolbarButton& b : layout.buttons) {
            ui::CommandButtonArray& row = *rows[b.row];
            ui::CommandButton& e = b.index == 0 ? row(0) : row.Load(b.index);
            e.setPicture(toolbarIcon(b.list, b.image));
            e.setLeft(b.left);
            e.setVisible(true);
            e.setToolTipText(b.tooltip);
        }
        if (layout.complete) {
            for (int r = 1; r <= 3; ++r)
                if (layout.count[r] == 0) (*rows[r])(0).setVisible(false);
            if (index >= 1) (*CMBTN1)(6).setValue(0);
        }
    } catch (const vb::Error& e) {
        vb::endSilently(e, "CMDBTN_SEL", cx.m1.ErrNote);  // the buttons built so far stay
    }
    setFocus();
}

namespace {
void removeCreated(ui::CommandButtonArray& row) {
    for (int i = 1; i <= 100; ++i) {
        if (!row.exists(i)) break;
        row.Unload(i);
    }
}
}  // namespace

void VELMF::CMBTBN_DEL1() { removeCreated(*CMBTN1); }
void VELMF::CMBTBN_DEL2() { removeCreated(*CMBTN2); }
void VELMF::CMBTBN_DEL3() { removeCreated(*CMBTN3); }
