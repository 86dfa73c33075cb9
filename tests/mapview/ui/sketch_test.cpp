// Shape input with the mouse on a real map window, and the layers drawn from the vertex buffer:
// each input mode digitises into the theme's working copy, which GDAL reads back with the vertices
// clicked (pixels turned into map units by the map's own transform); a polygon drawn after a Ctrl +
// right press is a feature of its own; the rubber band, the highlight, working-copy, all-points,
// marker and edited-line layers are drawn where their data lies.
#include <QFrame>
#include <QtEndian>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "core/names.h"
#include "editing/ui/subf16.h"
#include "mapview/shapeinput.h"
#include "mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"
#include "support/fullfolderio.h"
#include "support/scenario.h"

using namespace mapviewtest;

namespace {

constexpr gis::ColorRef kRed = gis::color::Red;


class SketchTest : public MapViewTest {
protected:
    SketchTest() = default;
    explicit SketchTest(vb::ForwardingIo& io) : MapViewTest(io) {}
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
        // A background theme across (0, 0)-(1000, 800) gives the map its extent.
        base = shapefile("base", {"POLYGON((0 0,1000 0,1000 800,0 800,0 0))"});
        ThemeRecord& b = showTheme(1, 1, "base", base);
        b.SymColor = 0xFFFFFF;
        w->Map1->Layers().Item(0)->setVisible(true);
        w->Map1->Refresh();
    }

    // The theme under edit in slot 0: a new theme whose working copy does not exist yet.
    ThemeRecord& editTheme(const QString& name, int16_t kind, int16_t editMode) {
        ThemeRecord& t = m1().ThemeTable(0, 1);
        t.ThemeName = name;
        t.WorkName = name;
        t.FilePath = tc.file("SPTEMP/" + name + ".shp");
        t.ShapeKind = kind;
        t.SymColor = static_cast<int32_t>(kRed);
        t.SymSize = kind == 0 ? 8 : 2;
        t.EditState = 1;
        t.SelLayer = QStringLiteral("TMPS%1").arg(++m1().TmpsNo);
        m1().ThemeCount(1) = 2;
        m1().CurTheme(1) = 1;
        m1().EditThemeName = name;
        if (editMode != 0) chooseInput(editMode);
        else m1().MapEditMode(1) = 0;
        m1().RingStartSet = 0;
        return t;
    }
    QString work(const QString& name) { return tc.file("SPTEMP/" + name + ".shp"); }

    QColor pixel(QPoint p) {
        QApplication::processEvents();
        return w->Map1->image().pixelColor(p);
    }
    // A pixel of the colour within two of p: thin lines fall between pixels.
    bool drawnNear(QPoint p, const QColor& c) {
        QApplication::processEvents();
        const QImage& img = w->Map1->image();
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (img.valid(p + QPoint(dx, dy)) && img.pixelColor(p + QPoint(dx, dy)) == c) return true;
        return false;
    }

    MAPF* w = nullptr;
    QString base;
};

TEST_F(SketchTest, PointInputWritesEachClickAsAPoint) {
    editTheme("sketchpt", 0, 1);
    const std::vector<QPoint> clicks{{100, 100}, {220, 150}, {300, 90}, {40, 200}};
    main->ViewP->setVisible(false);
    main->ThemeP->setVisible(true);
    clickOnMap(*w, clicks[0]);
    // The main window heard that a shape was drawn: it shows the view sheet.
    EXPECT_TRUE(main->ViewP->isVisible());
    EXPECT_FALSE(main->ThemeP->isVisible());
    for (size_t i = 1; i < 3; ++i) clickOnMap(*w, clicks[i]);
    // A right press digitises a point too.
    QTest::mouseClick(w->Map1, Qt::RightButton, {}, clicks[3]);
    EXPECT_EQ(m1().VertexCount, 4);
    const QString listing = shpwtest::readsClean(work("sketchpt"), 4);
    const QStringList g = shpwtest::geometries(listing);
    ASSERT_EQ(g.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[i]), mapXY(*w, {clicks[size_t(i)]}))) << i;
    // The new theme is shown, its layer is the working copy in the theme's colour, the input stays on.
    EXPECT_EQ(m1().ThemeTable(0, 1).Shown, 1);
    EXPECT_EQ(layerNames(1).front(), "sketchpt");
    EXPECT_EQ(m1().MapEditMode(1), 1);
    EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
    EXPECT_EQ(pixel(clicks[1]), gis::toQColor(kRed));
}

TEST_F(SketchTest, MemoThemeAsksTheMemoOfEachNewPoint) {
    editTheme("memopt", 0, 1);
    m1().MemoTheme = 1;
    QStringList asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        if (auto* d = qobject_cast<SUBF16*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            asked << d->ID->text();
            d->Command1->click();
        }
    });
    answer.start(5);
    clickOnMap(*w, {100, 100});
    clickOnMap(*w, {150, 120});
    // The first point creates the memo table, the second appends its row: one question a point.
    EXPECT_EQ(asked, (QStringList{"1", "2"}));
    const QString listing = shpwtest::readsClean(work("memopt"), 2);
    EXPECT_TRUE(listing.contains("MEMO1")) << listing.toStdString();
}

TEST_F(SketchTest, LineInputWritesTheClickedVertices) {
    editTheme("sketchln", 1, 2);
    const std::vector<QPoint> a{{50, 50}, {150, 120}, {250, 60}}, b{{60, 240}, {280, 250}};
    trackClicksOnMap(*w, a);
    trackClicksOnMap(*w, b);
    EXPECT_EQ(m1().VertexCount, 7);  // 3 + mark, 2 + mark
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(work("sketchln"), 2));
    ASSERT_EQ(g.size(), 2);
    EXPECT_TRUE(g[0].startsWith("LINESTRING"));
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[0]), mapXY(*w, a)));
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[1]), mapXY(*w, b)));
    // A Ctrl + right press in line input changes nothing; a right press alone neither.
    ctrlRightClickOnMap(*w, {10, 10});
    QTest::mouseClick(w->Map1, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(m1().VertexCount, 7);
    EXPECT_EQ(m1().VertexX(6), FeatureMarkX);
    EXPECT_EQ(pixel({200, 90}), gis::toQColor(kRed));  // on the first line's second segment
}

// Ctrl + right press in polygon input after a second polygon: the first vertex of that polygon is
// appended and made a PartMark after its FeatureMark, and the next polygon drawn is a feature of its
// own, not a ring of the one before. After the first polygon since the input was chosen, the press
// changes nothing.
TEST_F(SketchTest, CtrlRightInPolygonInputLeavesTheNextPolygonAFeatureOfItsOwn) {
    editTheme("sketchpg", 2, 3);
    const std::vector<QPoint> a{{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    const std::vector<QPoint> b{{200, 50}, {300, 50}, {300, 150}, {200, 150}};
    const std::vector<QPoint> c{{100, 200}, {250, 200}, {250, 280}, {100, 280}};
    trackClicksOnMap(*w, a);
    EXPECT_EQ(m1().RingStart, 6);  // right after the first polygon: 4 points, the first again, the mark
    trackClicksOnMap(*w, b);
    const QString shp = work("sketchpg");
    const QByteArray written = [&] {
        QFile f(shp);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ctrlRightClickOnMap(*w, {10, 10});
    ASSERT_EQ(m1().VertexCount, 13);
    EXPECT_EQ(m1().VertexX(11), FeatureMarkX);
    EXPECT_EQ(m1().VertexX(12), PartMarkX);
    EXPECT_EQ(m1().VertexY(12), 0);
    EXPECT_EQ(m1().RingStartSet, 0);
    {
        QFile f(shp);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), written) << "the press rewrites no sketch";
    }
    trackClicksOnMap(*w, c);
    EXPECT_EQ(m1().RingStart, 19);
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(shp, 3));
    ASSERT_EQ(g.size(), 3);
    for (const QString& wkt : g) {
        EXPECT_TRUE(wkt.startsWith("POLYGON ((")) << wkt.toStdString();
        EXPECT_FALSE(wkt.contains("),(")) << "one ring: " << wkt.toStdString();
    }
    EXPECT_EQ(shpwtest::validity(shp, "sketchpg"), (QStringList{"1", "1", "1"}));
    // The third feature holds the clicked vertices, closed, and is filled.
    const std::vector<double> got = shpwtest::numbers(g[2]);
    EXPECT_EQ(got.size(), 2u * 5u);
    for (double v : mapXY(*w, c))
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [v](double n) { return std::abs(n - v) < 1e-6; }))
            << v << " is not in " << g[2].toStdString();
    EXPECT_EQ(pixel({175, 240}), gis::toQColor(kRed));
    EXPECT_EQ(pixel({250, 100}), gis::toQColor(kRed));
    // RingStart now lies at the end of the data: a press appends nothing.
    ctrlRightClickOnMap(*w, {10, 10});
    EXPECT_EQ(m1().VertexCount, 19);
    EXPECT_EQ(m1().VertexX(18), FeatureMarkX);
}

TEST_F(SketchTest, RectangleAndCircleInput) {
    editTheme("sketchrc", 2, 4);
    dragOnMap(*w, {100, 130}, {300, 250});
    const gis::Point tl = at(*w, {100, 130}), br = at(*w, {300, 250});
    m1().MapEditMode(1) = 5;
    dragOnMap(*w, {150, 60}, {190, 60});  // from the centre to the rim
    EXPECT_EQ(m1().MapEditMode(1), 5);
    EXPECT_EQ(m1().VertexCount, 6 + 361);
    const QString shp = work("sketchrc");
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(shp, 2));
    ASSERT_EQ(g.size(), 2);
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[0]), {tl.X(), tl.Y(), br.X(), tl.Y(), br.X(), br.Y(), tl.X(), br.Y(), tl.X(), tl.Y()}));
    const std::vector<double> c = shpwtest::numbers(g[1]);
    ASSERT_EQ(c.size(), 2u * 360u);
    const gis::Point centre = at(*w, {150, 60});
    const double r = at(*w, {190, 60}).X() - centre.X();
    for (size_t i = 0; i < c.size(); i += 2) EXPECT_NEAR(std::hypot(c[i] - centre.X(), c[i + 1] - centre.Y()), r, 1e-6 * r);
    EXPECT_EQ(shpwtest::validity(shp, "sketchrc"), (QStringList{"1", "1"}));
    EXPECT_EQ(pixel({200, 190}), gis::toQColor(kRed));
    EXPECT_EQ(pixel({150, 60}), gis::toQColor(kRed));
    EXPECT_TRUE(w->Map1->isEnabled());
}

// A line or polygon with too few points for its kind is not written: one click ended by a
// double-click (as after a close of the view, cancelled, dropped the points clicked before), clicks
// on one place, a click of the rectangle or circle input without a drag. The user is told, the
// buffer and the working copy stay as they were, and the input goes on: the next shape is written.
TEST_F(SketchTest, AShapeWithTooFewPointsIsToldAndNotWritten) {
    const QString line = QStringLiteral("ラインには位置の違う２点以上が必要です、図形は書き込まれません");
    const QString polygon = QStringLiteral("ポリゴンには位置の違う３点以上が必要です、図形は書き込まれません");
    const std::vector<QPoint> sound{{200, 200}, {300, 200}, {300, 300}};
    const struct {
        const char* what;
        int16_t kind, mode;
        std::function<void()> draw;
        QString told;
    } cases[] = {
        {"a line of one click ended by a double-click", 1, 2, [&] { trackClicksOnMap(*w, {{60, 60}}); }, line},
        {"a line clicked twice on one place", 1, 2, [&] { trackClicksOnMap(*w, {{60, 60}, {60, 60}}); }, line},
        {"a polygon of one click ended by a double-click", 2, 3, [&] { trackClicksOnMap(*w, {{60, 60}}); }, polygon},
        {"a polygon of two points", 2, 3, [&] { trackClicksOnMap(*w, {{60, 60}, {120, 60}}); }, polygon},
        {"a polygon of three clicks, two on one place", 2, 3,
         [&] { trackClicksOnMap(*w, {{60, 60}, {120, 60}, {120, 60}}); }, polygon},
        {"a rectangle clicked without a drag", 2, 4, [&] { clickOnMap(*w, {60, 60}); }, polygon},
        {"a rectangle of no width", 2, 4, [&] { dragOnMap(*w, {60, 60}, {60, 120}); }, polygon},
        {"a circle clicked without a drag", 2, 5, [&] { clickOnMap(*w, {60, 60}); }, polygon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("few%1").arg(&c - cases);
        core::Buf_Clear(m1());
        editTheme(name, c.kind, c.kind == 1 ? 2 : 3);
        trackClicksOnMap(*w, sound);  // the theme's first shape
        m1().MapEditMode(1) = c.mode;
        const QByteArray before = bytes(work(name));
        ASSERT_FALSE(before.isEmpty());
        const int32_t entries = m1().VertexCount;
        dialogs().clear();
        dialogs().answerMsgBox(ui::vbOK);
        c.draw();
        EXPECT_EQ(dialogs().messages(), QStringList{c.told});
        EXPECT_EQ(m1().VertexCount, entries);
        EXPECT_EQ(bytes(work(name)), before);
        EXPECT_EQ(m1().MapEditMode(1), c.mode);
        // The input goes on.
        if (c.mode <= 3) trackClicksOnMap(*w, {{60, 60}, {120, 60}, {120, 120}});
        else dragOnMap(*w, {60, 60}, {120, 120});
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(work(name), 2)).size(), 2);
        main->Layer_Del2(name);
    }
}

TEST_F(SketchTest, AShapeThatDoesNotFitChangesNothing) {
    editTheme("sketchfull", 1, 2);
    trackClicksOnMap(*w, {{50, 50}, {150, 120}});
    const QByteArray before = [&] {
        QFile f(work("sketchfull"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    // Room for four more entries: a line of four points and its mark does not fit.
    m1().VertexX.ReDim(0, 6);
    m1().VertexY.ReDim(0, 6);
    m1().VertexX(0) = at(*w, {50, 50}).X();
    m1().VertexY(0) = at(*w, {50, 50}).Y();
    m1().VertexX(1) = at(*w, {150, 120}).X();
    m1().VertexY(1) = at(*w, {150, 120}).Y();
    m1().VertexX(2) = FeatureMarkX;
    trackClicksOnMap(*w, {{10, 10}, {20, 20}, {30, 10}, {40, 20}});
    EXPECT_EQ(m1().VertexCount, 3);
    QFile f(work("sketchfull"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A conversion that fails (here the working table cannot be read to append to) keeps the working
// copy of the earlier input; the theme's layer stays on the map and the user is told what failed.
TEST_F(SketchTest, AFailedConversionKeepsTheLayerAndSaysSo) {
    editTheme("sketchpt", 0, 1);
    clickOnMap(*w, {100, 100});
    clickOnMap(*w, {200, 150});
    const QByteArray before = [&] {
        QFile f(work("sketchpt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    {
        QFile table(tc.file("SPTEMP/sketchpt.dbf"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write("not a table");
    }
    dialogs().answerMsgBox(ui::vbOK);
    const gis::Point third = at(*w, {300, 90});
    mapview::AppendShape(m1(), {{third.X(), third.Y()}}, false);
    w->Point_Draw3();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].startsWith("ファイルの書き込みに失敗しました\n")) << dialogs().messages()[0].toStdString();
    QFile f(work("sketchpt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(layerNames(1).count("sketchpt"), 1) << layerNames(1).join(' ').toStdString();
}

// A shape whose layer the map cannot draw (here the drawing fails, and fails again when the map is
// refreshed after the failure): the working copy holds the shape, and the user is told that the
// layer could not be read, as of a layer that the map refuses; the input stays on.
TEST_F(SketchTest, AShapeWhoseLayerCannotBeDrawnSaysSo) {
    editTheme("sketchpt", 0, 1);
    clickOnMap(*w, {100, 100});
    ASSERT_TRUE(dialogs().messages().isEmpty());
    int failures = 0;
    const QObject connection;  // the handler goes with it, before `failures`
    QObject::connect(w->Map1, &gis::MapControl::AfterLayerDraw, &connection, [&failures](int, bool) {
        if (failures == 0) return;
        --failures;
        vb::raise(vb::err::PathFileAccess);
    });
    failures = 2;
    dialogs().answerMsgBox(ui::vbOK);
    const gis::Point second = at(*w, {200, 150});
    mapview::AppendShape(m1(), {{second.X(), second.Y()}}, false);
    w->Point_Draw3();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(dialogs().messages(), QStringList{"SHPファイル読込エラー"});
    shpwtest::readsClean(work("sketchpt"), 2);
    EXPECT_EQ(layerNames(1).count("sketchpt"), 1) << layerNames(1).join(' ').toStdString();
    EXPECT_EQ(m1().MapEditMode(1), 1);
}

using vtest::fullFolderIo;

class SketchFullFolderTest : public SketchTest {
protected:
    SketchFullFolderTest() : SketchTest(fullFolderIo()) { fullFolderIo().full.clear(); }
    ~SketchFullFolderTest() override { fullFolderIo().full.clear(); }
};

// SPTEMP full while points are digitised: the click's point cannot be written. The working copy of
// the earlier clicks stays whole and its layer on the map, the user is told what failed, and the
// next click, once there is room again, adds its point to the earlier ones only.
TEST_F(SketchFullFolderTest, APointThatCannotBeWrittenKeepsTheLayerAndSaysWhatFailed) {
    editTheme("sketchpt", 0, 1);
    clickOnMap(*w, {100, 100});
    clickOnMap(*w, {200, 150});
    auto bytes = [&](const char* ext) {
        QFile f(tc.file(QStringLiteral("SPTEMP/sketchpt") + ext));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shp = bytes(".shp"), dbf = bytes(".dbf");
    ASSERT_FALSE(shp.isEmpty());
    ASSERT_EQ(layerNames(1).count("sketchpt"), 1);

    fullFolderIo().full = tc.file("SPTEMP");
    dialogs().answerMsgBox(ui::vbOK);
    clickOnMap(*w, {300, 90});
    fullFolderIo().full.clear();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].startsWith("ファイルの書き込みに失敗しました\n")) << dialogs().messages()[0].toStdString();
    EXPECT_TRUE(dialogs().messages()[0].contains("ディスクの空き容量が足りません")) << dialogs().messages()[0].toStdString();
    EXPECT_EQ(layerNames(1).count("sketchpt"), 1) << layerNames(1).join(' ').toStdString();
    EXPECT_EQ(bytes(".shp"), shp);
    EXPECT_EQ(bytes(".dbf"), dbf);
    EXPECT_EQ(m1().MapEditMode(1), 1);

    clickOnMap(*w, {40, 200});
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(work("sketchpt"), 3));
    ASSERT_EQ(g.size(), 3);
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[2]), mapXY(*w, {{40, 200}})));
}

TEST_F(SketchTest, AWorkNameThatLeadsOutOfSptempWritesNothing) {
    ThemeRecord& t = editTheme("sketchpt", 0, 1);
    t.WorkName = "../outside";
    clickOnMap(*w, {100, 100});
    EXPECT_FALSE(QFile::exists(tc.file("outside.shp")));
    EXPECT_FALSE(QFile::exists(tc.file("outside.gen")));
    EXPECT_FALSE(layerNames(1).contains("sketchpt"));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(SketchTest, PointPickAndAreaPickReachTheMainWindow) {
    editTheme("sketchpt", 0, 1);
    m1().MapToolMode(1) = 1;  // the zoom tool: the pick still wins
    w->Text1.setText("XY");
    dialogs().answerMsgBox(ui::vbOK);
    clickOnMap(*w, {120, 130});
    const gis::Point p = at(*w, {120, 130});
    EXPECT_EQ(m1().PickXY(0), p.X());
    EXPECT_EQ(m1().PickXY(1), p.Y());
    // Nothing was selected, nor moved: the move's command refuses, and the lists are the flags'.
    EXPECT_EQ(dialogs().messages(), QStringList{"選択状態のフューチャーがありません"});
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_EQ(w->Text1.Text(), "");  // the move's command empties the box
    // The theme has no file yet: the move finds nothing to move and leaves no delete list behind.
    EXPECT_EQ(m1().DelCount, 0);
    EXPECT_EQ(m1().VertexCount, 0);

    m1().MapToolMode(1) = 0;
    m1().MapEditMode(1) = 30;
    m1().ThemeTable(0, 1).SelFlags = "1";
    dragOnMap(*w, {100, 100}, {300, 250});
    const gis::Point tl = at(*w, {100, 100}), br = at(*w, {300, 250});
    EXPECT_EQ(m1().Area3D(0), tl.X());
    EXPECT_EQ(m1().Area3D(1), br.X());
    EXPECT_EQ(m1().Area3D(2), tl.Y());
    EXPECT_EQ(m1().Area3D(3), br.Y());
    // "CONT" went to the contour relief, which finds no contour under the area and draws nothing.
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "");  // then the selection is dropped
}

TEST_F(SketchTest, RubberBandFollowsTheDraggedVertex) {
    editTheme("sketchln", 1, 0);
    const std::vector<QPoint> v{{50, 250}, {150, 50}, {250, 250}};
    for (size_t i = 0; i < v.size(); ++i) {
        m1().VertexX(int64_t(i)) = at(*w, v[i]).X();
        m1().VertexY(int64_t(i)) = at(*w, v[i]).Y();
    }
    m1().VertexCount = 3;
    w->DragFlag = 1;
    w->DragIndex = 2;
    moveOnMap(*w, {150, 150});
    moveOnMap(*w, {160, 170});
    QApplication::processEvents();
    EXPECT_EQ(layerNames(1).count("DRAWLIN"), 1);  // each move replaces the band
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(tc.file("SPTEMP/DRAWLIN.shp"), 1));
    ASSERT_EQ(g.size(), 1);
    EXPECT_TRUE(SameCoordinates(shpwtest::numbers(g[0]), mapXY(*w, {v[0], {160, 170}, v[2]})));
    EXPECT_TRUE(main->statusPanel(1).startsWith("Angle:"));
    EXPECT_EQ(m1().MoveBusy, 0);
    EXPECT_TRUE(drawnNear({105, 210}, Qt::black));  // halfway along the band's first leg
    w->DragFlag = 0;
    // More points than the band holds draw nothing.
    w->Line_DrawX(5);
    EXPECT_EQ(layerNames(1).count("DRAWLIN"), 1);
}

TEST_F(SketchTest, HighlightWorkingCopyAndAllPointsLayers) {
    // A polygon theme on the map, its selection drawn from the buffer.
    ThemeRecord& t = showTheme(1, 0, "parcels", shapefile("parcels", {"POLYGON((100 100,400 100,400 400,100 400,100 100))"}));
    t.SymColor = static_cast<int32_t>(gis::color::Green);
    t.SelFlags = "1";
    mapview::AppendRing(m1(), {{100, 100}, {400, 100}, {400, 400}, {100, 400}});
    w->Poly_Draw2();
    main->Selection_Follow();  // the lists, as a selection leaves them
    EXPECT_EQ(layerNames(1), (QStringList{t.SelLayer, "parcels", "base"}));
    shpwtest::readsClean(tc.file(t.SelLayer + ".shp"), 1);
    const QPoint inside = pixelOf(*w, 250, 250);
    EXPECT_EQ(pixel(inside), gis::toQColor(gis::color::Yellow));

    // The working copy of a whole result, listed as a theme of its own when the view has none.
    t.WorkName = "parcelsw";
    w->Poly_Draw();
    vtest::procedureOver();
    shpwtest::readsClean(work("parcelsw"), 1);
    // The theme's layer on top, its highlight above it once the procedure is over.
    EXPECT_EQ(layerNames(1).mid(0, 2), (QStringList{t.SelLayer, "parcels"}));
    EXPECT_EQ(m1().ThemeCount(1), 2);  // "parcels" is listed already

    // The all-points layer, with a row of the theme's table for every point.
    m1().VertexCount = 0;
    mapview::AppendShape(m1(), {{150, 150}, {0, 300}}, false);
    w->Point_DrawALL();
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(tc.file("DRWALL.shp"), 2));
    EXPECT_EQ(g, (QStringList{"POINT (150 150)", "POINT (0 300)"}));
    EXPECT_EQ(layerNames(1).front(), "DRWALL");
    EXPECT_EQ(pixel(pixelOf(*w, 150, 150)), gis::toQColor(kRed));

    // "MAPON" draws the buffer's points as the highlight.
    w->Text1.setText(QString());
    w->Text1.setText("MAPON");
    shpwtest::readsClean(tc.file(t.SelLayer + ".shp"), 2);
}

TEST_F(SketchTest, PointWorkingCopyOfAnUnlistedThemeIsListed) {
    editTheme("sketchpt", 0, 0);
    m1().EditThemeName = "nosuch";
    mapview::AppendShape(m1(), {{100, 100}, {200, 200}}, false);
    w->Point_Draw();
    EXPECT_EQ(m1().ThemeCount(1), 3);
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "sketchpt");
    EXPECT_EQ(m1().ThemeTable(0, 1).ShapeKind, 0);
    EXPECT_EQ(m1().ThemeTable(2, 1).ThemeName, "base");
    EXPECT_EQ(m1().CurTheme(1), 2);  // the current theme moved with its record
    EXPECT_EQ(m1().MapEditMode(1), 1);
    shpwtest::readsClean(work("sketchpt"), 2);
}

// The main window's copies of the point writers, on the active view's map: the working copy with a
// new table of one row per point, drawn as every layer of a theme under edit is, in the edit colour
// with the theme's own size and style; the theme that the new-theme command made is found whatever
// the case of its name, and the vertex markers go.
TEST_F(SketchTest, MainWindowPointWritersDrawTheWorkingCopyInTheEditColour) {
    ThemeRecord& t = editTheme("sketchpt", 0, 0);
    t.Shown = 0;
    m1().EditThemeName = "SKETCHPT";
    auto markers = std::make_shared<gis::MapLayer>(ctx().io);
    markers->setFile(base);
    markers->setName("PPTEMP");
    w->Map1->Layers().Add(markers);
    mapview::AppendShape(m1(), {{100, 100}, {200, 200}}, false);
    main->Point_Draw3();
    EXPECT_EQ(t.Shown, 1);
    EXPECT_EQ(m1().MapEditMode(1), 1);
    EXPECT_EQ(layerNames(1), (QStringList{"sketchpt", "base"}));
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(0));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Symbol().Color(), static_cast<gis::ColorRef>(m1().GlobalColors(EditColorIndex)));
    EXPECT_EQ(layer->Symbol().Size(), 8);
    EXPECT_EQ(layer->Symbol().Style(), t.SymStyle);
    EXPECT_EQ(shpwtest::fieldValues(shpwtest::readsClean(work("sketchpt"), 2), "ID"), (QStringList{"1", "2"}));

    // A whole result: the same on the view's map; a copy that no theme lists becomes a theme.
    m1().EditThemeName = "nosuch";
    mapview::AppendShape(m1(), {{300, 300}}, false);
    main->Point_Draw();
    EXPECT_EQ(shpwtest::fieldValues(shpwtest::readsClean(work("sketchpt"), 3), "ID"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "sketchpt");
    EXPECT_EQ(m1().ThemeCount(1), 3);
    EXPECT_EQ(layerNames(1).count("sketchpt"), 1);
    EXPECT_EQ(pixel(pixelOf(*w, 300, 300)), gis::toQColor(static_cast<gis::ColorRef>(m1().GlobalColors(EditColorIndex))));

    // Without a current theme nothing is written and nothing said.
    m1().CurTheme(1) = 0;
    main->Point_Draw3();
    EXPECT_EQ(m1().LastErrorText, "");
}

// The all-points layer takes the current theme's table as it is; after an identify selection
// (IdenIds(0) not 0) the rows of the features the buffer left out (DelList) go and a blank row is
// added for each pasted feature (PasteRecCount).
TEST_F(SketchTest, AllPointsTableFollowsTheLeftOutAndPastedFeatures) {
    const QString pts = shapefile("pts", {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"});
    showTheme(1, 0, "pts", pts, 0);
    auto rows = [&] {
        QFile f(tc.file("DRWALL.dbf"));
        const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
        return head.size() < 8 ? -1 : qFromLittleEndian<int32_t>(head.constData() + 4);
    };
    const struct {
        int32_t iden;
        int32_t rows;
        QStringList names;  // of the four points, as GDAL reads them
    } cases[] = {
        {0, 5, {"N1", "N2", "N3", "N4"}},
        {7, 4, {"N1", "N3", "N5", "(null)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iden);
        m1().VertexCount = 0;
        mapview::AppendShape(m1(), {{10, 10}, {30, 30}, {50, 50}, {60, 60}}, false);
        m1().DelList(0) = 4;
        m1().DelList(1) = 2;
        m1().DelCount = 2;
        m1().PasteRecCount = 1;
        m1().IdenIds(0) = c.iden;
        w->Point_DrawALL();
        EXPECT_EQ(rows(), c.rows);
        const shpwtest::Run r = shpwtest::run("ogrinfo", {"-al", tc.file("DRWALL.shp")});
        EXPECT_EQ(shpwtest::fieldValues(r.out, "NAME"), c.names);
    }
}

TEST_F(SketchTest, VertexMarkersAndTheEditedLineOnTop) {
    editTheme("sketchln", 1, 0);
    mapview::AppendShape(m1(), {{100, 700}, {900, 700}}, true);
    main->Line_Draw4();
    EXPECT_EQ(layerNames(1).front(), "LTEMP");
    EXPECT_EQ(pixel(pixelOf(*w, 500, 700)), gis::toQColor(gis::color::Blue));
    m1().VertexCount = 2;
    main->Point_Draw4(1);
    EXPECT_EQ(layerNames(1).front(), "PPTEMP");
    shpwtest::readsClean(tc.file("SPTEMP/PPTEMP.shp"), 2);
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(0));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Symbol().Style(), gis::MarkerTrueType);
    EXPECT_EQ(layer->Symbol().CharacterIndex(), 33);
    EXPECT_EQ(layer->Symbol().Color(), gis::color::Red);

    // The marker of the first copied vertex and the test markers: their own layers on top, the
    // vertex markers taken off.
    main->MEJIRUSI_Point_Draw();
    EXPECT_EQ(layerNames(1).front(), "MEJIRUSI");
    EXPECT_FALSE(layerNames(1).contains("PPTEMP"));
    shpwtest::readsClean(tc.file("SPTEMP/MEJIRUSI.shp"), 2);
    layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(0));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Symbol().CharacterIndex(), 33);
    EXPECT_EQ(layer->Symbol().Color(), gis::color::Red);
    EXPECT_TRUE(layer->property("LabelField").toString().isEmpty());

    main->Text2->setText(QStringLiteral("65"));
    main->TEST_Point_Draw();
    EXPECT_EQ(layerNames(1).front(), "0MARK");
    shpwtest::readsClean(tc.file("SPTEMP/0MARK.shp"), 2);
    layer = std::dynamic_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(0));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Symbol().Style(), gis::MarkerTrueType);
    EXPECT_EQ(layer->Symbol().CharacterIndex(), 65);
    EXPECT_EQ(layer->Symbol().Size(), 15);
    EXPECT_EQ(layer->Symbol().Color(), 0u);
    EXPECT_EQ(layer->Symbol().Font().family(), QStringLiteral("ESRI Transportation & Municipal"));
}

TEST_F(SketchTest, SketchScenario) {
    VTEST_SCENARIO_ONLY();
    editTheme("sketchpg", 2, 3);
    vtest::scenarioShot(*main, "sketch-01-empty-view");
    trackClicksOnMap(*w, {{50, 50}, {250, 50}, {250, 200}, {50, 200}});
    vtest::scenarioShot(*main, "sketch-02-outer-ring");
    ctrlRightClickOnMap(*w, {10, 10});
    trackClicksOnMap(*w, {{100, 100}, {150, 100}, {150, 150}, {100, 150}});
    vtest::scenarioShot(*main, "sketch-03-polygon-with-hole");
    ThemeRecord& line = m1().ThemeTable(2, 1);
    line = m1().ThemeTable(0, 1);
    line.ThemeName = line.WorkName = "sketchln";
    line.ShapeKind = 1;
    line.SymColor = static_cast<int32_t>(gis::color::Blue);
    m1().ThemeCount(1) = 3;
    m1().CurTheme(1) = 3;
    m1().EditThemeName = "sketchln";
    chooseInput(2);
    m1().VertexCount = 0;
    trackClicksOnMap(*w, {{25, 250}, {150, 225}, {300, 260}});
    moveOnMap(*w, {200, 240});
    vtest::scenarioShot(*main, "sketch-04-line-and-readout");
}

}  // namespace
