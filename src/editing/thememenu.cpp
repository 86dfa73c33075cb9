/*
 * Decides, without a window, whether a theme's edit ends without asking (no OrgPath and a file
 * check other than 1), whether view v's current theme takes a paste, and appends the copied
 * features to the buffer with FeatureMarks around them.
 */
#include "editing/thememenu.h"

#include "core/names.h"
#include "core/shprec.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"

namespace editing {
namespace {

// False on an empty buffer; otherwise whether entry count-1 is a FeatureMark (X FeatureMarkX, Y
// 0).
bool endsInFeatureMark(const VELMM1& m1, int32_t count) {
    return count > 0 && m1.VertexX(count - 1) == FeatureMarkX && m1.VertexY(count - 1) == 0;
}

}  // namespace

bool EndsWithoutQuestion(const ThemeRecord& t, vb::Io& io) {
    return t.OrgPath.isEmpty() && core::File_Chk(t.FilePath, io) != 1;
}

bool CanPasteFeatures(const VELMM1& m1, int16_t v) {
    const int16_t cur = m1.CurTheme(v);
    // CurTheme is 1-based: below 1 the view has no current theme.
    if (cur < 1) return false;
    const ThemeRecord& t = m1.ThemeTable(cur - 1, v);
    const int16_t mode = m1.MapEditMode(v);
    return t.EditState == 1 && mode >= 1 && mode <= 5 && t.ShapeKind == m1.BackupKind;
}

void PasteFeatures(VELMM1& m1, int16_t kind) {
    if (m1.BackupCount <= 0) return;
    const bool marks = kind == 1 || kind == 2;
    // No leading mark into an empty buffer or one already ending on a FeatureMark, so marks never
    // double.
    const bool before = marks && m1.VertexCount > 0 && !endsInFeatureMark(m1, m1.VertexCount);
    const bool after = marks && !(m1.BackupX(m1.BackupCount - 1) == FeatureMarkX && m1.BackupY(m1.BackupCount - 1) == 0);
    // Last index written, e.g. 10 buffered, 5 copied, both marks: 10+1+5+1-1 = 16; int64_t keeps
    // the sum from overflowing.
    const int64_t last = int64_t(m1.VertexCount) + (before ? 1 : 0) + m1.BackupCount + (after ? 1 : 0) - 1;
    // Checked before any write, so a paste that does not fit leaves the buffer untouched.
    if (!m1.VertexX.allocated() || last > m1.VertexX.UBound() || last > m1.VertexY.UBound())
        vb::raise(vb::err::SubscriptOutOfRange);
    auto mark = [&m1] { core::Buf_Put(m1, FeatureMarkX, 0); };
    if (before) mark();
    core::Buf_Paste(m1);
    if (after) mark();
}

}  // namespace editing
