// The follow of the selection at the end of every procedure: a procedure that changed nothing it
// follows (a mouse move over the map) costs it no call to the file system, with or without a
// selection; a change of each kind that it follows, made by whatever path, is followed at the end of
// the procedure that made it: the map shows the flags and the lists hold them.
#include <QTabBar>

#include <functional>
#include <set>
#include <vector>

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "selection/sellayer.h"
#include "support/app.h"
#include "support/winsys.h"

using namespace mapviewtest;

namespace {

// The disk for the whole test program, the calls that reach it counted.
vb::CountingIo& countingIo() {
    static vb::CountingIo io(vb::Io::disk());
    return io;
}

class FollowChangesTest : public MapViewTest {
protected:
    FollowChangesTest() : MapViewTest(countingIo()) {}

    // View 1: the points N1..N5 at (10k, 10k), N3 selected, and 駅2 with its second point flagged;
    // view 2: two squares, the second one flagged; view 1 active.
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
        // Markers that show their colour at their points.
        for (int slot : {0, 1}) m1().ThemeTable(slot, 1).SymSize = 8;
        points = viewOfFiveStations();
        showTheme(1, 1, "駅2", shapefile("駅2", {"POINT (15 45)", "POINT (45 15)"}), 0);
        m1().ThemeTable(1, 1).SelFlags = "01";
        addView();
        showTheme(2, 0, "区画", shapefile("区画", {"POLYGON ((0 0,0 20,20 20,20 0,0 0))",
                                                    "POLYGON ((30 30,30 50,50 50,50 30,30 30))"}));
        m1().ThemeTable(0, 2).SelFlags = "01";
        window(2).Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        main->SSTab1->setCurrentIndex(0);
        m1().CurTheme(1) = 1;
        stations().SelFlags = "00100";
        vtest::procedureOver();
        ASSERT_EQ(main->ActiveView(), 1);
        ASSERT_EQ(listed(), std::set<int32_t>{3});
    }

    ThemeRecord& stations() { return m1().ThemeTable(0, 1); }
    std::set<int32_t> listed() {
        std::set<int32_t> l;
        for (int32_t k = 0; k < m1().SelCount; ++k) l.insert(m1().SelList(k));
        return l;
    }
    // What view 1's map shows at N1..N5, then at 駅2's two points: "1" where the highlight's colour
    // is, "0" elsewhere.
    QString highlighted() {
        MAPF& w = window(1);
        const QColor hilite = gis::toQColor(static_cast<gis::ColorRef>(m1().GlobalColors(HiliteColorIndex)));
        QString shown;
        const std::vector<gis::Point> at = {{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}, {15, 45}, {45, 15}};
        for (const gis::Point& p : at)
            shown += w.Map1->image().pixelColor(pixelOf(w, p.X(), p.Y())) == hilite ? u'1' : u'0';
        return shown;
    }
    gis::Layer* selectionLayer(int v, const ThemeRecord& t) {
        const gis::Layers& layers = window(v).Map1->Layers();
        const int k = layers.indexOf(t.SelLayer);
        return k < 0 ? nullptr : layers.Item(k).get();
    }

    QString points;
};

// Mouse moves over the map, as the window system delivers them, each a procedure of its own (and the
// queued calls and timers they leave, each one too): the follow after each looks at no file and
// looks no view up (View_No lists every tab), with nothing selected as with a selection shown.
TEST_F(FollowChangesTest, AMoveThatChangesNothingMakesNoFileSystemCall) {
    const std::pair<const char*, const char*> cases[] = {{"", "0000000"}, {"00100", "0010000"}};
    for (const auto& [flags, shown] : cases) {
        SCOPED_TRACE(flags);
        stations().SelFlags = flags;
        vtest::procedureOver();
        ASSERT_EQ(highlighted(), shown);
        int moved = 0;
        const QMetaObject::Connection seen = QObject::connect(window(1).Map1, &gis::MapControl::MouseMove,
                                                              [&moved](int, int, float, float) { ++moved; });
        countingIo().calls = 0;
        const uint64_t lookups = main->ViewLookups;
        for (int i = 0; i < 6; ++i) vtest::moveNow(window(1).Map1, QPoint(100 + 10 * i, 120));
        QApplication::processEvents();
        QObject::disconnect(seen);
        EXPECT_EQ(moved, 6);
        EXPECT_EQ(countingIo().calls, 0);
        EXPECT_EQ(main->ViewLookups, lookups);
    }
}

// Each kind of change that the follow follows, made directly, not by the procedures that follow it
// themselves: at the end of the procedure the map highlights the current theme's flags and the lists
// hold them (and the selection state check of the tests finds nothing wrong).
TEST_F(FollowChangesTest, AChangeOfEachKindIsFollowed) {
    uint64_t before = 0;  // the serial of the highlight that must be drawn anew
    struct Case {
        const char* name;
        std::function<void()> change;
        QString shown;  // what view 1's map then highlights of N1..N5 and 駅2's points
        std::set<int32_t> listed;
    };
    const QString copy = tc.root() + "/copy/駅.shp";
    QDir().mkpath(tc.root() + "/copy");
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(QString(points).replace(".shp", ext), QString(copy).replace(".shp", ext)));
    const std::vector<Case> cases = {
        {"flags set anew", [&] { stations().SelFlags = "01000"; }, "0100000", {2}},
        {"a flag set in place", [&] { stations().SelFlags[3] = u'1'; }, "0011000", {3, 4}},
        {"flags cleared", [&] { stations().SelFlags.clear(); }, "0000000", {}},
        {"the highlight taken off the map",
         [&] { window(1).Map1->Layers().Remove(window(1).Map1->Layers().indexOf(stations().SelLayer)); }, "0010000",
         {3}},
        {"the highlight renamed", [&] { selectionLayer(1, stations())->setName("x"); }, "0010000", {3}},
        {"the highlight's tag", [&] { selectionLayer(1, stations())->setTag({}); }, "0010000", {3}},
        {"another active view",
         [&] {
             const QSignalBlocker quiet(main->SSTab1);
             main->SSTab1->setCurrentIndex(1);
         },
         "0010000", {2}},
        // The view of a caption is the last tab's that bears it.
        {"the active tab's caption another's",
         [&] { main->SSTab1->setTabText(0, main->SSTab1->tabText(1)); }, "0010000", {2}},
        {"the active tab's tag another's",
         [&] { main->SSTab1->setTabData(0, main->SSTab1->tabData(1)); }, "0010000", {2}},
        {"the edit state",
         [&] {
             before = selectionLayer(1, stations())->Serial();
             stations().EditState = 2;
         },
         "0010000", {3}},
        {"the theme's file",
         [&] {
             before = selectionLayer(1, stations())->Serial();
             stations().FilePath = copy;
         },
         "0010000", {3}},
        {"the selection list", [&] { m1().SelList(0) = 5; }, "0010000", {3}},
        {"the selection count", [&] { m1().SelCount = 0; }, "0010000", {3}},
        {"the record list", [&] { m1().JyoList.ReDim(0, 0); }, "0010000", {3}},
        {"the lists' theme", [&] { main->SelListTheme = {}; }, "0010000", {3}},
        // The highlight of a theme that is no longer current stays; 駅2's is drawn.
        {"another current theme", [&] { m1().CurTheme(1) = 2; }, "0010001", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        before = 0;
        c.change();
        vtest::procedureOver();
        // A layer renamed away from the highlight's name is no highlight: it goes.
        gis::Layers& layers = window(1).Map1->Layers();
        if (const int x = layers.indexOf("x"); x >= 0) layers.Remove(x);
        QApplication::processEvents();
        EXPECT_EQ(highlighted(), c.shown);
        EXPECT_EQ(listed(), c.listed);
        const ThemeRecord& current = m1().ThemeTable(m1().CurTheme(1) - 1, 1);
        EXPECT_EQ(selection::HighlightOf(layers, current),
                  current.SelFlags.contains(u'1') ? selection::Highlight::Shown : selection::Highlight::None);
        // The highlight drawn anew from the theme as it is now.
        if (before) EXPECT_NE(selectionLayer(1, stations())->Serial(), before);
        // The next case starts from N3 selected in view 1, which is active.
        {
            const QSignalBlocker quiet(main->SSTab1);
            main->SSTab1->setCurrentIndex(0);
            main->SSTab1->setTabText(0, window(1).Caption());
            main->SSTab1->setTabData(0, QStringLiteral("0"));
        }
        m1().CurTheme(1) = 1;
        stations().EditState = 0;
        stations().FilePath = points;
        stations().SelFlags = "00100";
        vtest::procedureOver();
        ASSERT_EQ(highlighted().left(5), "00100");
        ASSERT_EQ(listed(), std::set<int32_t>{3});
    }
}

// The theme menu's "編集終了" and "名前を付けて保存" show whether the active view's current theme is
// under shape edit at the end of every procedure that changed the tab, the current theme or its edit
// state, by whatever path.
TEST_F(FollowChangesTest, TheThemeMenusEndItemsFollowTheTabAndTheEditState) {
    auto endItems = [&] {
        const bool end = main->MnuTheme1.at(0)->isEnabled(), saveAs = main->MnuTheme1.at(1)->isEnabled();
        EXPECT_EQ(end, saveAs);
        return end;
    };
    ASSERT_FALSE(endItems());
    // The working copy that the edit begun below reads.
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(QString(points).replace(".shp", ext), tc.file(QStringLiteral("SPTEMP/駅") + ext)));
    const struct {
        const char* name;
        std::function<void()> change;
        bool enabled;
    } cases[] = {
        {"an edit begun", [&] { stations().EditState = 1; }, true},
        {"another tab, quietly",
         [&] {
             const QSignalBlocker quiet(main->SSTab1);
             main->SSTab1->setCurrentIndex(1);
         },
         false},
        {"the first tab clicked",
         [&] { QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(0).center()); }, true},
        {"another current theme", [&] { m1().CurTheme(1) = 2; }, false},
        {"the edited theme current again", [&] { m1().CurTheme(1) = 1; }, true},
        {"the edit ended", [&] { stations().EditState = 0; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        vtest::procedureOver();
        EXPECT_EQ(endItems(), c.enabled);
    }
}

}  // namespace
