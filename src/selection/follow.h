#pragma once
// What the follow of the selection reads, as a mark that is cheap to take and to look at. The follow
// (the lists and each view's highlight made to show the current theme's flags) runs at the end of
// every procedure, mouse moves included; a follow whose mark still holds returns at once: nothing it
// reads changed since the mark was taken, so it would decide as it did then.
//
// A mark no longer holds once anything that it covers changed, by whatever path:
//  - the view's current theme: its slot, the view's theme count, and of the theme's record its
//    serial, name, file, selection-layer name, shape kind, edit state and flags. The flags are held,
//    not copied: the record's text is shared with the mark, so any change of it makes it a text of
//    its own, and the very same text is the same flags without a look at any of them;
//  - for the lists: the active view, the theme whose selection they hold, their counts and the
//    changes of both arrays (VbArray::changes);
//  - for a view's highlight: its map's layer list (Layers::generation) and the names, tags and
//    bases of layers (Layer::edits).
// It is looked at in place, with no copy of what it compares.
#include <QString>
#include <cstdint>

#include "core/themehold.h"

struct VELMM1;
namespace gis {
class Layers;
}

namespace selection {

class FollowMark {
public:
    // What the follow of the selection and record lists reads: the active view's current theme,
    // the theme whose selection the lists hold, and the lists.
    static FollowMark ofLists(const VELMM1& m1, int16_t activeView, const core::ThemeHold& listsTheme);
    bool holdsLists(const VELMM1& m1, int16_t activeView, const core::ThemeHold& listsTheme) const;
    // What the follow of view v's highlight reads: the view's current theme and its map's layers.
    static FollowMark ofHighlight(const VELMM1& m1, int16_t v, const gis::Layers& layers);
    bool holdsHighlight(const VELMM1& m1, int16_t v, const gis::Layers& layers) const;

private:
    void takeTheme(const VELMM1& m1, int16_t v);
    bool holdsTheme(const VELMM1& m1, int16_t v) const;

    enum class Kind { Lists, Highlight } kind_ = Kind::Lists;
    // The view and its current theme.
    int16_t view_ = 0, slot_ = -1, themeCount_ = 0;
    bool record_ = false;  // the slot lies in the theme table
    int64_t serial_ = 0;
    QString name_, file_, selLayer_, flags_;
    int16_t shapeKind_ = 0, editState_ = 0;
    // The lists.
    core::ThemeHold listsTheme_;
    int32_t selCount_ = 0, jyoCount_ = 0;
    uint64_t selChanges_ = 0, jyoChanges_ = 0;
    // The map's layers.
    uint64_t layers_ = 0, layerEdits_ = 0;
};

}  // namespace selection
