// Polygon building from lines: the map window's drivers around the headless steps of
// geometry/polybuild.h. Each driver shows its status text in the main window's fourth status
// panel and the hourglass while it works. A driver that fails writes nothing, leaves its failure
// text up ("ERR CLEAN_SEC", "Err (CLEAN_SUB1)") and never clears it as it does after a success.
#include <QProgressBar>
#include <algorithm>

#include "core/ui/velmf.h"
#include "geometry/network.h"
#include "geometry/polybuild.h"
#include "geometry/rings.h"
#include "geometry/stringpath.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace {

constexpr int StatusPanel = 4;

const QString Analysing = QStringLiteral("ただいま図形解析中です、しばらくお待ち下さい");
const QString Cleaning = QStringLiteral("ただいまCLEAN機能実行中です、しばらくお待ち下さい");
const QString DriverFailed = QStringLiteral("ERR CLEAN_SEC");

void status(AppContext& cx, const QString& text) {
    if (cx.mainWindow) cx.mainWindow->setStatusPanel(StatusPanel, text);
}

void sendCommand(AppContext& cx, const QString& keyword) {
    if (!cx.mainWindow) return;
    cx.mainWindow->CMDTXT.setText(QString());
    cx.mainWindow->CMDTXT.setText(keyword);
}

void barStart(AppContext& cx, int32_t max) {
    if (!cx.mainWindow || !cx.mainWindow->PBar1) return;
    cx.mainWindow->PBar1->setVisible(true);
    cx.mainWindow->PBar1->setMaximum(std::max(max, 1));
    cx.mainWindow->PBar1->setValue(0);
}

void barDone(AppContext& cx) {
    if (!cx.mainWindow || !cx.mainWindow->PBar1) return;
    cx.mainWindow->PBar1->setValue(cx.mainWindow->PBar1->maximum());
    cx.mainWindow->PBar1->setVisible(false);
}

}  // namespace

void MAPF::DBL_CHECK() {
    try {
        geometry::cleaning::DropDuplicateFeatures(cx.m1);
    } catch (const vb::Error& e) {
        // The buffer is left as it was and the build goes on with it.
        status(cx, QStringLiteral("DBL_CHECK ER"));
        vb::endSilently(e, "DBL_CHECK");
    }
}

int16_t MAPF::prepareBuild(int16_t v) {
    const int16_t kouHasei = geometry::cleaning::PrepareBuild(cx.m1, [this] { DBL_CHECK(); });
    cx.m1.MapEditMode(v) = 0;
    return kouHasei;
}

bool MAPF::CLEAN_SUB1(int16_t& /*Kou_hasei*/) {
    VELMM1& m1 = cx.m1;
    barStart(cx, m1.VertexCount);
    try {
        geometry::cleaning::TraceRings(m1);
        if (cx.mainWindow && cx.mainWindow->PBar1) cx.mainWindow->PBar1->setValue(std::max(m1.VertexCount - 1, 0));
        return true;
    } catch (const vb::Error& e) {
        // No part of a failed tracing counts as a result.
        m1.RingCount = 0;
        m1.TraceCount = 0;
        status(cx, QStringLiteral("Err (CLEAN_SUB1)"));
        vb::endSilently(e, "CLEAN_SUB1");
        return false;
    }
}

bool MAPF::CLEAN_SUB2() {
    bool drawn = false;
    vb::trapSilently("CLEAN_SUB2", [&] {
        if (!geometry::cleaning::RingsToBuffer(cx.m1)) {
            drawn = true;  // no ring: nothing to draw
            return;
        }
        // The writer traps its own failures and says whether the theme got the polygons.
        drawn = Poly_Draw();
    });
    barDone(cx);
    return drawn;
}

void MAPF::CLEAN_SUB22() {
    vb::trapSilently("CLEAN_SUB22", [&] { geometry::cleaning::ClearBuffer(cx.m1); });
    barDone(cx);
}

bool MAPF::CLEAN_SEC2() {
    VELMM1& m1 = cx.m1;
    if (m1.VertexCount == 0) return false;
    const int16_t v = ViewNo;
    SetBusy(true);
    status(cx, Analysing);
    vb::doEvents();
    SetBusy(true);
    try {
        int16_t kouHasei = prepareBuild(v);
        m1.AppendRows(v) = 0;
        if (!CLEAN_SUB1(kouHasei)) {
            barDone(cx);
            return false;
        }
        CLEAN_SUB22();
        return true;
    } catch (const vb::Error& e) {
        m1.RingCount = 0;
        barDone(cx);
        status(cx, DriverFailed);
        vb::endSilently(e, "CLEAN_SEC2");
        return false;
    }
}

void MAPF::CLEAN_SEC() {
    VELMM1& m1 = cx.m1;
    if (m1.VertexCount == 0) return;
    const int16_t v = ViewNo;
    const int16_t current = m1.CurTheme(v);
    if (current < 1 || !cx.mainWindow) return;
    const int16_t source = static_cast<int16_t>(current + 1);
    const QString sourceName = m1.ThemeTable(current - 1, v).ThemeName;

    m1.ReadErr = 0;
    m1.NewLayKind = 3;
    sendCommand(cx, QStringLiteral("NEWLAY"));
    if (m1.ReadErr == 1) return;
    // The new theme sits at slot 0 and the source one slot further down; a command that made no
    // polygon theme there leaves the source theme alone.
    if (source - 1 > 120 || m1.ThemeTable(source - 1, v).ThemeName != sourceName ||
        m1.ThemeTable(0, v).ThemeName.isEmpty() || m1.ThemeTable(0, v).ShapeKind != 2) {
        m1.ReadErr = 1;
        return;
    }

    SetBusy(true);
    status(cx, Cleaning);
    vb::doEvents();
    SetBusy(true);
    bool built = false;
    try {
        m1.CurTheme(v) = source;
        if (m1.ThemeTable(source - 1, v).SelFlags.isEmpty()) Detl_MakeALL_LI(false);
        m1.CurTheme(v) = 1;
        int16_t kouHasei = prepareBuild(v);
        m1.AppendRows(v) = 0;  // the table writer reads it: no blank rows for the new theme
        if (CLEAN_SUB1(kouHasei)) {
            built = CLEAN_SUB2();
            if (!built) status(cx, DriverFailed);
        }
    } catch (const vb::Error& e) {
        status(cx, DriverFailed);
        vb::endSilently(e, "CLEAN_SEC");
    }
    barDone(cx);
    m1.CurTheme(v) = source;
    if (!built) {
        // The new theme stays, empty; the failure text stays up.
        m1.ReadErr = 1;
        SetBusy(false);
        sendCommand(cx, QStringLiteral("LAYLST"));
        return;
    }
    sendCommand(cx, QStringLiteral("SELX"));
    SetBusy(false);
    status(cx, QString());
    m1.ThemeTable(0, v).Shown = 1;
    sendCommand(cx, QStringLiteral("LAYLST"));
}

void MAPF::CLEAN_SECREN() {
    VELMM1& m1 = cx.m1;
    if (m1.VertexCount == 0) return;
    const int16_t v = ViewNo;
    m1.CurTheme(v) = 1;
    SetBusy(true);
    status(cx, Cleaning);
    vb::doEvents();
    SetBusy(true);
    bool built = false;
    try {
        m1.CurTheme(v) = 2;
        if (m1.ThemeTable(1, v).SelFlags.isEmpty()) Detl_MakeALL_LI(false);
        m1.CurTheme(v) = 1;
        int16_t kouHasei = prepareBuild(v);
        // AppendRows is left as it is for the output: the first theme's table is written with it.
        if (CLEAN_SUB1(kouHasei) && CLEAN_SUB2()) built = true;
    } catch (const vb::Error& e) {
        vb::endSilently(e, "CLEAN_SECREN");
    }
    barDone(cx);
    if (!built) {
        // Nothing is undone or reset: the hourglass stays, and the current theme, the edit mode
        // and AppendRows keep what they had reached.
        m1.ReadErr = 1;
        status(cx, DriverFailed);
        return;
    }
    SetBusy(false);
    status(cx, QString());
    m1.CurTheme(v) = 1;
    m1.AppendRows(v) = 0;
    m1.ThemeTable(0, v).EditState = 0;
    vb::trapSilently("CLEAN_SECREN", [&] { Map1->setExtent(Map1->Extent()); });
    m1.MapEditMode(v) = 0;
}

void MAPF::CLEAN2() {
    VELMM1& m1 = cx.m1;
    const QString refusal = geometry::cleaning::StringPathRefusal(m1);
    if (!refusal.isEmpty()) {
        cx.dialogs->MsgBox(refusal, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    barStart(cx, m1.VertexCount);
    QProgressBar* bar = cx.mainWindow ? cx.mainWindow->PBar1 : nullptr;
    geometry::cleaning::StringPathRings(m1, [bar](int32_t i) {
        if (bar) bar->setValue(i);
    });
    if (geometry::cleaning::RingsToBuffer(m1)) Poly_Draw();
    barDone(cx);
}
