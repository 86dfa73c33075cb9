// DXFSHAPE: a DXF drawing chosen in the open dialog becomes a line shapefile of its lines, with each
// line's layer code, and a point shapefile of its labels, each saved where the user names it; what
// the drawing holds of other kinds is told at the end.
#include <cerrno>

#include "core/appcontext.h"
#include "core/madefiles.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "core/ui/velmf.h"
#include "core/velmm1.h"
#include "mapview/ui/filefollow.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "relief/dxf.h"
#include "relief/sem.h"
#include "relief/ui/relief_ui.h"
#include "shpwrite/convert.h"
#include "shpwrite/genfile.h"
#include "shpwrite/rewrite.h"

namespace {

// The drawing as it is read: a drawing whose lines end in LF alone is first copied to DXFTEMP.DXF in
// the program folder (the name core::ScratchName hands out, noted as the program's) with CR LF line
// ends, and the copy is read.
QByteArray drawingBytes(AppContext& cx, const QString& path) {
    QByteArray bytes = relief::readWholeFile(cx.io, path);
    if (!relief::needsCrLfCopy(bytes)) return bytes;
    const QString name =
        core::ScratchName(cx.m1, cx.io, cx.programFolder, QStringLiteral("DXFTEMP")) + QStringLiteral(".DXF");
    core::NoteMade(cx.m1, cx.io, cx.programFolder, {name});
    const QString temp = cx.path(name);
    vb::removeFileIfExists(temp, cx.io);
    const QByteArray copy = relief::withCrLf(bytes);
    errno = 0;
    auto f = cx.io.open(cx.io.resolve(temp), "wb");
    if (!f || f->write(copy.constData(), copy.size()) != copy.size() || !f->close())
        throw vb::Error(vb::err::PathFileAccess,
                        QStringLiteral("%1 に書き込めません：%2").arg(vb::displayPath(temp), vb::osCauseText(errno ? errno : EIO)));
    return relief::readWholeFile(cx.io, temp);
}

// The entries the buffer must hold, checked before it is filled.
void checkBuffer(const VELMM1& m1, int64_t entries) {
    if (entries > int64_t(m1.VertexCapacity) + 1)
        throw vb::Error(vb::err::SubscriptOutOfRange,
                        QStringLiteral("図面の頂点が多すぎて頂点バッファ（%1 点）に入りきりません。").arg(m1.VertexCapacity + 1));
}

// What the drawing holds that the conversion leaves out, by kind and count; empty when nothing.
QString leftOut(const relief::DxfDrawing& drawing) {
    const QString skipped = relief::dxfSkippedText(drawing);
    return skipped.isEmpty() ? skipped : QStringLiteral("変換できない図形は読み飛ばしました：%1").arg(skipped);
}

}  // namespace

void VELMF::DXFSHAPE() {
    VELMM1& m1 = cx.m1;
    ui::CommonDialog& dlg = CmDlog1;
    reliefui::prepareDialog(dlg, QStringLiteral("データベースの読込"),
                            QStringLiteral("All files(*.*)|*.*|DXF files (*.DXF)|*.DXF"));
    dlg.CancelError = true;
    try {
        cx.dialogs->ShowOpen(dlg);
        const relief::DxfDrawing drawing = relief::parseDxf(drawingBytes(cx, dlg.FileName));
        relief::checkDxfLimits(drawing);
        const QString skipped = leftOut(drawing);
        if (drawing.lines.empty() && drawing.texts.empty()) {
            QString nothing = QStringLiteral("図面に変換できる線（LINE、POLYLINE）も文字（TEXT）もありません。");
            if (!skipped.isEmpty()) nothing += u'\n' + skipped;
            cx.dialogs->MsgBox(nothing, ui::vbExclamation);
            return;
        }

        // The lines, each followed by a feature mark, saved through the line save dialog; their table
        // is then made again with each line's layer code.
        if (!drawing.lines.empty()) {
            int64_t entries = 0;
            for (const relief::DxfLine& l : drawing.lines) entries += static_cast<int64_t>(l.xy.size() / 2) + 1;
            checkBuffer(m1, entries);
            core::Buf_Clear(m1);
            for (const relief::DxfLine& l : drawing.lines) {
                for (size_t i = 0; i + 1 < l.xy.size(); i += 2) core::Buf_Put(m1, l.xy[i], l.xy[i + 1]);
                core::Buf_Put(m1, FeatureMarkX, 0);
            }
            DFX_WRT_Line();
            relief::DXFCreateTabl(cx.io, m1.LastDbfPath);
            relief::DXFAddData(cx.io, m1.LastDbfPath, drawing);
            mapview::ui::followFile(cx, m1.LastDbfPath);
        }

        // The labels' insertion points, saved through the label save dialog; their table is then made
        // again with each label's text.
        if (!drawing.texts.empty()) {
            checkBuffer(m1, static_cast<int64_t>(drawing.texts.size()));
            core::Buf_Clear(m1);
            for (const relief::DxfText& t : drawing.texts) core::Buf_Put(m1, t.x, t.y);
            DXF_WRT_Point();
            relief::DXFCreateTabl2(cx.io, m1.LastDbfPath, drawing);
            relief::DXFAddData2(cx.io, m1.LastDbfPath, drawing);
            mapview::ui::followFile(cx, m1.LastDbfPath);
        }

        // The conversion done, what it left out.
        if (!skipped.isEmpty())
            cx.dialogs->MsgBox(skipped + QStringLiteral("\n変換できるのは線（LINE、POLYLINE）と文字（TEXT）です。"),
                               ui::vbInformation);
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::CommonDialogCancel) return;  // Cancel in any dialog ends the conversion
        reliefui::tell(cx, e);
    }
}

void VELMF::DXF_WRT_Point() {
    VELMM1& m1 = cx.m1;
    ui::CommonDialog& dlg = CmDlog1;
    reliefui::prepareDialog(dlg, QStringLiteral("ラベルポイントシェープファイル保存(Point Shape)"),
                            QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP"));
    const int16_t v = ActiveView();
    if (v >= 0 && v <= 100 && m1.AppendRows(v) != 0) {
        // An append that did not complete names the theme slot whose file the save offers.
        const int16_t slot = m1.AppendRows(v);
        if (slot >= 0 && slot <= 120) dlg.FileName = m1.ThemeTable(slot, v).FilePath;
        m1.AppendRows(v) = 0;
    }
    dlg.CancelError = true;
    cx.dialogs->ShowSave(dlg);
    Layer_Del2(QStringLiteral("PNTTEMP"));
    const QString genName =
        core::ScratchName(m1, cx.io, cx.programFolder, QStringLiteral("PNTTEMP")) + QStringLiteral(".gen");
    core::NoteMade(m1, cx.io, cx.programFolder, {genName});
    const QString gen = cx.path(genName);
    shpwrite::printGen(cx.io, gen, shpwrite::GenKind::Point, m1.VertexX.data(), m1.VertexY.data(), m1.VertexCount, 0);
    const QString base = shpwrite::saveAsBase(dlg.FileName);
    if (base.isEmpty() || base.endsWith(u'/'))
        throw vb::Error(vb::err::BadFileNameOrNumber, QStringLiteral("ファイル名がありません：%1").arg(vb::displayPath(dlg.FileName)));
    // Point_Ent: the vertex markers leave the map first.
    Layer_Del2(QStringLiteral("PPTEMP"));
    shpwrite::convertGen(cx, shpwrite::Window::Main, shpwrite::GenKind::Point, gen, base);
}
