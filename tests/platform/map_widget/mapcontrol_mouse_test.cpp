// Mouse input of the map widget: events in twips, the track calls driven by synthetic mouse
// events from inside their loops, Esc, the conversions and the cursors.
#include "mapwidget_fixture.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <qpa/qwindowsysteminterface.h>

#include "platform/vb/error.h"

using namespace maptest;
using gis::Rectangle;

namespace {

struct MouseRecord {
    int button, shift;
    float x, y;
};

const Rectangle kOneUnitAPixel(0, 0.5, 399, 200);

class MapMouseTest : public MapWidgetTest {
protected:
    void SetUp() override {
        MapWidgetTest::SetUp();
        // 400 x 200 pixels at one map unit a pixel, Y up, the top left corner (0, 200): the extent
        // lies across the first 399 pixels of the longer side, its right edge in the last column.
        map->setExtent(kOneUnitAPixel);
    }
    // Presses at p and runs the track call from the MouseDown handler, as the map window does;
    // `then` feeds the rest of the mouse from inside the call's loop.
    template <class F>
    void trackFrom(QPoint p, F call, std::function<void()> then) {
        auto c = QObject::connect(map.get(), &gis::MapControl::MouseDown, [&, call](int, int, float, float) {
            soon(then);
            try {
                call();
            } catch (const vb::Error& e) {
                error = e.Number();
            }
        });
        QTest::mousePress(map.get(), Qt::LeftButton, {}, p);
        QObject::disconnect(c);
    }
    int error = 0;
};

}  // namespace

TEST_F(MapMouseTest, TwipsConversions) {
    const double tpp = vb::twipsPerPixelX();
    EXPECT_DOUBLE_EQ(map->Width(), 400 * tpp);
    EXPECT_DOUBLE_EQ(map->Height(), 200 * vb::twipsPerPixelY());
    map->setHeight(150 * vb::twipsPerPixelY());
    map->setWidth(300 * tpp);
    EXPECT_EQ(map->size(), QSize(300, 150));
    map->resize(400, 200);
    map->setExtent(kOneUnitAPixel);

    // Pixel (100, 50) is map (100, 150): the top left corner is (0, 200).
    const gis::Point p = map->ToMapPoint(100 * tpp, 50 * vb::twipsPerPixelY());
    EXPECT_NEAR(p.X(), 100, 1e-9);
    EXPECT_NEAR(p.Y(), 150, 1e-9);
    EXPECT_NEAR(map->ToMapDistance(100 * tpp), 100, 1e-9);
    EXPECT_NEAR(map->ToMapDistance(1.0), 1 / tpp, 1e-12);  // one twip
    const QPointF back = map->FromMapPoint(p);
    EXPECT_NEAR(back.x(), 100 * tpp, 1e-9);
    // The last column is the extent's right edge, as the drawing puts it.
    EXPECT_NEAR(map->ToMapPoint(399 * tpp, 0).X(), 399, 1e-9);
    // Zoomed in twice: the same twips are half the map distance.
    map->setExtent(Rectangle(99.75, 50.375, 299.25, 150.125));
    EXPECT_NEAR(map->ToMapDistance(100 * tpp), 50, 1e-9);
}

TEST_F(MapMouseTest, MouseEventsCarryButtonShiftAndTwips) {
    std::vector<MouseRecord> down, up, move;
    QObject::connect(map.get(), &gis::MapControl::MouseDown, [&](int b, int s, float x, float y) { down.push_back({b, s, x, y}); });
    QObject::connect(map.get(), &gis::MapControl::MouseUp, [&](int b, int s, float x, float y) { up.push_back({b, s, x, y}); });
    QObject::connect(map.get(), &gis::MapControl::MouseMove, [&](int b, int s, float x, float y) { move.push_back({b, s, x, y}); });
    const double tx = vb::twipsPerPixelX(), ty = vb::twipsPerPixelY();
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        int code, shift;
    } cases[] = {
        {Qt::LeftButton, {}, 1, 0},
        {Qt::RightButton, Qt::ShiftModifier, 2, 1},
        {Qt::MiddleButton, Qt::ControlModifier, 4, 2},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 1, 7},
    };
    for (const Case& c : cases) {
        down.clear();
        up.clear();
        QTest::mousePress(map.get(), c.button, c.mods, QPoint(30, 40));
        QTest::mouseRelease(map.get(), c.button, c.mods, QPoint(31, 41));
        ASSERT_EQ(down.size(), 1u);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(down[0].button, c.code);
        EXPECT_EQ(down[0].shift, c.shift);
        // The middle of the pixel pressed.
        EXPECT_FLOAT_EQ(down[0].x, float(30.5 * tx));
        EXPECT_FLOAT_EQ(down[0].y, float(40.5 * ty));
        EXPECT_EQ(up[0].button, c.code);
        EXPECT_FLOAT_EQ(up[0].x, float(31.5 * tx));
    }
    moveTo(map.get(), QPoint(12, 13));
    ASSERT_FALSE(move.empty());
    EXPECT_FLOAT_EQ(move.back().x, float(12.5 * tx));
    EXPECT_EQ(move.back().button, 0);
    // A place anywhere within a pixel (a device that reports fractions) gives the same middle.
    down.clear();
    for (const QPointF at : {QPointF(30.0, 40.0), QPointF(30.93, 40.02), QPointF(30.5, 40.99)}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, map->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(map.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, map->mapToGlobal(at), Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(map.get(), &release);
    }
    ASSERT_EQ(down.size(), 3u);
    for (const MouseRecord& d : down) {
        EXPECT_FLOAT_EQ(d.x, float(30.5 * tx));
        EXPECT_FLOAT_EQ(d.y, float(40.5 * ty));
    }

    // A disabled map raises no mouse events.
    map->setEnabled(false);
    down.clear();
    QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(down.empty());
}

TEST_F(MapMouseTest, TrackRectangleIsNormalisedWhateverTheDragDirection) {
    // Dragged up and to the left: from pixel (300, 150) to (100, 50).
    Rectangle r;
    trackFrom(QPoint(300, 150), [&] { r = map->TrackRectangle(); }, [&] {
        moveTo(map.get(), QPoint(200, 100), Qt::LeftButton);
        moveTo(map.get(), QPoint(100, 50), Qt::LeftButton);
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(100, 50));
    });
    EXPECT_EQ(error, 0);
    // Between the middles of the two pixels.
    EXPECT_DOUBLE_EQ(r.Left(), 100.5);
    EXPECT_DOUBLE_EQ(r.Right(), 300.5);
    EXPECT_DOUBLE_EQ(r.Bottom(), 49.5);
    EXPECT_DOUBLE_EQ(r.Top(), 149.5);
    EXPECT_FALSE(map->isTracking());
}

TEST_F(MapMouseTest, TrackRectangleClickHasZeroSize) {
    Rectangle r(1, 1, 2, 2);
    trackFrom(QPoint(40, 60), [&] { r = map->TrackRectangle(); },
              [&] { QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(40, 60)); });
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
    EXPECT_DOUBLE_EQ(r.Left(), 40.5);
    EXPECT_DOUBLE_EQ(r.Top(), 139.5);
}

TEST_F(MapMouseTest, TrackConsumesItsReleaseAndRaisesNoMouseUp) {
    int ups = 0;
    QObject::connect(map.get(), &gis::MapControl::MouseUp, [&](int, int, float, float) { ++ups; });
    trackFrom(QPoint(10, 10), [&] { map->TrackRectangle(); },
              [&] { QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(20, 20)); });
    EXPECT_EQ(ups, 0);
}

TEST_F(MapMouseTest, TrackLineCollectsClicksUntilDoubleClick) {
    gis::Line line;
    trackFrom(QPoint(10, 190), [&] { line = map->TrackLine(); }, [&] {
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(10, 190));
        moveTo(map.get(), QPoint(50, 150));
        QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(100, 100));
        moveTo(map.get(), QPoint(150, 120));
        // A double-click at the last point: its first click puts the point, its second ends.
        QTest::mouseDClick(map.get(), Qt::LeftButton, {}, QPoint(200, 100));
    });
    ASSERT_EQ(error, 0);
    ASSERT_EQ(line.Parts().Count(), 1);
    const gis::Points& pts = line.Parts().Item(0);
    ASSERT_EQ(pts.Count(), 3);
    EXPECT_EQ(pts.Item(0), gis::Point(10.5, 9.5));
    EXPECT_EQ(pts.Item(1), gis::Point(100.5, 99.5));
    EXPECT_EQ(pts.Item(2), gis::Point(200.5, 99.5));
}

TEST_F(MapMouseTest, TrackPolygonEndsWithADoubleClickAtANewPoint) {
    gis::Polygon pg;
    trackFrom(QPoint(0, 200), [&] { pg = map->TrackPolygon(); }, [&] {
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(0, 200));
        QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(100, 200));
        // Without a click before it, the double-click's own point is the last vertex.
        QTest::mouseDClick(map.get(), Qt::LeftButton, {}, QPoint(100, 100));
    });
    ASSERT_EQ(error, 0);
    const gis::Points& pts = pg.Parts().Item(0);
    ASSERT_EQ(pts.Count(), 3);
    EXPECT_EQ(pts.Item(2), gis::Point(100.5, 99.5));
    // The ring is not closed: callers close it themselves.
    EXPECT_NE(pts.Item(0), pts.Item(2));
    EXPECT_DOUBLE_EQ(pg.Area(), 5000);
}

TEST_F(MapMouseTest, TrackCircleGivesTheBoundsAboutThePress) {
    gis::Ellipse e;
    trackFrom(QPoint(200, 100), [&] { e = map->TrackCircle(); }, [&] {
        moveTo(map.get(), QPoint(260, 180), Qt::LeftButton);
        moveTo(map.get(), QPoint(230, 140), Qt::LeftButton);
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(230, 140));
    });
    ASSERT_EQ(error, 0);
    // About the middle of the pixel pressed, (200.5, 99.5), radius 50.
    EXPECT_DOUBLE_EQ(e.Left(), 150.5);
    EXPECT_DOUBLE_EQ(e.Right(), 250.5);
    EXPECT_DOUBLE_EQ(e.Top(), 149.5);
    EXPECT_DOUBLE_EQ(e.Bottom(), 49.5);
}

TEST_F(MapMouseTest, PanMovesTheExtentByTheDragAndRedraws) {
    map->Layers().Add(namedLayer("A"));
    map->Refresh();
    events.clear();
    trackFrom(QPoint(100, 100), [&] { map->Pan(); }, [&] {
        moveTo(map.get(), QPoint(130, 80), Qt::LeftButton);
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(150, 60));
    });
    ASSERT_EQ(error, 0);
    // Dragged 50 right and 40 up: the map shows what lay 50 left and 40 below.
    const Rectangle e = map->Extent();
    EXPECT_DOUBLE_EQ(e.Left(), -50);
    EXPECT_DOUBLE_EQ(e.Bottom(), 0.5 - 40);
    EXPECT_DOUBLE_EQ(e.Width(), 399);
    EXPECT_EQ(events, (std::vector<int>{0}));
}

TEST_F(MapMouseTest, EscapeFailsEveryTrackCall) {
    const Rectangle before = map->Extent();
    const std::vector<std::function<void()>> calls = {
        [&] { map->TrackRectangle(); }, [&] { map->TrackLine(); }, [&] { map->TrackPolygon(); },
        [&] { map->TrackCircle(); },    [&] { map->Pan(); },
    };
    for (const auto& call : calls) {
        error = 0;
        trackFrom(QPoint(100, 100), call, [&] {
            moveTo(map.get(), QPoint(120, 120), Qt::LeftButton);
            // Esc reaches the program anywhere, not only through the map.
            QWidget other;
            QTest::keyClick(&other, Qt::Key_Escape);
        });
        EXPECT_EQ(error, vb::err::TrackCanceled);
        EXPECT_FALSE(map->isTracking());
    }
    EXPECT_EQ(map->Extent(), before);
}

// The procedure that tracks goes on with the shape once the track ends, so nothing the user does
// elsewhere runs in its middle: a press on another widget ends every track call as Esc does, and
// the click runs once the call has returned, as the window system gives it again; keys and
// shortcuts meant for other widgets are dropped meanwhile, and the track goes on.
TEST_F(MapMouseTest, AClickElsewhereEndsATrackAndRunsAfterIt) {
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("削除"), &other);
    auto* edit = new QLineEdit(&other);
    edit->move(0, 50);
    QAction action(&other);
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    other.addAction(&action);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0, triggered = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    const std::vector<std::function<void()>> calls = {
        [&] { map->TrackRectangle(); }, [&] { map->TrackLine(); }, [&] { map->TrackPolygon(); },
        [&] { map->TrackCircle(); },    [&] { map->Pan(); },
    };
    for (const auto& call : calls) {
        error = 0;
        clicks = 0;
        bool stillTracking = false;
        int clicksInside = -1;
        trackFrom(QPoint(100, 100), call, [&] {
            moveTo(map.get(), QPoint(120, 120), Qt::LeftButton);
            QTest::keyClicks(edit, QStringLiteral("ab"));
            QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier);
            stillTracking = map->isTracking();
            QTest::mouseClick(button, Qt::LeftButton);
            clicksInside = clicks;
            // A track that the click left waiting would wait for ever.
            if (map->isTracking()) QTest::keyClick(map.get(), Qt::Key_Escape);
        });
        EXPECT_TRUE(stillTracking);
        EXPECT_EQ(error, vb::err::TrackCanceled);
        EXPECT_FALSE(map->isTracking());
        EXPECT_EQ(clicksInside, 0);
        EXPECT_EQ(clicks, 0) << "the click ran before the track call had returned";
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 1);
    }
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(edit->text(), QString());
}

// A click elsewhere that comes with the last release of a track (the window system hands both over
// at once) leaves the shape whole: it waits for the track call and runs after it.
TEST_F(MapMouseTest, AClickThatComesWithTheEndOfATrackWaitsForIt) {
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("削除"), &other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Rectangle r;
    trackFrom(QPoint(100, 100), [&] { r = map->TrackRectangle(); }, [&] {
        moveTo(map.get(), QPoint(150, 130), Qt::LeftButton);
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(150, 130));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(error, 0);
    EXPECT_GT(r.Width(), 40);
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

// A window that the user closes through the window system while a track waits ends the track as
// Esc does, and closes once the track call has returned: its close may ask and save, never in the
// middle of the procedure that tracks; closed twice meanwhile, it is asked once. The program's own
// close of a window goes on at once.
TEST_F(MapMouseTest, AWindowClosedByTheUserDuringATrackClosesAfterIt) {
    struct Counted : QWidget {
        int closes = 0;
        void closeEvent(QCloseEvent* e) override {
            ++closes;
            QWidget::closeEvent(e);
        }
    };
    const std::vector<std::function<void()>> calls = {
        [&] { map->TrackRectangle(); }, [&] { map->TrackLine(); }, [&] { map->TrackPolygon(); },
        [&] { map->TrackCircle(); },    [&] { map->Pan(); },
    };
    for (const auto& call : calls) {
        Counted user, program;
        for (QWidget* w : {static_cast<QWidget*>(&user), static_cast<QWidget*>(&program)}) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        error = 0;
        bool programClosedInside = false, leftWaiting = false;
        int userClosesInside = -1;
        trackFrom(QPoint(100, 100), call, [&] {
            program.close();
            programClosedInside = !program.isVisible();
            for (int i = 0; i < 2; ++i)
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(user.windowHandle());
            userClosesInside = user.closes;
            // Runs here only when the close left the track waiting.
            soon([&] {
                if (!map->isTracking()) return;
                leftWaiting = true;
                QTest::keyClick(map.get(), Qt::Key_Escape);
            });
        });
        EXPECT_TRUE(programClosedInside);
        EXPECT_EQ(error, vb::err::TrackCanceled);
        EXPECT_FALSE(leftWaiting) << "the close did not end the track";
        EXPECT_EQ(userClosesInside, 0);
        EXPECT_TRUE(user.isVisible()) << "the window closed before the track call had returned";
        QCoreApplication::processEvents();
        EXPECT_FALSE(user.isVisible());
        EXPECT_EQ(user.closes, 1);
    }
}

TEST_F(MapMouseTest, HidingTheMapEndsATrackWithAnError) {
    trackFrom(QPoint(100, 100), [&] { map->TrackLine(); }, [&] { map->setVisible(false); });
    EXPECT_EQ(error, vb::err::TrackCanceled);
    // A track call on a hidden map fails at once.
    error = 0;
    try {
        map->TrackRectangle();
    } catch (const vb::Error& e) {
        error = e.Number();
    }
    EXPECT_EQ(error, vb::err::TrackCanceled);
}

TEST_F(MapMouseTest, CursorsFromTheProgramFolder) {
    const QString cur = QStringLiteral(VELMS_PROGRAM_DIR "/cur/HANDS.cur");
    ASSERT_TRUE(QFile::exists(cur));
    map->setMousePointer(gis::PointerCustom);
    map->setMouseIcon(QStringLiteral(VELMS_PROGRAM_DIR "/CUR/hands.CUR"));  // any case
    EXPECT_EQ(map->cursor().shape(), Qt::BitmapCursor);
    map->setMousePointer(gis::PointerHourglass);
    EXPECT_EQ(map->cursor().shape(), Qt::WaitCursor);
    map->setMousePointer(gis::PointerArrow);
    EXPECT_EQ(map->cursor().shape(), Qt::ArrowCursor);

    auto numberOf = [&](const QString& path) {
        try {
            map->setMouseIcon(path);
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    };
    QTemporaryDir dir;
    EXPECT_EQ(numberOf(dir.filePath("missing.cur")), vb::err::FileNotFound);
    QFile junk(dir.filePath("junk.cur"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a cursor");
    junk.close();
    EXPECT_EQ(numberOf(junk.fileName()), vb::err::InvalidPropertyValue);
}

TEST_F(MapMouseTest, ClosingTheWindowEndsATrackWithAnError) {
    QWidget window;
    auto* child = new gis::MapControl(&window);
    child->resize(100, 100);
    window.show();
    int number = 0;
    QObject::connect(child, &gis::MapControl::MouseDown, [&](int, int, float, float) {
        soon([&] { window.close(); });
        try {
            child->TrackRectangle();
        } catch (const vb::Error& e) {
            number = e.Number();
        }
    });
    QTest::mousePress(child, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(number, vb::err::TrackCanceled);
    EXPECT_FALSE(child->isTracking());
}
