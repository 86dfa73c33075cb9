// The main window's 3D menu: the contour relief's grid width and area pick, the mesh relief, the
// display of the relief in a new view, and the statistics join into the relief table; and DEM3D, the
// mesh relief built again from the elevations the last relief read.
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
#include "relief/ui/relief_ui.h"
#include "themes/themetable.h"

using reliefui::askExaggeration;
using reliefui::askMeshCode;
using reliefui::tell;
using reliefui::typedNumber;

namespace {

bool chooseTable(AppContext& cx, ui::CommonDialog& dlg, const QString& title, QString& path) {
    reliefui::prepareDialog(dlg, title, QStringLiteral("All files(*.*)|*.*|DBF files (*.DBF)|*.DBF"));
    dlg.CancelError = false;
    if (!cx.dialogs->ShowOpen(dlg)) return false;
    path = dlg.FileName;
    return true;
}

// CONT3D: the grid width, then edit mode 30 waits for the rectangle on the view's map.
void CONT3D(AppContext& cx, int16_t v) {
    const auto width = typedNumber(cx.dialogs->inputBox({QStringLiteral("グリッド幅"), {}, {}}));
    if (!width) return;
    cx.m1.GridWidth = *width;
    cx.m1.MapEditMode(v) = 30;
    cx.m1.MapToolMode(v) = 0;
}

// SEM_READ: the mesh file chosen in the open dialog. ReadErr is 0 once a file is chosen and 1 after
// a cancel (nothing said) or a file that cannot be read or holds too many rows (told).
std::optional<relief::SemMesh> SEM_READ(AppContext& cx, ui::CommonDialog& dlg) {
    dlg.Filter = QStringLiteral("All files(*.*)|*.*|SEM files (*.SEM)|*.SEM");
    dlg.FilterIndex = 2;
    dlg.CancelError = false;
    if (!cx.dialogs->ShowOpen(dlg)) {
        cx.m1.ReadErr = 1;
        return std::nullopt;
    }
    cx.m1.ReadErr = 0;
    try {
        return relief::readSem(cx.io, dlg.FileName);
    } catch (const vb::Error& e) {
        cx.m1.ReadErr = 1;
        tell(cx, e);
        return std::nullopt;
    }
}

// SEM3D: the mesh file, the exaggeration and the first-level code of its cells, then the build.
void SEM3D(VELMF& main, relief::ReliefGrid& grid) {
    AppContext& cx = main.cx;
    const auto mesh = SEM_READ(cx, main.CmDlog1);
    grid.SourceFailed = !mesh;
    if (!mesh) return;
    const auto k = askExaggeration(cx);
    if (!k) return;
    const auto code = askMeshCode(cx);
    if (!code) return;
    relief::fillFromMesh(grid, *mesh, *k);
    reliefui::Hourglass busy(main);
    try {
        relief::BuildRelief(cx, grid, 4, 10, 0, *code);
    } catch (const vb::Error& e) {
        tell(cx, e);
    }
}

// DSP3D: a new view, and the relief as its first theme.
void DSP3D(AppContext& cx) {
    const QString shp = vb::joinPath(cx.path(QStringLiteral("SPTEMP")), QStringLiteral("THREED.shp"));
    if (cx.io.stat(cx.io.resolve(shp)).kind != vb::Io::Kind::File) {
        cx.dialogs->MsgBox(QStringLiteral("３Ｄ表示するデータがまだ作成されていません。"), ui::vbExclamation);
        return;
    }
    if (cx.CMDTXT) cx.CMDTXT->setText(QStringLiteral("ADDDSP"));
    themes::Read_Layer2(cx, cx.ActiveView(), cx.io.resolve(shp), true);
}

// TOUKEI_CNV: two columns of a statistics table into the relief table's statistics columns.
void TOUKEI_CNV(VELMF& main) {
    AppContext& cx = main.cx;
    ui::CommonDialog& dlg = main.CmDlog1;
    const QString firstLevel = cx.dialogs->inputBox({QStringLiteral("1次メッシュコード"), {}, {}});
    QString reliefTable, statsTable;
    if (!chooseTable(cx, dlg, QStringLiteral("メッシュ属性データベースの読込"), reliefTable)) return;
    if (!chooseTable(cx, dlg, QStringLiteral("統計データベースの読込"), statsTable)) return;
    const auto c1 = typedNumber(cx.dialogs->inputBox({QStringLiteral("項目１に付与する統計データのカラム№（１～）"), {}, {}}));
    if (!c1) return;
    const auto c2 = typedNumber(cx.dialogs->inputBox({QStringLiteral("項目２に付与する統計データのカラム№（１～）"), {}, {}}));
    if (!c2) return;
    reliefui::Hourglass busy(main);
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
    case 1: CONT3D(cx, ActiveView()); break;
    case 2: SEM3D(*this, *ReliefGrid); break;
    case 3: DSP3D(cx); break;
    case 6: TOUKEI_CNV(*this); break;
    default: break;  // 4 and 5 have no action
    }
}

// Nothing in the program calls it: the mesh relief built again, without reading a file, from the
// elevations the last relief left, on its node counts, with cells of 10 and the values as they are;
// nothing while the last reading of a mesh file failed.
void VELMF::DEM3D() {
    if (!ReliefGrid) ReliefGrid = std::make_shared<relief::ReliefGrid>();
    relief::ReliefGrid& g = *ReliefGrid;
    if (g.SourceFailed) return;
    const auto k = askExaggeration(cx);
    if (!k) return;
    const auto code = askMeshCode(cx);
    if (!code) return;
    g.Exaggeration = *k;
    g.CellX = g.CellY = 10;
    reliefui::Hourglass busy(*this);
    try {
        relief::BuildRelief(cx, g, 4, 1, 0, *code);
    } catch (const vb::Error& e) {
        tell(cx, e);
    }
}
