// The main window's 3D menu: the contour relief's grid width and area pick, the mesh relief, the
// display of the relief in a new view, and the statistics join into the relief table.
#include <cmath>
#include <optional>

#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "core/velmm1.h"
#include "platform/controls/commandfield.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"
#include "relief/gridstats.h"
#include "relief/relief.h"
#include "relief/sem.h"
#include "themes/themetable.h"

namespace {

// A typed number; none for Cancel or a text that is no number.
std::optional<double> typedNumber(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    try {
        return vb::CDbl(text);
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

void tell(AppContext& cx, const vb::Error& e) { cx.dialogs->MsgBox(e.Description(), ui::vbExclamation); }

// The exaggeration asked for a relief; none for Cancel or a text that is no number.
std::optional<double> askExaggeration(AppContext& cx) {
    return typedNumber(cx.dialogs->inputBox({QStringLiteral("高さ強調"), QStringLiteral("３Ｄ"), QStringLiteral("1")}));
}

bool chooseTable(AppContext& cx, ui::CommonDialog& dlg, const QString& title, QString& path) {
    dlg.DialogTitle = title;
    dlg.Filter = QStringLiteral("All files(*.*)|*.*|DBF files (*.DBF)|*.DBF");
    dlg.FilterIndex = 2;
    dlg.FileName.clear();
    dlg.CancelError = false;
    if (!cx.dialogs->ShowOpen(dlg)) return false;
    path = dlg.FileName;
    return true;
}

// CONT3D: the grid width, then edit mode 30 waits for the rectangle on the view's map.
void cont3d(AppContext& cx, int16_t v) {
    const auto width = typedNumber(cx.dialogs->inputBox({QStringLiteral("グリッド幅"), {}, {}}));
    if (!width) return;
    cx.m1.GridWidth = *width;
    cx.m1.MapEditMode(v) = 30;
    cx.m1.MapToolMode(v) = 0;
}

// SEM3D: the mesh file, the exaggeration and the first-level code of its cells, then the build.
void sem3d(AppContext& cx, ui::CommonDialog& dlg, relief::ReliefGrid& grid) {
    dlg.Filter = QStringLiteral("All files(*.*)|*.*|SEM files (*.SEM)|*.SEM");
    dlg.FilterIndex = 2;
    dlg.CancelError = false;
    if (!cx.dialogs->ShowOpen(dlg)) {
        cx.m1.ReadErr = 1;
        return;
    }
    cx.m1.ReadErr = 0;
    relief::SemMesh mesh;
    try {
        mesh = relief::readSem(cx.io, dlg.FileName);
    } catch (const vb::Error& e) {
        cx.m1.ReadErr = 1;
        tell(cx, e);
        return;
    }
    const auto k = askExaggeration(cx);
    if (!k) return;
    const auto code = typedNumber(cx.dialogs->inputBox({QStringLiteral("MESH CODE INPUT"), {}, {}}));
    if (!code || std::nearbyint(*code) < 0 || std::nearbyint(*code) > 9999) {
        cx.dialogs->MsgBox(QStringLiteral("1次メッシュコードは4桁の数字で入力してください。"), ui::vbExclamation);
        return;
    }
    relief::fillFromMesh(grid, mesh, *k);
    try {
        relief::buildRelief(cx, grid, 4, 10, 0, vb::CInt(*code));
    } catch (const vb::Error& e) {
        tell(cx, e);
    }
}

// DSP3D: a new view, and the relief as its first theme.
void dsp3d(AppContext& cx) {
    const QString shp = vb::joinPath(cx.path(QStringLiteral("SPTEMP")), QStringLiteral("THREED.shp"));
    if (cx.io.stat(cx.io.resolve(shp)).kind != vb::Io::Kind::File) {
        cx.dialogs->MsgBox(QStringLiteral("３Ｄ表示するデータがまだ作成されていません。"), ui::vbExclamation);
        return;
    }
    if (cx.CMDTXT) cx.CMDTXT->setText(QStringLiteral("ADDDSP"));
    themes::Read_Layer2(cx, cx.ActiveView(), cx.io.resolve(shp));
}

// TOUKEI_CNV: two columns of a statistics table into the relief table's statistics columns.
void toukeiCnv(AppContext& cx, ui::CommonDialog& dlg) {
    const QString firstLevel = cx.dialogs->inputBox({QStringLiteral("1次メッシュコード"), {}, {}});
    QString reliefTable, statsTable;
    if (!chooseTable(cx, dlg, QStringLiteral("メッシュ属性データベースの読込"), reliefTable)) return;
    if (!chooseTable(cx, dlg, QStringLiteral("統計データベースの読込"), statsTable)) return;
    const auto c1 = typedNumber(cx.dialogs->inputBox({QStringLiteral("項目１に付与する統計データのカラム№（１～）"), {}, {}}));
    if (!c1) return;
    const auto c2 = typedNumber(cx.dialogs->inputBox({QStringLiteral("項目２に付与する統計データのカラム№（１～）"), {}, {}}));
    if (!c2) return;
    try {
        relief::joinStatistics(cx, reliefTable, statsTable, firstLevel, vb::CInt(*c1), vb::CInt(*c2));
    } catch (const vb::Error& e) {
        tell(cx, e);
    }
}

}  // namespace

void VELMF::Menu3D_Dispatch(int16_t index) {
    if (!ReliefGrid) ReliefGrid = std::make_shared<relief::ReliefGrid>();
    switch (index) {
    case 1: cont3d(cx, ActiveView()); break;
    case 2: sem3d(cx, CmDlog1, *ReliefGrid); break;
    case 3: dsp3d(cx); break;
    case 6: toukeiCnv(cx, CmDlog1); break;
    default: break;  // 4 and 5 have no action
    }
}
