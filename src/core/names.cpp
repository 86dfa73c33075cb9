/*
 * Looks up a view's number from the tab strip, splits paths, scans the theme table for edits and
 * shared files, and runs the vertex buffer. The edit checks walk every slot 0 to 120 of every view
 * 0 to 100. The buffer functions share VELMM1's VertexX, VertexY and VertexCount with its Backup
 * arrays: Buf_Clear resets the buffer, Buf_Put appends to it, Buf_Copy snapshots it into the
 * backup and Buf_Paste appends that snapshot again.
 */
#include "core/names.h"

#include "core/themefiles.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace core {

int16_t View_No(const VELMM1& m1, const QList<ViewTab>& tabs, const QString& name,
                std::optional<bool>* themeMenuEnabled) {
    // Each matching tab overwrites v, so the last match wins.
    int16_t v = 0;
    for (const ViewTab& tab : tabs) {
        if (tab.caption != name) continue;
        // The tag's leading number; no number gives 0.
        qsizetype i = 0;
        const QString t = tab.tag.trimmed();
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
        bool ok = false;
        int tag = t.left(i).toInt(&ok);
        if (!ok) tag = 0;
        // A tag of 32767 or more ends the scan with the number found so far, so v stays within
        // int16_t.
        if (tag + 1 > 32767) return v;
        v = static_cast<int16_t>(tag + 1);
    }
    // The range keeps CurTheme's index valid; the menu flag is set only when that view's current
    // theme is 1 to 121.
    if (themeMenuEnabled && v >= 0 && v <= 100) {
        int16_t cur = m1.CurTheme(v);
        if (cur >= 1 && cur <= 121) *themeMenuEnabled = m1.ThemeTable(cur - 1, v).EditState == 1;
    }
    return v;
}

// "/a/b/map.v1.shp" gives "map"; "map.shp" gives "" because it has no "/".
QString File_Name(const QString& path) {
    qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {};
    qsizetype dot = path.indexOf(u'.', slash + 1);
    if (dot < 0) return path.mid(slash + 1);
    return path.mid(slash + 1, dot - slash - 1);
}

QString File_Ext(const QString& path) {
    // "/data/roads.shp" gives "shp" and "/data/roads" respectively.
    qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString File_Base(const QString& path) {
    qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.left(dot);
}

bool Theme_Dup_Chk(const VELMM1& m1, int16_t activeView, vb::Io& io) {
    // The current theme's slot is its number less one; a view with no current theme gives slot -1.
    return Theme_Dup_Chk(m1, activeView, m1.CurTheme(activeView) - 1, io);
}

bool Theme_Dup_Chk(const VELMM1& m1, int16_t v, int slot, vb::Io& io) {
    const QString file = ownFile(m1.ThemeTable(slot, v));
    // Every other record of every view is compared; records without an own file are skipped.
    for (int t = 0; t <= 120; ++t)
        for (int j = 0; j <= 100; ++j) {
            if (t == slot && j == v) continue;
            const QString other = ownFile(m1.ThemeTable(t, j));
            if (!other.isEmpty() && vb::sameFile(other, file, io)) return false;
        }
    return true;
}

bool Edit_None_Chk(const VELMM1& m1) {
    for (int t = 0; t <= 120; ++t)
        for (int j = 0; j <= 100; ++j)
            if (m1.ThemeTable(t, j).EditState != 0) return false;
    return true;
}

bool Edit_Other_Chk(const VELMM1& m1, int16_t activeView) {
    // For a view out of range c stays -1, so no record is skipped.
    int c = -1;
    if (activeView >= 0 && activeView <= 100) c = m1.CurTheme(activeView) - 1;
    for (int t = 0; t <= 120; ++t)
        for (int j = 0; j <= 100; ++j) {
            if (t == c && j == activeView) continue;
            if (m1.ThemeTable(t, j).EditState != 0) return false;
        }
    return true;
}

void Buf_Clear(VELMM1& m1) {
    // ReDim to VertexCapacity zeroes the entries, so the writers' stop at the first (0, 0) entry
    // falls just after the data.
    m1.VertexX.ReDim(0, m1.VertexCapacity);
    m1.VertexY.ReDim(0, m1.VertexCapacity);
    m1.VertexCount = 0;
    m1.VertexTheme = {};
}

void Buf_Put(VELMM1& m1, double x, double y) {
    // No check here: a full buffer raises through the array's subscript check.
    m1.VertexX(m1.VertexCount) = x;
    m1.VertexY(m1.VertexCount) = y;
    ++m1.VertexCount;
}

void Buf_Copy(VELMM1& m1, int16_t activeView) {
    m1.BackupX.ReDim(0, m1.VertexCount);
    m1.BackupY.ReDim(0, m1.VertexCount);
    for (int32_t i = 0; i < m1.VertexCount; ++i) {
        m1.BackupX(i) = m1.VertexX(i);
        m1.BackupY(i) = m1.VertexY(i);
    }
    m1.BackupCount = m1.VertexCount;
    // The kind comes from the active view's current theme, whatever theme the points came from.
    m1.BackupKind = m1.ThemeTable(m1.CurTheme(activeView) - 1, activeView).ShapeKind;
}

void Buf_Paste(VELMM1& m1) {
    if (m1.BackupCount <= 0) return;
    // Check the room first: a paste that does not fit writes nothing, so the writers (which stop
    // at the first (0, 0) entry) never see half a feature.
    const int64_t last = static_cast<int64_t>(m1.VertexCount) + m1.BackupCount - 1;
    // last is computed in 64 bits so a large sum cannot wrap; for example VertexCount 10 and
    // BackupCount 5 give last 14, which must not exceed either array's UBound.
    if (!m1.VertexX.allocated() || !m1.VertexY.allocated() || last > m1.VertexX.UBound() ||
        last > m1.VertexY.UBound() || m1.BackupCount - 1 > m1.BackupX.UBound() ||
        m1.BackupCount - 1 > m1.BackupY.UBound() || last > INT32_MAX)
        vb::raise(vb::err::SubscriptOutOfRange);
    for (int32_t i = 0; i < m1.BackupCount; ++i) {
        m1.VertexX(m1.VertexCount + i) = m1.BackupX(i);
        m1.VertexY(m1.VertexCount + i) = m1.BackupY(i);
    }
    m1.VertexCount += m1.BackupCount;
}

}  // namespace core
