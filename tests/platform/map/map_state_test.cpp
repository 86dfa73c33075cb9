// The map's state without a widget: the layer list, the extent with its aspect, the full extent.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/map/map.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"
#include "support/errors.h"

using namespace gis;

namespace {

using testsupport::errorOf;

// A layer with a fixed extent and no file.
class BoxLayer : public gis::Layer {
public:
    BoxLayer(QString name, Rectangle box) : box_(box) { setName(std::move(name)); }
    int LayerType() const override { return MapLayerType; }
    Rectangle Extent() const override { return box_; }
    QString File() const override { return {}; }

private:
    Rectangle box_;
};

std::shared_ptr<BoxLayer> box(const QString& name, Rectangle r = Rectangle(0, 0, -1, -1)) {
    return std::make_shared<BoxLayer>(name, r);
}

QStringList names(const Layers& ls) {
    QStringList out;
    for (const LayerPtr& l : ls) out << l->Name();
    return out;
}

}  // namespace

TEST(MapLayers, AddPutsOnTopAndMoveToClampsToTheBottom) {
    Layers ls;
    ls.Add(box("A"));
    ls.Add(box("B"));
    ls.Add(box("C"));
    EXPECT_EQ(names(ls), (QStringList{"C", "B", "A"}));
    ls.MoveTo(0, 1);
    EXPECT_EQ(names(ls), (QStringList{"B", "C", "A"}));
    ls.MoveTo(0, 7);  // past the end: the bottom
    EXPECT_EQ(names(ls), (QStringList{"C", "A", "B"}));
    ls.MoveTo(2, 0);
    EXPECT_EQ(names(ls), (QStringList{"B", "C", "A"}));
    ls.Remove(1);
    EXPECT_EQ(names(ls), (QStringList{"B", "A"}));
    EXPECT_EQ(errorOf([&] { ls.Remove(2); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { ls.MoveTo(-1, 0); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { ls.Item(5); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { ls.Add(nullptr); }), vb::err::ObjectRequired);
    ls.Clear();
    EXPECT_EQ(ls.Count(), 0);
}

// A theme's highlight rides on the theme's layer itself: whatever adds or moves layers, it is never
// left below it, and a rename of the layer keeps the tie.
TEST(MapLayers, ARiderIsKeptAboveItsBase) {
    auto rider = [](const LayerPtr& base) {
        auto l = box("sel-" + base->Name());
        l->setRidesOn(*base);
        return l;
    };
    Layers ls;
    for (const char* n : {"c", "b", "a"}) ls.Add(box(n));
    const LayerPtr b = ls.Item("b");
    // Added while its base is on the map: directly above it, wherever that lies.
    ls.Add(rider(b));
    EXPECT_EQ(names(ls), (QStringList{"a", "sel-b", "b", "c"}));
    // Its base moved above it, or up to the top: the rider goes along, directly above.
    ls.MoveTo(ls.indexOf("b"), 0);
    EXPECT_EQ(names(ls), (QStringList{"sel-b", "b", "a", "c"}));
    // Moved down, the base leaves its rider above it (still above, not taken along).
    ls.MoveTo(ls.indexOf("b"), 3);
    EXPECT_EQ(names(ls), (QStringList{"sel-b", "a", "c", "b"}));
    // Renamed, the base is still the one it rides on: moved above it, it takes it along.
    b->setName("b2");
    ls.MoveTo(ls.indexOf("a"), 0);
    ls.MoveTo(ls.indexOf("b2"), 1);
    EXPECT_EQ(names(ls), (QStringList{"a", "sel-b", "b2", "c"}));
    // The base removed and added again (a theme hidden and shown) comes back under its rider.
    ls.Remove(ls.indexOf(b.get()));
    ls.Add(b);
    EXPECT_EQ(names(ls), (QStringList{"sel-b", "b2", "a", "c"}));
    EXPECT_EQ(ls.indexOf(b.get()), 1);
    // A layer made anew with the name the base had is another layer: it leaves the rider where it is.
    ls.Remove(ls.indexOf(b.get()));
    ls.Add(box("b"));
    EXPECT_EQ(names(ls), (QStringList{"b", "sel-b", "a", "c"}));
    // A rider whose base is not on the map stays at the top; one added before its base too.
    ls.Add(rider(box("z")));
    EXPECT_EQ(ls.indexOf("sel-z"), 0);
}

TEST(MapLayers, ItemByNameIsTheFirstFromTheTopWithExactCase) {
    Layers ls;
    auto lower = box("road");
    auto upper1 = box("ROAD");
    auto upper2 = box("ROAD");
    ls.Add(lower);
    ls.Add(upper2);
    ls.Add(upper1);
    EXPECT_EQ(ls.Item("ROAD"), upper1);
    EXPECT_EQ(ls.Item("road"), lower);
    EXPECT_EQ(ls.indexOf("Road"), -1);
    EXPECT_EQ(ls.indexOf("Road", Qt::CaseInsensitive), 0);
    EXPECT_EQ(errorOf([&] { ls.Item("Road"); }), vb::err::SubscriptOutOfRange);
    // Renaming a layer through the list renames the caller's layer.
    ls.Item(0)->setName("X");
    EXPECT_EQ(upper1->Name(), "X");
}

TEST(MapState, OnlyALayerThatBringsItsExtentChangesTheExtent) {
    Map m;
    m.setSize(QSize(100, 100));
    m.Layers().Add(box("empty shapefile"), Layers::BringsExtent);  // invalid box: nothing changes
    EXPECT_EQ(m.Extent(), Rectangle(0, 0, 100, 100));
    m.Layers().Clear();
    m.Layers().Add(box("A", Rectangle(1000, 2000, 1010, 2010)), Layers::BringsExtent);
    EXPECT_EQ(m.Extent(), Rectangle(1000, 2000, 1010, 2010));
    // Not the first: the extent stays.
    m.Layers().Add(box("B", Rectangle(0, 0, 1, 1)), Layers::BringsExtent);
    EXPECT_EQ(m.Extent(), Rectangle(1000, 2000, 1010, 2010));
    // The first one, added as layers are unless they bring their extent: the map shows what it showed.
    m.Layers().Clear();
    m.Layers().Add(box("C", Rectangle(0, 0, 1, 1)));
    EXPECT_EQ(m.Extent(), Rectangle(1000, 2000, 1010, 2010));

    // An extent whose width or aspect fitting overflows would show nothing: the map keeps its own.
    for (const Rectangle& huge : {Rectangle(-1e308, 0, 1e308, 1), Rectangle(0, 0, 1e308, 1), Rectangle(0, 0, 1, 1e308)}) {
        Map h;
        h.setSize(QSize(300, 100));
        h.setExtent(Rectangle(0, 0, 30, 10));
        h.Layers().Add(box("huge", huge), Layers::BringsExtent);
        EXPECT_EQ(h.Extent(), Rectangle(0, 0, 30, 10));
        EXPECT_FALSE(h.setExtent(h.FullExtent()));
    }
}

// The extent shown, read back and assigned again (as a saved project opened does) is the very same
// rectangle, whichever side was widened to the map's shape.
TEST(MapState, ExtentReadBackAndAssignedAgainStays) {
    for (const Rectangle& r : {Rectangle(383900, 3948900, 386600, 3950100), Rectangle(-12000, -36000, -10500, -35000),
                               Rectangle(139.7645, 35.6788, 139.7715, 35.6815)}) {
        for (const QSize size : {QSize(300, 100), QSize(271, 389), QSize(640, 481)}) {
            Map m;
            m.setSize(size);
            m.setExtent(r);
            const Rectangle shown = m.Extent();
            for (int i = 0; i < 3; ++i) {
                m.setExtent(m.Extent());
                EXPECT_EQ(m.Extent(), shown);
            }
        }
    }
}

TEST(MapState, FullExtentIsTheUnionOfValidLayerExtents) {
    Map m;
    m.setSize(QSize(100, 100));
    EXPECT_EQ(m.FullExtent(), m.Extent());  // empty map: what it shows
    m.Layers().Add(box("A", Rectangle(0, 0, 10, 10)));
    m.Layers().Add(box("empty"));
    m.Layers().Add(box("B", Rectangle(-5, 3, 2, 20)));
    EXPECT_EQ(m.FullExtent(), Rectangle(-5, 0, 10, 20));

    // One point: the present size about it, so that it can be shown.
    Map p;
    p.setSize(QSize(100, 100));
    p.setExtent(Rectangle(0, 0, 10, 10));
    p.Layers().Add(box("P", Rectangle(500, 500, 500, 500)));
    const Rectangle f = p.FullExtent();
    EXPECT_DOUBLE_EQ(f.Width(), 10);
    EXPECT_DOUBLE_EQ(f.Center().X(), 500);
    EXPECT_TRUE(p.setExtent(f));
}

TEST(MapState, ExtentKeepsTheAssignedAreaWhenTheSizeChanges) {
    Map m;
    m.setSize(QSize(200, 100));
    m.setExtent(Rectangle(0, 0, 100, 100));
    EXPECT_EQ(m.Extent(), Rectangle(-50, 0, 150, 100));
    m.setSize(QSize(100, 200));
    EXPECT_EQ(m.Extent(), Rectangle(0, -50, 100, 150));
    // The 200 units of the longer side lie across its first 199 pixels.
    const MapTransform t = m.transform();
    EXPECT_DOUBLE_EQ(t.unitsPerPixel(), 200.0 / 199);
    const QPointF px = t.toPixel(0, 150);
    EXPECT_DOUBLE_EQ(px.x(), 0);
    EXPECT_DOUBLE_EQ(px.y(), 0);
    const Point corner = t.toMap(QPointF(99.5, 199));
    EXPECT_DOUBLE_EQ(corner.X(), 100);
    EXPECT_DOUBLE_EQ(corner.Y(), -50);
}

// The area shown lies on the pixels of the surface, its right and bottom edges in the last column
// and row of the longer side and within the surface on the other, whatever the surface's size.
TEST(MapState, TheAreaShownLiesOnThePixelsOfTheSurface) {
    const QSize sizes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 700}, {640, 481}, {481, 640}, {4000, 3}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        Map m;
        m.setSize(size);
        ASSERT_TRUE(m.setExtent(Rectangle(-3.5, 1e6, 7.25, 1e6 + 20)));
        const Rectangle e = m.Extent();
        const MapTransform t = m.transform();
        const QPointF first = t.toPixel(e.Left(), e.Top()), last = t.toPixel(e.Right(), e.Bottom());
        EXPECT_EQ(first, QPointF(0, 0));
        EXPECT_LT(last.x(), size.width());
        EXPECT_LT(last.y(), size.height());
        // The longer side reaches its last pixel.
        const bool wide = size.width() >= size.height();
        const double reach = wide ? last.x() : last.y(), lastPixel = (wide ? size.width() : size.height()) - 1;
        EXPECT_GE(reach, std::max(lastPixel, 0.5) - 1e-6);
        // And back.
        const Point corner = t.toMap(last);
        EXPECT_NEAR(corner.X(), e.Right(), 1e-9 * e.Width());
        EXPECT_NEAR(corner.Y(), e.Bottom(), 1e-9 * e.Height());
    }
}

TEST(MapState, SceneTellsWhetherADrawingWouldDiffer) {
    Map m;
    m.setSize(QSize(10, 10));
    auto a = std::make_shared<MapLayer>();
    m.Layers().Add(a);
    const Map::Scene before = m.scene();
    m.Layers().Remove(0);
    m.Layers().Add(a);
    m.setExtent(m.Extent());
    EXPECT_TRUE(m.scene() == before);
    a->Symbol().setColor(color::Red);
    EXPECT_FALSE(m.scene() == before);
}
