// The feature clipboard: the vertex buffer as it stands (the selected features, as the selection
// left them there) copied with the selection's record numbers and the first vertex as the
// reference point of a later paste.
#include <functional>

#include "core/ui/velmf.h"
#include "editing/clipboard.h"
#include "geometry/splitframe.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"

namespace {

// The copy of either window. A copy that failed half-way leaves no part of a selection to paste.
void copy(VELMM1& m1, const char* where, const std::function<void()>& whileCopied = {}) {
    const bool copied = vb::trapSilently(where, [&] {
        editing::copyToClipboard(m1);
        if (whileCopied) whileCopied();
    });
    if (!copied) editing::clearClipboard(m1);
}

}  // namespace

void VELMF::CopySub2() { copy(cx.m1, "CopySub2"); }

// The window's copy takes the vertex buffer as it stands, with the selection's record numbers. It
// shows no reference point: this window's point writer (Point_Draw) writes the buffer into the
// working copy of the current theme, so drawing the buffer cut down to its first point would leave
// the theme under edit with that one point in place of all its features.
void MAPF::CopySub() { copy(cx.m1, "CopySub"); }

// The main window's copy shows the reference point as the marker "MEJIRUSI" while the buffer holds
// that point alone. The buffer, VertexCount and SelCount come back as they were, whatever happens.
void VELMF::CopySub() {
    VELMM1& m1 = cx.m1;
    struct KeepBuffer {
        VELMM1& m1;
        VbArray<double> x, y;
        int32_t count, selected;
        ~KeepBuffer() {
            m1.VertexX = std::move(x);
            m1.VertexY = std::move(y);
            m1.VertexCount = count;
            m1.SelCount = selected;
        }
    } keep{m1, m1.VertexX, m1.VertexY, m1.VertexCount, m1.SelCount};
    copy(m1, "CopySub", [&] {
        VbArray<double> x, y;
        x.ReDim(0, m1.VertexCapacity);
        y.ReDim(0, m1.VertexCapacity);
        x(0) = m1.ClipBaseX;
        y(0) = m1.ClipBaseY;
        m1.VertexX = std::move(x);
        m1.VertexY = std::move(y);
        m1.VertexCount = 1;
        MEJIRUSI_Point_Draw();
    });
}

void VELMF::BunL1_sec() { geometry::BunL1_sec(cx.m1); }
