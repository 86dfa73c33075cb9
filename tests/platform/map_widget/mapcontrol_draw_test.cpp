// The draw cycle of the map widget: event order, hidden and shown maps, redraws asked for during
// the after-draw handling, repaints from the cache, extent assignment.
#include "mapwidget_fixture.h"

#include <utility>

#include "platform/vb/error.h"

using namespace maptest;
using gis::Rectangle;

namespace {

void addLayers(gis::MapControl& map, int n) {
    for (int i = 0; i < n; ++i) map.Layers().Add(namedLayer(QString("L%1").arg(i)));
}

}  // namespace

TEST_F(MapWidgetTest, RefreshRaisesOneEventPerLayerTopLast) {
    addLayers(*map, 3);
    map->Refresh();
    EXPECT_EQ(events, (std::vector<int>{2, 1, 0}));
    events.clear();
    // Assigning the extent shown draws again, even though nothing changes.
    map->setExtent(map->Extent());
    EXPECT_EQ(events, (std::vector<int>{2, 1, 0}));
}

// A map without layers ends each draw as one whose top layer is drawn, so that what its owner does
// after a draw (the scale ranges) runs also when the last layer has left the map.
TEST_F(MapWidgetTest, MapWithoutLayersEndsEachDrawWithTheTopLayersEvent) {
    int ended = 0;
    QObject::connect(map.get(), &gis::MapControl::DrawEnded, [&] { ++ended; });
    map->Refresh();
    map->setExtent(Rectangle(0, 0, 10, 10));
    EXPECT_EQ(events, (std::vector<int>{0, 0}));
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(map->image().isNull());  // its background
}

TEST_F(MapWidgetTest, HiddenMapDrawsNothingAndShowingDrawsOnce) {
    addLayers(*map, 2);
    map->setVisible(false);
    EXPECT_FALSE(map->Visible());
    map->Refresh();
    map->setExtent(Rectangle(0, 0, 50, 50));
    map->setBackColor(gis::color::Red);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(map->image().isNull());

    map->setVisible(true);
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
    // Events that Qt sends for the show (resize, show, paint) add no draw.
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
    // The extent assigned while hidden holds.
    EXPECT_DOUBLE_EQ(map->Extent().Height(), 50);
    EXPECT_EQ(map->image().pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(MapWidgetTest, UncoveredWindowIsPaintedFromTheCacheWithoutEvents) {
    addLayers(*map, 1);
    map->show();
    QCoreApplication::processEvents();
    events.clear();
    map->repaint();
    map->update();
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty());
    const QImage shown = map->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), map->image().pixelColor(10, 10));
}

TEST_F(MapWidgetTest, ResizeDrawsAgainOnce) {
    addLayers(*map, 1);
    map->Refresh();
    events.clear();
    map->setHeight(vb::pixelsToTwipsY(300));
    map->setWidth(vb::pixelsToTwipsX(300));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<int>{0}));
    EXPECT_EQ(map->image().size(), QSize(300, 300));
}

// A handler that lets events run (a message box, a yield) while the map is resized: the draw under
// way was begun at the old size, and is drawn once more at the new one before the refresh returns.
TEST_F(MapWidgetTest, ResizeWhileAHandlerLetsEventsRunIsDrawnAtTheNewSize) {
    QWidget window;
    window.resize(400, 300);
    auto* child = new gis::MapControl(&window);
    child->setGeometry(0, 0, 300, 150);
    child->Layers().Add(namedLayer("A"));
    window.show();
    QCoreApplication::processEvents();
    std::vector<int> got;
    bool resized = false;
    QObject::connect(child, &gis::MapControl::AfterLayerDraw, [&](int i, bool) {
        got.push_back(i);
        if (std::exchange(resized, true)) return;
        child->resize(380, 250);
        QCoreApplication::processEvents();
    });
    child->Refresh();
    EXPECT_EQ(got, (std::vector<int>{0, 0}));
    EXPECT_EQ(child->image().size(), QSize(380, 250));
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 2u);
}

// A handler in the manner of the scale-range step: on the top layer's event it switches layers
// on and off and asks for a redraw each time, whether or not anything changed.
TEST_F(MapWidgetTest, RedrawsAskedForDuringAfterDrawComeToRest) {
    addLayers(*map, 2);
    int handled = 0;
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int index, bool) {
        if (index != 0) return;
        ++handled;
        // In range at this extent: add the ranged layer once, then only ask for redraws.
        if (map->Layers().indexOf("RANGED") < 0) {
            map->Layers().Add(namedLayer("RANGED"));
            map->Layers().MoveTo(0, 1);
        }
        map->Refresh();
        map->Refresh();
    });
    map->Refresh();
    // First draw: 2 layers; the handler added one, so one more draw of 3; then rest.
    EXPECT_EQ(events, (std::vector<int>{1, 0, 2, 1, 0}));
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(map->Layers().Count(), 3);
}

// A procedure that changes the map in several steps holds its draws: each Refresh, extent and
// layer change meanwhile is drawn once, when the last hold ends, as the map then is; a hold during
// which nothing asked for a draw ends without one.
TEST_F(MapWidgetTest, HeldDrawsAreDrawnOnceWhenTheLastHoldEnds) {
    addLayers(*map, 2);
    map->Refresh();
    events.clear();
    {
        const gis::MapControl::DrawsHeld outer(map.get());
        {
            const gis::MapControl::DrawsHeld inner(map.get());
            map->Layers().Remove(0);
            map->Refresh();
            map->setExtent(Rectangle(0, 0, 50, 50));
        }
        map->Layers().Add(namedLayer("BACK"));
        map->Refresh();
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
    EXPECT_DOUBLE_EQ(map->Extent().Height(), 50);
    QCoreApplication::processEvents();  // the changed layer list was drawn already
    EXPECT_EQ(events.size(), 2u);
    events.clear();
    { const gis::MapControl::DrawsHeld idle(map.get()); }
    EXPECT_TRUE(events.empty());
}

// The draw of a hold stands for the Refreshes it held, and fails as they would have: from end(),
// where the procedure ends the hold itself, else from the hold's going. A hold that goes while an
// error of the procedure is on its way out still draws, and that error is the one the caller gets.
TEST_F(MapWidgetTest, AHeldDrawThatFailsRaisesWhereTheHoldEnds) {
    addLayers(*map, 1);
    map->Refresh();
    int failures = 0;
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&failures](int, bool) {
        if (failures == 0) return;
        --failures;
        vb::raise(vb::err::Overflow);
    });
    failures = 1;
    {
        gis::MapControl::DrawsHeld hold(map.get());
        map->Refresh();
        EXPECT_THROW(hold.end(), vb::Error);
        EXPECT_EQ(failures, 0);
        hold.end();  // ended once only
    }
    failures = 1;
    EXPECT_THROW(
        {
            const gis::MapControl::DrawsHeld hold(map.get());
            map->Refresh();
        },
        vb::Error);
    EXPECT_EQ(failures, 0);
    failures = 1;
    events.clear();
    try {
        const gis::MapControl::DrawsHeld hold(map.get());
        map->Refresh();
        vb::raise(vb::err::FileNotFound);
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::FileNotFound);
    }
    EXPECT_EQ(failures, 0);  // drawn all the same
    EXPECT_EQ(events, (std::vector<int>{0}));
    // The map is not left held: it draws again at once.
    events.clear();
    map->Refresh();
    EXPECT_EQ(events, (std::vector<int>{0}));
}

TEST_F(MapWidgetTest, ExtentChangedDuringAfterDrawIsDrawnOnceMore) {
    addLayers(*map, 1);
    map->setExtent(Rectangle(0, 0, 100, 100));
    events.clear();
    int zooms = 0;
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int, bool) {
        if (zooms++ < 1) {
            Rectangle e = map->Extent();
            e.ScaleRectangle(0.5);
            map->setExtent(e);
        }
    });
    map->Refresh();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(map->Extent().Height(), 50);
}

TEST_F(MapWidgetTest, LayerTakenOffAndPutBackDuringAfterDrawIsNoChange) {
    addLayers(*map, 2);
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int index, bool) {
        if (index != 0) return;
        // Off and on again within one handler: the map shows the same as before.
        gis::LayerPtr top = map->Layers().Item(0);
        map->Layers().Remove(0);
        map->Refresh();
        map->Layers().Add(top);
        map->Refresh();
    });
    map->Refresh();
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
}

TEST_F(MapWidgetTest, HandlerThatChangesTheMapOnEveryDrawIsStopped) {
    addLayers(*map, 1);
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int index, bool) {
        if (index != 0) return;
        map->Layers().Add(namedLayer("X"));
        map->Layers().Remove(0);
        map->Layers().Add(namedLayer("Y"));  // the list grows on every draw
        map->Refresh();
    });
    map->Refresh();
    EXPECT_GT(events.size(), 1u);
    EXPECT_LE(map->Layers().Count(), 40);
    // Stopped for good: the change the last handler made starts no new cycle at the next turns
    // of the event loop (else the map would draw for ever, a cycle a turn).
    const size_t drawn = events.size();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(events.size(), drawn);
}

TEST_F(MapWidgetTest, DegenerateExtentsKeepTheExtentAndStillDraw) {
    addLayers(*map, 1);
    map->setExtent(Rectangle(0, 0, 200, 100));
    const Rectangle before = map->Extent();
    const Rectangle cases[] = {
        {5, 5, 5, 5},                 // a point: a zoom box clicked without movement
        {10, 10, -10, -10},           // inverted
        {1e300, -1e300, -1e300, 1e300},
        {0, 0, std::numeric_limits<double>::infinity(), 1},
        {0, 0, std::nan(""), 1},
    };
    for (const Rectangle& r : cases) {
        events.clear();
        map->setExtent(r);
        EXPECT_EQ(map->Extent(), before);
        EXPECT_EQ(events, (std::vector<int>{0}));
    }
    // Zero width alone still shows an area: the height, widened to the map's aspect.
    map->setExtent(Rectangle(3, 0, 3, 10));
    EXPECT_DOUBLE_EQ(map->Extent().Height(), 10);
    EXPECT_DOUBLE_EQ(map->Extent().Width(), 20);
    EXPECT_DOUBLE_EQ(map->Extent().Center().X(), 3);
}

TEST_F(MapWidgetTest, ExtentIsFittedToTheAspectAboutItsCentre) {
    // 400 x 200 pixels: a square is widened.
    map->setExtent(Rectangle(0, 0, 100, 100));
    const Rectangle e = map->Extent();
    EXPECT_DOUBLE_EQ(e.Left(), -50);
    EXPECT_DOUBLE_EQ(e.Right(), 150);
    EXPECT_DOUBLE_EQ(e.Bottom(), 0);
    EXPECT_DOUBLE_EQ(e.Top(), 100);
    // Read back and assigned again, it stays the same.
    map->setExtent(e);
    EXPECT_EQ(map->Extent(), e);
}

TEST_F(MapWidgetTest, EmptyMapFullExtentCanBeAssigned) {
    const Rectangle full = map->FullExtent();
    EXPECT_TRUE(full.IsValid());
    map->setExtent(full);
    EXPECT_EQ(map->Extent(), full);
}

TEST_F(MapWidgetTest, ErrorInAHandlerReachesTheCallerAndTheMapDrawsAgainLater) {
    addLayers(*map, 1);
    bool fail = true;
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int, bool) {
        if (fail) vb::raise(vb::err::Overflow);
    });
    EXPECT_THROW(map->Refresh(), vb::Error);
    fail = false;
    events.clear();
    map->Refresh();
    EXPECT_EQ(events, (std::vector<int>{0}));
}

TEST_F(MapWidgetTest, DrawShapeLastsUntilTheNextRedraw) {
    addLayers(*map, 1);
    map->setBackColor(gis::color::White);
    map->setExtent(Rectangle(0, 0, 200, 100));
    gis::Symbol fill(gis::FillSymbol);
    fill.setColor(gis::color::Blue);
    fill.setOutline(false);
    map->DrawShape(gis::Shape(Rectangle(90, 40, 110, 60)), fill);
    const QPoint centre(200, 100);
    EXPECT_EQ(map->image().pixelColor(centre), QColor(Qt::blue));
    gis::TextSymbol ts;
    map->DrawText("A", gis::Shape(gis::Point(20, 20)), ts);
    map->Refresh();
    EXPECT_EQ(map->image().pixelColor(centre), QColor(Qt::white));
}

// The selection highlight is drawn by the top layer's handler; it must still be there when the
// refresh returns, and an uncovered window shows it again.
TEST_F(MapWidgetTest, ShapeDrawnByTheTopLayerHandlerStaysAfterTheRefresh) {
    addLayers(*map, 2);
    map->setExtent(Rectangle(0, 0, 200, 100));
    gis::Symbol hi(gis::FillSymbol);
    hi.setColor(gis::color::Yellow);
    hi.setOutline(false);
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int index, bool) {
        if (index == 0) map->DrawShape(gis::Shape(Rectangle(0, 0, 10, 10)), hi);
    });
    map->Refresh();
    EXPECT_EQ(map->image().pixelColor(1, 198), QColor(Qt::yellow));
    map->repaint();
    EXPECT_EQ(map->grab().toImage().pixelColor(1, 198), QColor(Qt::yellow));
}

TEST_F(MapWidgetTest, MapInAWindowDrawsOnceWhenTheWindowIsFirstShown) {
    QWidget window;
    window.resize(300, 200);
    auto* child = new gis::MapControl(&window);
    child->setGeometry(0, 0, 300, 150);
    child->Layers().Add(namedLayer("A"));
    std::vector<int> got;
    QObject::connect(child, &gis::MapControl::AfterLayerDraw, [&](int i, bool) { got.push_back(i); });
    EXPECT_TRUE(child->Visible());
    // Hidden while it is filled, then shown: one draw, even before the window is on screen.
    child->setVisible(false);
    child->Refresh();
    EXPECT_TRUE(got.empty());
    child->setVisible(true);
    EXPECT_EQ(got, (std::vector<int>{0}));
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<int>{0}));
    EXPECT_EQ(child->image().size(), QSize(300, 150));
}

TEST_F(MapWidgetTest, LayerGivenAFileDuringAfterDrawIsDrawnAgain) {
    auto layer = namedLayer("T");
    map->Layers().Add(layer);
    bool loaded = false;
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int, bool) {
        if (loaded) return;
        loaded = true;
        layer->setFile(QStringLiteral(VELMS_PROGRAM_DIR "/TEMPPOL.shp"));
        map->Refresh();
    });
    map->Refresh();
    EXPECT_EQ(events, (std::vector<int>{0, 0}));
}

TEST_F(MapWidgetTest, LayerChangeWithoutRefreshIsDrawnAtTheNextTurnOfTheEventLoop) {
    addLayers(*map, 1);
    map->Refresh();
    events.clear();
    // Added and refreshed: no second draw later.
    map->Layers().Add(namedLayer("B"));
    map->Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
    events.clear();
    // Added without a refresh (a writer that ends after adding its layer): drawn once, later.
    map->Layers().Add(namedLayer("C"));
    map->Layers().MoveTo(0, 2);
    EXPECT_TRUE(events.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<int>{2, 1, 0}));
    // Taken off and put back before the loop turns: nothing to draw.
    events.clear();
    gis::LayerPtr top = map->Layers().Item(0);
    map->Layers().Remove(0);
    map->Layers().Add(top);
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty());
    // A hidden map stays undrawn.
    map->setVisible(false);
    map->Layers().Clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty());
}

TEST_F(MapWidgetTest, MapDeletedByAnAfterDrawHandlerEndsTheDraw) {
    addLayers(*map, 3);
    gis::MapControl* raw = map.get();
    QObject::connect(raw, &gis::MapControl::AfterLayerDraw, [&](int index, bool) {
        if (index == 1) map.reset();  // the window closed while its map draws
    });
    raw->Refresh();
    EXPECT_EQ(events, (std::vector<int>{2, 1}));
}
