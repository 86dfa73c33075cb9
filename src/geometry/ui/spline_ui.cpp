// The spline smoothing of the map window: "SPL" in the command box runs HEN_START, then SP_Line.
#include "core/names.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "geometry/spline.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"

void MAPF::SPL_SUB() { geometry::SPL_SUB(cx.m1); }

// The line is checked, smoothed and merged into the whole theme before anything is written, so a
// smoothing that cannot be done whole leaves the theme, the buffer and RingList as they were. Only a
// line theme is rewritten: in a point or polygon theme the samples are made and nothing is written,
// and the main window is told all the same. No error trap of its own: the command box's handler
// ends it silently.
void MAPF::SP_Line() {
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    auto refuse = [&] {
        if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, QStringLiteral("スプライン曲線化できません"));
    };
    // The finish: RingList keeps its count with two entries left, the main window told, the buffer
    // emptied.
    auto finish = [&] {
        m1.RingX.ReDim(0, 1);
        m1.RingY.ReDim(0, 1);
        if (cx.mainWindow) {
            cx.mainWindow->CMDTXT.setText(QString());
            cx.mainWindow->CMDTXT.setText(QStringLiteral("POMOV"));
        }
        core::Buf_Clear(m1);
    };
    const int slot = m1.CurTheme(v) - 1;
    if (slot < 0) return refuse();
    if (m1.ThemeTable(slot, v).ShapeKind != 1) {
        SPL_SUB();
        m1.SelCount = 0;
        return finish();
    }
    if (m1.SelCount < 1) return refuse();
    const std::vector<geometry::XY> line = geometry::SplineInput(m1);
    if (line.empty()) return refuse();

    // 1. The samples into RingList; RingList as it was comes back unless the theme takes them.
    struct KeepRings {
        VELMM1& m1;
        VbArray<double> x, y;
        int32_t count;
        bool taken = false;
        ~KeepRings() {
            if (taken) return;
            m1.RingX = std::move(x);
            m1.RingY = std::move(y);
            m1.RingCount = count;
        }
    } kept{m1, m1.RingX, m1.RingY, m1.RingCount};
    SPL_SUB();
    std::vector<geometry::XY> samples;
    for (int32_t i = 0; i + 1 < m1.RingCount; ++i) samples.push_back({m1.RingX(i), m1.RingY(i)});
    // 2, 3. The theme read again, the samples in the place of the selected line, into the buffer.
    const QString shp = core::themeShapefile(cx.programFolder, m1.ThemeTable(slot, v));
    if (geometry::MergeSamples(m1, cx.io, shp, m1.SelList(0), samples) != geometry::SplineRefusal::None)
        return refuse();
    kept.taken = true;
    m1.SelCount = 0;

    // 4. The working copy rewritten from the buffer.
    Line_DrawALL2();
    finish();
}
