// The marks of what the follow of the selection reads: a mark holds exactly as long as nothing that it
// covers changed, whatever changed it (a field of the theme's record, the flags changed in place, the
// lists written through any of their paths, the layers and their names).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/velmm1.h"
#include "platform/map/layers.h"
#include "platform/map/maplayer.h"
#include "selection/follow.h"
#include "selection/sellayer.h"

namespace {

using selection::FollowMark;

// Fixture of view 1 with two themes in slots 0 and 1, both flagged "00100", one selected record
// (3) in both SelList and JyoList, a hold taken with slot 0, and two layers named after the first
// theme and its selection layer "TMPS1".
struct State {
    VELMM1 m1;
    gis::Layers layers;
    core::ThemeHold hold;
    State() {
        for (int slot : {0, 1}) {
            ThemeRecord& t = m1.ThemeTable(slot, 1);
            t.ThemeName = QStringLiteral("駅%1").arg(slot);
            t.FilePath = QStringLiteral("/data/駅%1.shp").arg(slot);
            t.SelLayer = QStringLiteral("TMPS%1").arg(slot + 1);
            t.SelFlags = QStringLiteral("00100");
        }
        m1.ThemeCount(1) = 2;
        m1.CurTheme(1) = 1;
        m1.SelList(0) = 3;
        m1.SelCount = 1;
        m1.JyoList.ReDim(0, 1);
        m1.JyoList(0) = 3;
        m1.JyoCount = 1;
        // Taken only after the lists are filled; the "lists of another theme" case below retakes
        // it with 1 in place of 0.
        hold = core::ThemeHold(m1, 1, 0);
        // Item 0 is named after the theme and item 1 after its selection layer, so the layer cases
        // below (rename, tag, move, remove) all touch layers that the highlight mark is taken
        // over.
        for (const char* name : {"駅0", "TMPS1"}) {
            auto l = std::make_shared<gis::MapLayer>();
            l->setName(QString::fromUtf8(name));
            layers.Add(l);
        }
    }
    ThemeRecord& theme() { return m1.ThemeTable(0, 1); }
    FollowMark listsMark() const { return FollowMark::ofLists(m1, 1, hold); }
    FollowMark highlightMark() const { return FollowMark::ofHighlight(m1, 1, layers); }
};

// One mutation of a State, with the result each mark must give afterwards: true means that mark
// must stop holding, false that it must still hold.
struct Change {
    const char* name;
    std::function<void(State&)> change;
    bool lists, highlight;  // the marks that it changes
};

TEST(FollowMark, ChangesWithWhatTheFollowReadsAndWithNothingElse) {
    // Field edits on the theme record break both marks; list and count edits break only the lists
    // mark; layer edits break only the highlight mark.
    const std::vector<Change> changes = {
        {"the flags set anew", [](State& s) { s.theme().SelFlags = QStringLiteral("01000"); }, true, true},
        {"a flag changed in place", [](State& s) { s.theme().SelFlags[1] = u'1'; }, true, true},
        {"the flags cleared", [](State& s) { s.theme().SelFlags.clear(); }, true, true},
        {"the theme renamed", [](State& s) { s.theme().ThemeName = QStringLiteral("駅x"); }, true, true},
        {"the theme's file", [](State& s) { s.theme().FilePath = QStringLiteral("/SPTEMP/駅0.shp"); }, true, true},
        {"the selection layer's name", [](State& s) { s.theme().SelLayer = QStringLiteral("TMPS9"); }, true, true},
        {"the shape kind", [](State& s) { s.theme().ShapeKind = 2; }, true, true},
        {"the edit state", [](State& s) { s.theme().EditState = 1; }, true, true},
        {"another record in the slot", [](State& s) { std::swap(s.m1.ThemeTable(0, 1), s.m1.ThemeTable(1, 1)); },
         true, true},
        {"the current theme", [](State& s) { s.m1.CurTheme(1) = 2; }, true, true},
        {"the theme count", [](State& s) { s.m1.ThemeCount(1) = 0; }, true, true},
        {"the selection list written", [](State& s) { s.m1.SelList(0) = 4; }, true, false},
        {"the selection list filled", [](State& s) { s.m1.SelList.fill(0); }, true, false},
        {"the record list made anew", [](State& s) { s.m1.JyoList.ReDim(0, 1); }, true, false},
        {"the record list assigned", [](State& s) { s.m1.JyoList = VbArray<int32_t>(); }, true, false},
        {"the selection count", [](State& s) { s.m1.SelCount = 0; }, true, false},
        {"the record count", [](State& s) { s.m1.JyoCount = 0; }, true, false},
        {"the lists of another theme", [](State& s) { s.hold = core::ThemeHold(s.m1, 1, 1); }, true, false},
        {"a layer added", [](State& s) { s.layers.Add(std::make_shared<gis::MapLayer>()); }, false, true},
        {"a layer removed", [](State& s) { s.layers.Remove(0); }, false, true},
        {"a layer moved", [](State& s) { s.layers.MoveTo(0, 1); }, false, true},
        {"a layer renamed", [](State& s) { s.layers.Item(0)->setName(QStringLiteral("x")); }, false, true},
        {"a layer tagged", [](State& s) { s.layers.Item(0)->setTag({}); }, false, true},
        {"a layer put on another", [](State& s) { s.layers.Item(0)->setRidesOn(*s.layers.Item(1)); }, false, true},
        {"nothing: the state read",
         [](State& s) {
             // Read only through a const reference and a copy, so indexing the lists and calling
             // ListsFollowFlags and HighlightOf must not count as a change; 6 is the record 3 that
             // State put in each list.
             const VELMM1& m1 = s.m1;
             const ThemeRecord copy = m1.ThemeTable(0, 1);
             EXPECT_EQ(copy.SelFlags, QStringLiteral("00100"));
             EXPECT_TRUE(selection::ListsFollowFlags(m1, copy.SelFlags));
             EXPECT_EQ(selection::HighlightOf(s.layers, copy), selection::Highlight::Stale);
             EXPECT_EQ(m1.SelList(0) + m1.JyoList(0), 6);
         },
         false, false},
    };
    // A fresh State per case keeps the changes from adding up, and both marks are checked to hold
    // before the change so a failure afterwards is the change's doing.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        State s;
        const FollowMark lists = s.listsMark(), highlight = s.highlightMark();
        ASSERT_TRUE(lists.holdsLists(s.m1, 1, s.hold));
        ASSERT_TRUE(highlight.holdsHighlight(s.m1, 1, s.layers));
        c.change(s);
        // Comparing the negation with the expected flag checks both directions in one line: a mark
        // that must break and one that must survive.
        EXPECT_EQ(!lists.holdsLists(s.m1, 1, s.hold), c.lists);
        EXPECT_EQ(!highlight.holdsHighlight(s.m1, 1, s.layers), c.highlight);
    }
    // A mark of the other kind, or of another view, does not hold.
    State s;
    // Each mark is taken with the view and layers or hold it was made from, so only its kind
    // differs here.
    EXPECT_FALSE(s.listsMark().holdsHighlight(s.m1, 1, s.layers));
    EXPECT_FALSE(s.highlightMark().holdsLists(s.m1, 1, s.hold));
    // The last two checks change only the view: a mark made for view 1 tested on view 2, and one
    // made for view 2 tested on view 1.
    EXPECT_FALSE(s.listsMark().holdsLists(s.m1, 2, s.hold));
    EXPECT_FALSE(FollowMark::ofHighlight(s.m1, 2, s.layers).holdsHighlight(s.m1, 1, s.layers));
}

}  // namespace
