/*
 * Takes and checks the marks that let the selection follow return at once. Each public taker fills
 * the shared theme fields through takeTheme and then its own part: the list counts and change
 * counters, or the layer generation and edit counter. Each holds check compares the kind first,
 * then its own part, and ends with holdsTheme, which compares the same theme fields against the
 * tables as they stand now. A mark of one kind never holds for the other kind's check.
 */
#include "selection/follow.h"

#include "core/velmm1.h"
#include "platform/map/layers.h"

namespace selection {

namespace {

// The same text: the very same characters (a text held since), or two empty ones. A text that was
// changed since it was held has characters of its own.
bool sameText(const QString& held, const QString& now) {
    // Compares buffers, not characters: a shared QString keeps one buffer until either side writes
    // to it, so the same pointer means the flags are unchanged. Two empty texts count as the same
    // whatever their buffers.
    return held.size() == now.size() && (held.isEmpty() || held.constData() == now.constData());
}

// Whether view v has a place in the tables of views (CurTheme, ThemeCount).
bool inTables(const VELMM1& m1, int16_t v) { return v >= m1.CurTheme.LBound() && v <= m1.CurTheme.UBound(); }

}  // namespace

void FollowMark::takeTheme(const VELMM1& m1, int16_t v) {
    view_ = v;
    // A view outside the tables keeps only view_, and the record fields stay at their defaults.
    if (!inTables(m1, v)) return;
    // CurTheme counts from 1 and the slot from 0, so a current theme of 3 is slot 2.
    slot_ = static_cast<int16_t>(m1.CurTheme(v) - 1);
    themeCount_ = m1.ThemeCount(v);
    record_ = m1.ThemeTable.contains(slot_, v);
    // With no record, holdsTheme compares only the slot, the count and record_.
    if (!record_) return;
    const ThemeRecord& t = m1.ThemeTable(slot_, v);
    serial_ = t.Serial;
    name_ = t.ThemeName;
    file_ = t.FilePath;
    selLayer_ = t.SelLayer;
    flags_ = t.SelFlags;
    shapeKind_ = t.ShapeKind;
    editState_ = t.EditState;
}

bool FollowMark::holdsTheme(const VELMM1& m1, int16_t v) const {
    if (v != view_) return false;
    // While the view is outside the tables, only its number is compared.
    if (!inTables(m1, v)) return true;
    // These come first, so a record that appeared or vanished is caught before ThemeTable is read
    // at the slot.
    if (m1.CurTheme(v) - 1 != slot_ || m1.ThemeCount(v) != themeCount_ || m1.ThemeTable.contains(slot_, v) != record_)
        return false;
    if (!record_) return true;
    const ThemeRecord& t = m1.ThemeTable(slot_, v);
    return t.Serial == serial_ && t.ShapeKind == shapeKind_ && t.EditState == editState_ && t.ThemeName == name_ &&
           t.FilePath == file_ && t.SelLayer == selLayer_ && sameText(flags_, t.SelFlags);
}

FollowMark FollowMark::ofLists(const VELMM1& m1, int16_t activeView, const core::ThemeHold& listsTheme) {
    FollowMark m;
    m.kind_ = Kind::Lists;
    m.takeTheme(m1, activeView);
    m.listsTheme_ = listsTheme;
    m.selCount_ = m1.SelCount;
    m.jyoCount_ = m1.JyoCount;
    // The arrays' change counters stand for their contents, so no entry is copied or compared.
    m.selChanges_ = m1.SelList.changes();
    m.jyoChanges_ = m1.JyoList.changes();
    return m;
}

bool FollowMark::holdsLists(const VELMM1& m1, int16_t activeView, const core::ThemeHold& listsTheme) const {
    return kind_ == Kind::Lists && listsTheme == listsTheme_ && m1.SelCount == selCount_ && m1.JyoCount == jyoCount_ &&
           m1.SelList.changes() == selChanges_ && m1.JyoList.changes() == jyoChanges_ && holdsTheme(m1, activeView);
}

FollowMark FollowMark::ofHighlight(const VELMM1& m1, int16_t v, const gis::Layers& layers) {
    FollowMark m;
    m.kind_ = Kind::Highlight;
    m.takeTheme(m1, v);
    m.layers_ = layers.generation();
    // edits() is read without a layer, so it is one class-wide counter: an edit to any layer ends
    // this mark.
    m.layerEdits_ = gis::Layer::edits();
    return m;
}

bool FollowMark::holdsHighlight(const VELMM1& m1, int16_t v, const gis::Layers& layers) const {
    return kind_ == Kind::Highlight && layers.generation() == layers_ && gis::Layer::edits() == layerEdits_ &&
           holdsTheme(m1, v);
}

}  // namespace selection
