// The feature clipboard: the selected features of the current theme copied with their record
// numbers and the first vertex as the reference point of a later paste.
#include "core/ui/velmf.h"
#include "editing/clipboard.h"
#include "editing/ui/editops_site.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "selection/sellayer.h"

namespace {

std::vector<int32_t> selListed(const VELMM1& m1) {
    std::vector<int32_t> out;
    const int32_t n = std::clamp<int32_t>(m1.SelCount, 0, static_cast<int32_t>(m1.SelList.size()));
    for (int32_t i = 0; i < n; ++i) out.push_back(m1.SelList(i));
    return out;
}

}  // namespace

// The selection is read again from the theme's file rather than taken from whatever the vertex
// buffer holds now, and a selection with more vertices than the buffer takes is refused instead of
// copied in part. The buffer itself is given back as it was.
void VELMF::CopySub2() {
    VELMM1& m1 = cx.m1;
    struct KeepBuffer {
        VELMM1& m1;
        VbArray<double> x, y;
        int32_t count;
        ~KeepBuffer() {
            m1.VertexX = std::move(x);
            m1.VertexY = std::move(y);
            m1.VertexCount = count;
        }
    } keep{m1, m1.VertexX, m1.VertexY, m1.VertexCount};
    const bool copied = vb::trapSilently("CopySub2", m1.ErrNote, [&] {
        const int16_t v = ActiveView();
        const ThemeRecord& theme = editing::currentTheme(m1, v);
        if (!selection::Sel_Buf(m1, v, cx.programFolder, cx.io)) {
            editing::clearClipboard(m1);
            editing::tellRefusal(cx, QStringLiteral("選択されているフューチャーの頂点が多すぎるため、コピーできません。"));
            return;
        }
        std::vector<int32_t> records;
        for (qsizetype i = 0; i < theme.SelFlags.size(); ++i)
            if (theme.SelFlags[i] == u'1') records.push_back(static_cast<int32_t>(i + 1));
        editing::copyToClipboard(m1, records);
    });
    // A copy that failed half-way leaves no part of a selection to paste.
    if (!copied) editing::clearClipboard(m1);
}

// The window's copy takes the vertex buffer as it stands, with the selection's record numbers.
void MAPF::CopySub() {
    VELMM1& m1 = cx.m1;
    if (!vb::trapSilently("CopySub", m1.ErrNote, [&] { editing::copyToClipboard(m1, selListed(m1)); }))
        editing::clearClipboard(m1);
}
