// A view's map window with real layers: the mouse on the map (zoom box in and out, pan, the extent
// history, the press dispatch), the map toolbar, the scale readout and the scale ranges, the
// after-draw step and the command box.
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <qpa/qwindowsysteminterface.h>

#include "core/geom.h"
#include "core/selfiles.h"
#include "mapview/scale.h"
#include "mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/application.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"
#include "support/app.h"
#include "support/pdfpages.h"

using namespace mapviewtest;
using gis::Rectangle;

namespace {

const QString Square = "POLYGON((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))";

QString square(double l, double b, double r, double t) { return Square.arg(l).arg(b).arg(r).arg(t); }

class MapWindowTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
        w = &addView();
        // Three parcels across (0, 0)-(1000, 800).
        shp = shapefile("parcels", {square(0, 0, 200, 100), square(400, 300, 600, 500), square(900, 700, 1000, 800)});
        showTheme(1, 0, "parcels", shp);
    }
    // The looks of the tool buttons 0 to 6: "v" pressed, "-" raised.
    QString looks() {
        QString l;
        for (int i = 0; i <= 6; ++i) l += (*main->CMBTN2)(i).Value() == 0 ? u'v' : u'-';
        return l;
    }
    // The theme's shapefile as its selection layer's files, with a generate text beside them.
    // The files of the selection layer `name` as the program writes them: noted as its own first.
    void copySelectionLayer(const QString& name) {
        core::NoteSelLayer(m1(), ctx().io, tc.path(), name);
        for (const QString& ext : QStringList{".shp", ".shx", ".dbf"})
            vb::copyFile(shp.left(shp.size() - 4) + ext, tc.file(name + ext), ctx().io);
        tc.writeFile(name + ".gen", "1\r\n");
    }
    gis::MapControl& map() { return *w->Map1; }
    QString readout() { return w->SIKU->text(); }
    // The readout the extent shown should give.
    QString expectedReadout() {
        return mapview::ScaleText(map().Extent().Height() / mapview::MapHeightMetres(map().Height()));
    }

    MAPF* w = nullptr;
    QString shp;
};

TEST_F(MapWindowTest, FirstThemeShowsItsWholeLayer) {
    EXPECT_EQ(layerNames(1), QStringList{"parcels"});
    EXPECT_EQ(m1().ThemeTable(0, 1).Shown, 1);
    EXPECT_TRUE(SameRect(map().Extent(), fitted(*w, Rectangle(0, 0, 1000, 800))));
    EXPECT_EQ(readout(), expectedReadout());
    // A theme whose layer is there already gets no second one.
    w->LayDraw();
    EXPECT_EQ(layerNames(1), QStringList{"parcels"});
}

TEST_F(MapWindowTest, ZoomPanAndTheExtentHistory) {
    std::vector<Rectangle> after;
    main->MapTool_Click(4);  // zoom box in
    ASSERT_EQ(m1().MapToolMode(1), 1);
    Rectangle expected = fitted(*w, Rectangle(at(*w, {40, 150}).X(), at(*w, {40, 150}).Y(), at(*w, {140, 60}).X(),
                                              at(*w, {140, 60}).Y()));
    dragOnMap(*w, {40, 60}, {140, 150});
    EXPECT_TRUE(SameRect(map().Extent(), expected));
    EXPECT_EQ(readout(), expectedReadout());
    after.push_back(map().Extent());

    main->MapTool_Click(5);  // zoom out: a click widens 1.5 times about the pressed point
    Rectangle e = map().Extent();
    gis::Point p = at(*w, {100, 80});
    clickOnMap(*w, {100, 80});
    EXPECT_TRUE(SameRect(map().Extent(), *mapview::ZoomOutExtent(e, Rectangle(), p)));
    EXPECT_NEAR(map().Extent().Width(), 1.5 * e.Width(), 1e-6 * e.Width());
    EXPECT_NEAR(map().Extent().Center().X(), p.X(), 1e-6 * e.Width());
    after.push_back(map().Extent());

    // A box: the whole former extent fits the box, centred where the drag began.
    e = map().Extent();
    p = at(*w, {50, 50});
    const Rectangle box = Rectangle(p.X(), at(*w, {150, 100}).Y(), at(*w, {150, 100}).X(), p.Y());
    dragOnMap(*w, {50, 50}, {150, 100});
    EXPECT_TRUE(SameRect(map().Extent(), fitted(*w, *mapview::ZoomOutExtent(e, box, p))));
    EXPECT_NEAR(map().Extent().Center().Y(), p.Y(), 1e-6 * map().Extent().Height());
    after.push_back(map().Extent());

    // A box without height changes nothing and is not recorded.
    e = map().Extent();
    dragOnMap(*w, {50, 50}, {150, 50});
    EXPECT_EQ(map().Extent(), e);
    EXPECT_EQ(w->ZoomHist.count(), 3);

    main->MapTool_Click(6);  // pan: the map follows the drag
    e = map().Extent();
    const gis::Point from = at(*w, {100, 100}), to = at(*w, {160, 70});
    dragOnMap(*w, {100, 100}, {160, 70});
    Rectangle panned = e;
    panned.Offset(from.X() - to.X(), from.Y() - to.Y());
    EXPECT_TRUE(SameRect(map().Extent(), panned));
    after.push_back(map().Extent());

    ASSERT_EQ(w->ZoomHist.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->ZoomHist.at(i), after[i]) << i;
    // Ten steps more: the history keeps the ten latest, oldest first.
    for (int i = 0; i < 10; ++i) {
        dragOnMap(*w, {100, 100}, {100 + i, 90});
        after.push_back(map().Extent());
    }
    EXPECT_EQ(w->ZoomHist.count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w->ZoomHist.at(i), after[i + 4]) << i;
    EXPECT_EQ(m1().MapToolMode(1), 3);  // without an edit mode the tool stays chosen
}

// A navigation step while a shape is digitised acts once: the tool ends with it, its button shows
// raised, the map shows the input's pointer (the arrow) again rather than the tool's, and the next
// press digitises.
TEST_F(MapWindowTest, ANavigationStepDuringShapeInputActsOnce) {
    // A new point theme under edit, digitised into.
    showTheme(1, 0, "pts", shapefile("pts", {"POINT (10 10)"}), 0).EditState = 1;
    chooseInput(1);
    const struct {
        const char* what;
        int button;
        const char* cursor;
        std::function<void()> step;
    } cases[] = {
        {"矩形で拡大 and a box", 4, "cur/ZOOMIN.cur", [&] { dragOnMap(*w, {40, 60}, {140, 150}); }},
        {"矩形で縮小 and a click", 5, "cur/ZOOMOUT.cur", [&] { clickOnMap(*w, {100, 80}); }},
        {"移動 and a drag", 6, "cur/HANDS.cur", [&] { dragOnMap(*w, {100, 100}, {160, 70}); }},
    };
    int steps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(&(*main->CMBTN2)(c.button), Qt::LeftButton);
        EXPECT_EQ(m1().MapEditMode(1), 1);  // the zoom tools leave the shape input
        EXPECT_EQ(looks()[c.button], u'v');
        EXPECT_EQ(w->MousePointer(), gis::PointerCustom);
        EXPECT_TRUE(map().MouseIcon().endsWith(c.cursor));
        const int32_t vertices = m1().VertexCount;
        c.step();
        EXPECT_EQ(m1().MapToolMode(1), 0);
        EXPECT_EQ(looks(), "-------");  // the tool has acted
        EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
        EXPECT_EQ(w->ZoomHist.count(), ++steps);
        EXPECT_EQ(m1().VertexCount, vertices);
        // The next press digitises again.
        clickOnMap(*w, {10, 10});
        EXPECT_GT(m1().VertexCount, vertices);
        EXPECT_EQ(w->ZoomHist.count(), steps);
    }
}

// With no shape input, a zoom or pan tool released leaves the arrow on the map: the next press
// takes no tool and drops the selection.
TEST_F(MapWindowTest, AReleasedToolLeavesTheArrowForThePressThatDropsTheSelection) {
    const auto click = [&](int b) { QTest::mouseClick(&(*main->CMBTN2)(b), Qt::LeftButton); };
    for (int b : {4, 5, 6}) {
        SCOPED_TRACE(b);
        click(0);  // select by rectangle: parcel 2
        dragOnMap(*w, pixelOf(*w, 350, 550), pixelOf(*w, 650, 250));
        click(0);
        ASSERT_EQ(m1().ThemeTable(0, 1).SelFlags, "010");
        click(b);
        EXPECT_EQ(w->MousePointer(), gis::PointerCustom);
        click(b);
        EXPECT_EQ(m1().MapToolMode(1), 0);
        EXPECT_EQ(looks(), "-------");
        EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
        clickOnMap(*w, pixelOf(*w, 800, 100));
        EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "");
    }
}

TEST_F(MapWindowTest, EscapeEndsAZoomWithNothingChanged) {
    main->MapTool_Click(4);
    const Rectangle e = map().Extent();
    pressOnMap(*w, {40, 40}, [this] {
        moveOnMap(*w, {90, 90}, Qt::LeftButton);
        QTest::keyClick(main.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(map().Extent(), e);
    EXPECT_EQ(w->ZoomHist.count(), 0);
}

// Each mouse move over the map, delivered as the window system delivers it and taken by a turn of
// the event loop, ends one procedure: the steps at a procedure's end run once per move, not again
// for the queued restart of Qt's animation timer that a move leaves.
TEST_F(MapWindowTest, AMouseMoveOverTheMapEndsOneProcedure) {
    int ends = 0;
    const ui::AtProcedureEnd counted([&ends] { ++ends; });
    QWidget* top = map().window();
    const auto moveTo = [&](QPointF p) {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            top->windowHandle(), map().mapTo(top, p), map().mapToGlobal(p), Qt::NoButton, Qt::NoButton,
            QEvent::MouseMove);
        ends = 0;
        QCoreApplication::processEvents();
    };
    moveTo({90, 90});  // the mouse enters, after what the window still had to do
    for (int i = 0; i < 20; ++i) {
        moveTo({100.0 + (i % 2) * 7, 100.0 + (i % 3) * 5});
        EXPECT_EQ(ends, 1) << "move " << i;
    }
}

TEST_F(MapWindowTest, ToolbarExtents) {
    const Rectangle full = fitted(*w, Rectangle(0, 0, 1000, 800));
    map().setExtent(Rectangle(400, 300, 600, 500));
    const Rectangle e = map().Extent();
    main->MapTool_Click(8);  // twice as close about the centre
    Rectangle half = e;
    half.ScaleRectangle(0.5);
    EXPECT_TRUE(SameRect(map().Extent(), half));
    main->MapTool_Click(9);
    Rectangle back = half;
    back.ScaleRectangle(1.5);
    EXPECT_TRUE(SameRect(map().Extent(), back));

    main->MapTool_Click(10);  // everything loaded
    EXPECT_TRUE(SameRect(map().Extent(), full));

    // The current theme's layer, found whatever the case of its name, widened by 5 %.
    map().setExtent(Rectangle(0, 0, 10, 10));
    m1().ThemeTable(0, 1).ThemeName = "PARCELS";
    main->MapTool_Click(11);
    Rectangle theme = full;
    theme.ScaleRectangle(1.05);
    EXPECT_TRUE(SameRect(map().Extent(), theme));
    // No layer of that name: only the widening.
    m1().ThemeTable(0, 1).ThemeName = "elsewhere";
    main->MapTool_Click(11);
    theme.ScaleRectangle(1.05);
    EXPECT_TRUE(SameRect(map().Extent(), theme));
    // No current theme: nothing.
    m1().CurTheme(1) = 0;
    main->MapTool_Click(11);
    EXPECT_TRUE(SameRect(map().Extent(), theme));
}

TEST_F(MapWindowTest, SelectionExtent) {
    ThemeRecord& t = m1().ThemeTable(0, 1);
    map().setExtent(Rectangle(0, 0, 50, 50));
    const Rectangle start = map().Extent();
    // Nothing selected: the map stays as it is.
    for (const char* flags : {"", "000"}) {
        setFlags(t, flags);
        main->MapTool_Click(12);
        EXPECT_EQ(map().Extent(), start) << flags;
    }
    setFlags(t, "011");  // parcels 2 and 3: (400, 300)-(1000, 800)
    main->MapTool_Click(12);
    Rectangle sel(400, 300, 1000, 800);
    sel.ScaleRectangle(1.1);
    EXPECT_TRUE(SameRect(map().Extent(), fitted(*w, sel)));
    // The keyword "DELT" is the same button.
    map().setExtent(Rectangle(0, 0, 50, 50));
    setFlags(t, "100");
    main->CMDTXT.setText("DELT");
    Rectangle first(0, 0, 200, 100);
    first.ScaleRectangle(1.1);
    EXPECT_TRUE(SameRect(map().Extent(), fitted(*w, first)));
}

// The tool buttons show the active view's tool, and a click decides by the view's tool: the button of
// the tool the view holds releases it, any other chooses its own tool.
TEST_F(MapWindowTest, ToolButtonsShowAndToggleTheActiveViewsTool) {
    const auto click = [&](int b) { QTest::mouseClick(&(*main->CMBTN2)(b), Qt::LeftButton); };
    click(1);  // select by line
    EXPECT_EQ(looks(), "-v-----");
    EXPECT_EQ(m1().MapToolMode(1), 141);
    EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
    chooseInput(3);
    click(1);  // released: the tool ends, the edit mode stays
    EXPECT_EQ(looks(), "-------");
    EXPECT_EQ(m1().MapToolMode(1), 0);
    EXPECT_EQ(m1().MapEditMode(1), 3);

    click(4);
    click(5);  // another tool: the view holds one tool, and its button alone shows pressed
    EXPECT_EQ(looks(), "-----v-");
    EXPECT_EQ(m1().MapToolMode(1), 2);
    EXPECT_EQ(m1().MapEditMode(1), 3);
    EXPECT_EQ(w->MousePointer(), gis::PointerCustom);
    EXPECT_TRUE(map().MouseIcon().endsWith("cur/ZOOMOUT.cur"));
    EXPECT_EQ(map().cursor().shape(), Qt::BitmapCursor);
    click(4);  // not the view's tool: chosen
    EXPECT_EQ(looks(), "----v--");
    EXPECT_EQ(m1().MapToolMode(1), 1);
    EXPECT_TRUE(map().MouseIcon().endsWith("cur/ZOOMIN.cur"));
    click(4);  // released: the pointer of the input again
    EXPECT_EQ(looks(), "-------");
    EXPECT_EQ(m1().MapToolMode(1), 0);
    EXPECT_EQ(w->MousePointer(), gis::PointerArrow);

    // "SELX" is a click on button 4.
    main->CMDTXT.setText("SELX");
    vtest::procedureOver();
    EXPECT_EQ(looks(), "----v--");
    EXPECT_EQ(m1().MapToolMode(1), 1);
    main->CMDTXT.setText("SELX");
    vtest::procedureOver();
    EXPECT_EQ(looks(), "-------");
    EXPECT_EQ(m1().MapToolMode(1), 0);

    // A missing cursor: the view's tool stays as it was, and so does the look.
    QFile::remove(tc.file("cur/HANDS.cur"));
    click(6);
    EXPECT_EQ(looks(), "-------");
    EXPECT_EQ(m1().MapToolMode(1), 0);

    // Each view keeps its own tool, and the toolbar shows the active view's.
    click(0);
    EXPECT_EQ(m1().MapToolMode(1), 140);
    addView();
    vtest::procedureOver();
    EXPECT_EQ(looks(), "-------");
    click(2);
    EXPECT_EQ(looks(), "--v----");
    EXPECT_EQ(m1().MapToolMode(2), 142);
    EXPECT_EQ(m1().MapToolMode(1), 140);
    const auto showTab = [&](int v) { QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(v - 1).center()); };
    showTab(1);
    EXPECT_EQ(looks(), "v------");
    click(0);  // the tool of view 1 released, view 2's kept
    EXPECT_EQ(looks(), "-------");
    EXPECT_EQ(m1().MapToolMode(1), 0);
    showTab(2);
    EXPECT_EQ(looks(), "--v----");
    EXPECT_EQ(m1().MapToolMode(2), 142);
    for (int16_t i : std::initializer_list<int16_t>{14, -1}) main->MapTool_Click(i);
    vtest::procedureOver();
    EXPECT_EQ(looks(), "--v----");
    // The view closed, the one left active shows its own tool.
    showTab(1);
    click(3);
    showTab(2);
    click(5);
    EXPECT_EQ(looks(), "-----v-");
    closeView(2);
    vtest::procedureOver();
    ASSERT_EQ(main->ActiveView(), 1);
    EXPECT_EQ(looks(), "---v---");
}

TEST_F(MapWindowTest, ClearSelectionButton) {
    ThemeRecord& t = m1().ThemeTable(0, 1);
    t.SelFlags = "010";
    // A selection layer named in another case: the main window compares without regard to case.
    auto sel = std::make_shared<gis::MapLayer>();
    sel->setFile(shp);
    sel->setName(t.SelLayer.toLower());
    map().Layers().Add(sel);
    copySelectionLayer(t.SelLayer);
    m1().SelList(0) = 2;
    m1().SelCount = 1;
    w->SelRecs = sel->Records();
    main->MapTool_Click(7);
    EXPECT_EQ(t.SelFlags, "");
    EXPECT_EQ(layerNames(1), QStringList{"parcels"});
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_EQ(m1().SelList(0), 0);
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(w->SelRecs, nullptr);
    EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
    for (const QString& ext : QStringList{".shp", ".shx", ".dbf"}) EXPECT_FALSE(QFile::exists(tc.file(t.SelLayer + ext)));
    EXPECT_TRUE(QFile::exists(tc.file(t.SelLayer + ".gen")));
    // Without a view the pointer still comes back.
    closeView(1);
    main->MapTool_Click(7);
    EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MapWindowTest, SelectAllGoesToTheWindow) {
    const Rectangle e = map().Extent();
    main->MapTool_Click(13);
    EXPECT_EQ(m1().SelCount, 3);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "111");
    EXPECT_EQ(w->Text1.Text(), "ALLSEL");
    EXPECT_EQ(map().Extent(), e);
    m1().SelCount = 0;
    main->MapTool_Click(13);  // the empty text first: it runs again
    EXPECT_EQ(m1().SelCount, 3);
    m1().SelCount = 0;
    m1().CurTheme(1) = 0;
    main->MapTool_Click(13);
    EXPECT_EQ(m1().SelCount, 0);
}

// The position of the current theme's layer among the map's layers, by its exact name.
TEST_F(MapWindowTest, ZokuseiIndexFindsTheThemesLayerPosition) {
    const QString other = shapefile("other", {square(0, 0, 10, 10)});
    showTheme(1, 1, "other", other);  // below the theme of slot 0
    ASSERT_EQ(layerNames(1), (QStringList{"parcels", "other"}));
    struct Case {
        int16_t current;
        QString name;
        int16_t position;
    } cases[] = {{2, "other", 1}, {1, "parcels", 0}, {2, "OTHER", 0}, {2, "gone", 0}, {0, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        m1().ThemeLayerNo = 7;
        m1().CurTheme(1) = c.current;
        if (c.current > 0) m1().ThemeTable(c.current - 1, 1).ThemeName = c.name;
        w->Zokusei_Index();
        EXPECT_EQ(m1().ThemeLayerNo, c.position);
    }
}

// One shape drawn on top of the map until the next redraw: filled in the colour, or with style 1
// only its outline; an empty shape draws nothing.
TEST_F(MapWindowTest, ShapeDrawSymDrawsOneShapeUntilTheNextRedraw) {
    map().setExtent(Rectangle(0, 0, 1000, 800));
    map().Refresh();
    QApplication::processEvents();
    const QImage clean = map().image();
    const QPoint inside = pixelOf(*w, 750, 150), edge = pixelOf(*w, 700, 150);
    ASSERT_EQ(clean.pixelColor(inside), QColor(255, 255, 255));  // between the parcels

    gis::Polygon box;
    gis::Points ring;
    for (const auto& [x, y] : {std::pair{700.0, 100.0}, {800.0, 100.0}, {800.0, 200.0}, {700.0, 200.0}, {700.0, 100.0}})
        ring.Add(gis::Point(x, y));
    box.Parts().Add(ring);
    w->Shape_DrawSym(gis::Shape(box), 0x0000FF, 0);
    EXPECT_EQ(map().image().pixelColor(inside), QColor(255, 0, 0));

    map().Refresh();
    QApplication::processEvents();
    EXPECT_EQ(map().image(), clean);
    w->Shape_DrawSym(gis::Shape(box), 0xFF0000, 1);
    EXPECT_EQ(map().image().pixelColor(inside), QColor(255, 255, 255));
    bool outlined = false;  // the outline's pixels lie on the box's left edge, give or take one
    for (int dx = -1; dx <= 1; ++dx) outlined |= map().image().pixelColor(edge + QPoint(dx, 0)) == QColor(0, 0, 255);
    EXPECT_TRUE(outlined);

    map().Refresh();
    QApplication::processEvents();
    w->Shape_DrawSym(gis::Shape(), 0x0000FF, 0);
    EXPECT_EQ(map().image(), clean);
}

TEST_F(MapWindowTest, APressWithNoToolDropsTheSelection) {
    ThemeRecord& t = m1().ThemeTable(0, 1);
    t.SelFlags = "100";
    auto sel = std::make_shared<gis::MapLayer>();
    sel->setFile(shp);
    sel->setName(t.SelLayer);
    map().Layers().Add(sel);
    copySelectionLayer(t.SelLayer);
    const Rectangle e = map().Extent();
    QTest::mouseClick(w->Map1, Qt::RightButton, {}, QPoint(30, 30));
    EXPECT_EQ(t.SelFlags, "");
    EXPECT_EQ(layerNames(1), QStringList{"parcels"});
    for (const QString& ext : QStringList{".shp", ".shx", ".dbf"}) EXPECT_FALSE(QFile::exists(tc.file(t.SelLayer + ext)));
    EXPECT_TRUE(QFile::exists(tc.file(t.SelLayer + ".gen")));
    EXPECT_EQ(map().Extent(), e);
}

TEST_F(MapWindowTest, PressesReachTheArmsOfTheirModes) {
    struct Case {
        int16_t tool, edit;
        const char* text1;
        Qt::MouseButton button;
        bool dropsSelection;
    } cases[] = {
        {19, 0, "", Qt::LeftButton, true},  // labels nothing here: no parcel under the press
        {55, 0, "", Qt::LeftButton, false},  // a height sample (below)
        {0, 15, "", Qt::LeftButton, false},  // no segment under the mouse: nothing changes
        // The cut arm with no shape to draw keeps the shape left from before, starts the edit and
        // stops where the operation refuses a polygon theme, before the selection is dropped.
        {0, 40, "", Qt::LeftButton, false},
        {0, 6, "", Qt::LeftButton, true},
    };
    m1().CutShape = 3;
    for (const Case& c : cases) {
        m1().ThemeTable(0, 1).SelFlags = "1";
        main->Selection_Follow();  // highlighted and listed, as a selection leaves it
        m1().MapToolMode(1) = c.tool;
        m1().MapEditMode(1) = c.edit;
        w->Text1.setText(QString::fromLatin1(c.text1));
        QTest::mouseClick(w->Map1, c.button, {}, QPoint(20, 20));
        EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags.isEmpty(), c.dropsSelection) << c.tool << " " << c.edit;
    }
}

// Tool 55 takes a height sample at each press: the point always, the height only where the top
// layer's feature under the press has a numeric fourth item (the parcels have none).
TEST_F(MapWindowTest, HeightSamplesCountEveryPressAndStopAtTheirEnd) {
    m1().MapToolMode(1) = 55;
    QTest::mouseClick(w->Map1, Qt::LeftButton, {}, QPoint(20, 20));
    const gis::Point p = at(*w, {20, 20});
    EXPECT_EQ(m1().HeightSampleCount, 1);
    EXPECT_EQ(m1().HeightSampleX(0), p.X());
    EXPECT_EQ(m1().HeightSampleY(0), p.Y());
    EXPECT_EQ(m1().HeightSampleZ(0), 0);
    m1().HeightSampleCount = 1001;  // the arrays are full
    QTest::mouseClick(w->Map1, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(m1().HeightSampleCount, 1001);
}

TEST_F(MapWindowTest, VertexDragStartsOnlyOnAVertexUnderTheMouse) {
    const double xy[][2] = {{10, 20}, {30, 40}, {50, 60}};
    for (int i = 0; i < 3; ++i) {
        m1().VertexX(i) = xy[i][0];
        m1().VertexY(i) = xy[i][1];
    }
    m1().VertexCount = 3;
    m1().SegX(1) = 777;  // left from earlier work
    w->Text1.setText("POMOV");
    m1().HoverNo = 2;
    QTest::mousePress(w->Map1, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(w->DragFlag, 1);
    EXPECT_EQ(w->DragIndex, 2);
    EXPECT_EQ(m1().ClickX, 30);
    EXPECT_EQ(m1().ClickY, 40);
    EXPECT_EQ(m1().SegX(1), 30);  // a release without a move keeps the vertex in place
    // Each move draws the band from the previous to the next vertex through the mouse.
    moveOnMap(*w, {40, 30}, Qt::LeftButton);
    const gis::Point p = at(*w, {40, 30});
    EXPECT_EQ(m1().SegX(0), 10);
    EXPECT_EQ(m1().SegX(1), p.X());
    EXPECT_EQ(m1().SegY(2), 60);
    EXPECT_TRUE(main->statusPanel(1).startsWith("Angle:"));
    EXPECT_TRUE(main->statusPanel(1).endsWith("km"));
    EXPECT_EQ(layerNames(1).count("DRAWLIN"), 1);
    QTest::mouseRelease(w->Map1, Qt::LeftButton, {}, QPoint(40, 30));
    // The release ends the drag: the mode word is gone, the view is out of every edit mode.
    EXPECT_EQ(w->DragFlag, 0);
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(w->Tag, "View01");
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_FALSE(layerNames(1).contains("DRAWLIN"));
    // Without a feature under the mouse the press drops the selection instead.
    w->DragFlag = 0;
    m1().HoverNo = 0;
    m1().ThemeTable(0, 1).SelFlags = "1";
    QTest::mouseClick(w->Map1, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(w->DragFlag, 0);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "");
}

TEST_F(MapWindowTest, MouseMoveReadoutAndABandThatFailsFreesTheBusyFlag) {
    moveOnMap(*w, {60, 70});
    const gis::Point p = at(*w, {60, 70});
    EXPECT_EQ(main->statusPanel(2), "X : " + vb::Format(p.X(), "#####,##0.0000"));
    EXPECT_EQ(main->statusPanel(3), "Y : " + vb::Format(p.Y(), "#####,##0.0000"));
    EXPECT_EQ(main->statusPanel(1), "");

    // A drag whose vertex lies outside the buffer fails; the next band is drawn all the same.
    w->DragFlag = 1;
    w->DragIndex = m1().VertexCapacity + 5;
    moveOnMap(*w, {61, 70});
    EXPECT_EQ(m1().MoveBusy, 0);
    m1().VertexX(1) = 100;
    m1().VertexY(1) = 0;
    w->DragIndex = 2;
    const gis::Point q = at(*w, {62, 70});
    moveOnMap(*w, {62, 70});
    EXPECT_EQ(layerNames(1).count("DRAWLIN"), 1);
    // From the dragged vertex's place (100, 0) to the mouse, map units read as metres.
    const QString angle = vb::Format(core::Azimuth(100, 0, q.X(), q.Y()), "##0.00");
    EXPECT_TRUE(main->statusPanel(1).startsWith("Angle:" + angle + "°Distance:")) << main->statusPanel(1).toStdString();
    w->DragFlag = 0;

    // The vertex-move mode word in the command box: hover on the top layer.
    w->Text1.setText("POMOV");
    EXPECT_EQ(w->Tag, "View01");
    m1().HoverNo = 9;
    moveOnMap(*w, {63, 70});
    EXPECT_NE(m1().HoverNo, 9);
    EXPECT_EQ(m1().HoverKind, 0);
}

// With the identify readout switched on, a move over a feature of the named layer shows the chosen
// item of that feature in panel 1 and clears the map's tip; a move over nothing, an item position
// beyond the feature's items and a readout switched off leave panel 1 empty.
TEST_F(MapWindowTest, IdentifyReadoutShowsAnItemOfTheFeatureUnderTheMouse) {
    // A second layer on top, so that the named one is found below it.
    auto others = std::make_shared<gis::MapLayer>();
    others->setFile(shapefile("others", {square(450, 350, 550, 450)}));
    others->setName("others");
    map().Layers().Add(others);
    ASSERT_EQ(layerNames(1), (QStringList{"others", "parcels"}));
    map().setExtent(Rectangle(0, 0, 1000, 800));
    m1().IdentifyOn = 1;
    m1().IdentifyLayer = "parcels";
    m1().IdentifyField = 2;  // FeatureId, Shape, then NAME
    struct Case {
        double x, y;
        int16_t field;
        const char* panel;
    } cases[] = {{500, 400, 2, "N2"}, {100, 50, 2, "N1"}, {500, 400, 0, "2"}, {800, 150, 2, ""}, {500, 400, 9, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        m1().IdentifyField = c.field;
        map().setToolTipText("tip");
        main->setStatusPanel(1, "before");
        moveOnMap(*w, pixelOf(*w, c.x, c.y));
        EXPECT_EQ(main->statusPanel(1), c.panel);
        EXPECT_EQ(map().ToolTipText(), "");
        EXPECT_EQ(m1().IdentifyLayerNo, 1);
        EXPECT_FALSE(main->statusPanel(2).isEmpty());  // the coordinates as ever
    }
    // A name no layer carries keeps the position found before.
    m1().IdentifyField = 2;
    m1().IdentifyLayer = "nowhere";
    moveOnMap(*w, pixelOf(*w, 500, 400));
    EXPECT_EQ(m1().IdentifyLayerNo, 1);
    EXPECT_EQ(main->statusPanel(1), "N2");
    // Switched off, the readout stays empty and the tip is left alone.
    m1().IdentifyOn = 0;
    map().setToolTipText("tip");
    moveOnMap(*w, pixelOf(*w, 500, 400));
    EXPECT_EQ(main->statusPanel(1), "");
    EXPECT_EQ(map().ToolTipText(), "tip");
}

// The file menu's print puts the active view's map where the printer dialog chose, here a PDF file;
// Cancel prints nothing; a file that cannot be written is named in a message.
TEST_F(MapWindowTest, PrintGoesWhereThePrinterDialogChose) {
    const QString pdf = data_.filePath("map.pdf");
    dialogs().cancelCommon();
    main->Mnu_File(6);
    ui::ScriptedDialogs::CommonAnswer printer;
    printer.FileName = pdf;
    dialogs().answerCommon(printer);
    main->Mnu_File(6);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_TRUE(dialogs().messages().isEmpty());
    f.close();
    ASSERT_TRUE(QFile::remove(pdf));
    dialogs().cancelCommon();
    main->Mnu_File(6);
    EXPECT_FALSE(QFile::exists(pdf));
    printer.FileName = "/nonexistent-folder/x/map.pdf";
    dialogs().answerCommon(printer);
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_File(6);
    EXPECT_EQ(dialogs().messages(), QStringList{"PDFファイル /nonexistent-folder/x/map.pdf に書き込めません：処理中止"});
}

// The map is printed on the page the printer dialog set up, one page of its paper in its orientation,
// and in its colour mode: a grey-scale print holds no colour (the colour print of the same map does).
TEST_F(MapWindowTest, PrintTakesThePaperAndColourModeTheDialogChose) {
    if (!vtest::havePdfTools()) GTEST_SKIP() << "poppler-utils not installed";
    const struct {
        QPageSize::PageSizeId paper;
        int orientation, colorMode;
        QSizeF points;  // the page as it stands
    } cases[] = {
        {QPageSize::A3, 2, 1, {1190.55, 841.89}},
        {QPageSize::A3, 2, 2, {1190.55, 841.89}},
        {QPageSize::A5, 1, 1, {419.53, 595.28}},
        {QPageSize::Letter, 2, 2, {792, 612}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QPageSize::name(c.paper)).arg(c.orientation).arg(c.colorMode).toStdString());
        const QString pdf = data_.filePath(QStringLiteral("map-%1-%2-%3.pdf").arg(c.paper).arg(c.orientation).arg(c.colorMode));
        ui::ScriptedDialogs::CommonAnswer printer;
        printer.FileName = pdf;
        printer.PaperSize = QPageSize(c.paper);
        printer.Orientation = c.orientation;
        printer.ColorMode = c.colorMode;
        dialogs().answerCommon(printer);
        main->Mnu_File(6);
        EXPECT_TRUE(dialogs().messages().isEmpty());
        const QList<QSizeF> pages = vtest::pdfPageSizes(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_NEAR(pages[0].width(), c.points.width(), 0.5);
        EXPECT_NEAR(pages[0].height(), c.points.height(), 0.5);
        const QImage page = vtest::pdfPageImage(pdf, 1, 20);
        ASSERT_FALSE(page.isNull());
        if (c.colorMode == 1) EXPECT_EQ(vtest::colouredPixels(page), 0);
        else EXPECT_GT(vtest::colouredPixels(page), 0);
    }
}

}  // namespace
