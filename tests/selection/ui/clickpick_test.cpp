// The point tool picks what the map shows under the mouse: a click on any pixel that a polygon's
// fill covers selects that polygon and a click beside it selects nothing, wherever its edges fall
// between pixels; a click on any pixel of a point's marker selects that point.
#include <set>

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/symbol.h"

using namespace mapviewtest;

inline void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

namespace {

class ClickPickTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    }

    // The point tool of the active view, chosen once.
    void choosePointTool() {
        if (m1().MapToolMode(main->ActiveView()) != 143) main->MapTool_Click(3);
        ASSERT_EQ(m1().MapToolMode(main->ActiveView()), 143);
    }
    // The records that a click at the pixel selects, with nothing selected before it (a click that
    // finds nothing leaves the selection as it was).
    std::set<int> selectedByClick(MAPF& w, QPoint p) {
        w.LayReDraw2();
        main->Selection_Follow();
        clickOnMap(w, p);
        std::set<int> s;
        for (int32_t k = 0; k < m1().SelCount; ++k) s.insert(m1().SelList(k));
        return s;
    }
    // The map point at a position on the map's surface, in pixels (fractions allowed).
    static gis::Point mapAt(MAPF& w, double x, double y) {
        return w.Map1->ToMapPoint(vb::pixelsToTwipsX(x), vb::pixelsToTwipsY(y));
    }
    static QString wktPoint(const gis::Point& p) {
        return QStringLiteral("%1 %2").arg(p.X(), 0, 'g', 17).arg(p.Y(), 0, 'g', 17);
    }
};

// A polygon whose left edge lies at pixel 74.44 and whose top edge slants across rows: each pixel of
// its fill along its outline selects it; each pixel beside the fill selects nothing.
TEST_F(ClickPickTest, EveryFilledPixelAlongAPolygonsEdgeSelectsIt) {
    MAPF& w = addView();
    const gis::Rectangle extent(0, 0, 100, 100);
    w.Map1->setExtent(extent);
    const std::vector<QPointF> corners = {{74.44, 30.3}, {120.7, 22.6}, {131.2, 85.55}, {74.44, 90.81}};
    QStringList ring;
    for (const QPointF& c : corners) ring << wktPoint(mapAt(w, c.x(), c.y()));
    ring << ring.front();
    const QString shp = shapefile("区画", {"POLYGON ((" + ring.join(',') + "))"});
    const ThemeRecord& theme = showTheme(w.ViewNo, 0, "区画", shp, 2);
    ASSERT_EQ(theme.SymSize, 0);  // the fill alone, without an outline
    w.Map1->setExtent(extent);
    w.Map1->Refresh();
    QApplication::processEvents();

    const QImage img = w.Map1->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.devicePixelRatio(), 1.0);
    const QRgb fill = gis::toQColor(static_cast<gis::ColorRef>(theme.SymColor)).rgb();
    auto filled = [&](QPoint p) { return img.rect().contains(p) && img.pixel(p) == fill; };
    std::vector<QPoint> edge, beside;
    std::set<std::pair<int, int>> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!filled({x, y})) continue;
            bool onEdge = false;
            for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint n = QPoint(x, y) + d;
                if (filled(n)) continue;
                onEdge = true;
                if (seen.insert({n.x(), n.y()}).second) beside.push_back(n);
            }
            if (onEdge) edge.push_back({x, y});
        }
    // The fill starts in column 74, whose middle lies right of the edge.
    ASSERT_TRUE(filled({74, 60}));
    ASSERT_FALSE(filled({73, 60}));
    ASSERT_GT(edge.size(), 150u);

    choosePointTool();
    std::vector<QPoint> missed, wrong;
    for (QPoint p : edge)
        if (selectedByClick(w, p) != std::set<int>{1}) missed.push_back(p);
    for (QPoint p : beside)
        if (!selectedByClick(w, p).empty()) wrong.push_back(p);
    EXPECT_EQ(missed, std::vector<QPoint>{}) << missed.size() << " of " << edge.size() << " filled pixels missed";
    EXPECT_EQ(wrong, std::vector<QPoint>{})
        << wrong.size() << " of " << beside.size() << " pixels beside the fill selected it";
}

// A point theme's marker: every pixel that the marker covers (its fill, its outline, its smoothed
// rim) selects the point drawn there, not only the one under its centre; a click a little way beyond
// the marker selects nothing.
TEST_F(ClickPickTest, EveryPixelOfAPointsMarkerSelectsThePoint) {
    viewOfFiveStations();
    MAPF& w = window(1);
    ThemeRecord& theme = m1().ThemeTable(0, 1);
    choosePointTool();
    for (const int style : {gis::MarkerCircle, gis::MarkerSquare}) {
        SCOPED_TRACE(style);
        theme.SymStyle = static_cast<int16_t>(style);
        theme.SymSize = 8;
        w.LayReDraw(0);
        w.LayDraw(0);
        QApplication::processEvents();
        const QImage img = w.Map1->image().convertToFormat(QImage::Format_RGB32);
        const QRgb back = gis::toQColor(w.Map1->BackColor()).rgb();
        const QPoint n3 = pixelOf(w, 30, 30);
        std::vector<QPoint> marker;
        for (int y = n3.y() - 20; y <= n3.y() + 20; ++y)
            for (int x = n3.x() - 20; x <= n3.x() + 20; ++x)
                if (img.rect().contains(x, y) && img.pixel(x, y) != back) marker.push_back({x, y});
        // A marker of 8 points is about 11 pixels across.
        ASSERT_GT(marker.size(), 80u);
        std::vector<QPoint> missed;
        for (QPoint p : marker)
            if (selectedByClick(w, p) != std::set<int>{3}) missed.push_back(p);
        EXPECT_EQ(missed, std::vector<QPoint>{}) << missed.size() << " of " << marker.size() << " marker pixels missed";
        // Beyond the marker, on each side and at a corner, and halfway to the next point.
        const int off = 14;
        for (QPoint d : {QPoint(off, 0), QPoint(-off, 0), QPoint(0, off), QPoint(0, -off), QPoint(off, off)})
            EXPECT_TRUE(selectedByClick(w, n3 + d).empty()) << d.x() << ", " << d.y();
        EXPECT_TRUE(selectedByClick(w, (n3 + pixelOf(w, 40, 40)) / 2).empty());
    }
}

}  // namespace
