// Labels placed with the label tool on a real map window: the feature under the click, the field
// labelled, the labels drawn after each draw only while the tool is on, and the labels stored in a
// label file, taken off the map and read back onto it.
#include <QImage>

#include "mapview/ui/labellayer.h"
#include "mapview_fixture.h"
#include "platform/map/maplayer.h"

using gis::Point;
using mapviewtest::MapViewTest;

namespace {

QString square(double x0, double y0, double x1, double y1) {
    return QStringLiteral("POLYGON((%1 %2,%1 %4,%3 %4,%3 %2,%1 %2))").arg(x0).arg(y0).arg(x1).arg(y1);
}

class PlacedLabelsTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
        w = &addView();
    }
    // A shapefile from CSV rows "WKT,fields..." through ogr2ogr, field types detected, text in CP932.
    QString table(const QString& base, const QString& header, const QStringList& rows) {
        QByteArray csv = ("WKT," + header + "\n").toUtf8();
        for (const QString& r : rows) csv += (r + "\n").toUtf8();
        const QString shp = data_.filePath(base + QStringLiteral(".shp"));
        EXPECT_TRUE(vtest::ogrShapefile(shp, csv, {"-lco", "ENCODING=CP932", "-oo", "AUTODETECT_TYPE=YES"}));
        return shp;
    }
    // A press of the label tool at the map point.
    void clickAt(const Point& p) {
        vtest::clickOnMap(*w, vtest::pixelOf(*w, p.X(), p.Y()));
    }
    // Dark pixels (label text) on the map within r pixels of the map point.
    int inkNear(const Point& p, int r = 30) {
        const QPointF twips = w->Map1->FromMapPoint(p);
        const QPoint c(int(vb::twipsToPixelsX(twips.x())), int(vb::twipsToPixelsY(twips.y())));
        const QImage& img = w->Map1->image();
        int n = 0;
        for (int y = c.y() - r; y <= c.y() + r; ++y)
            for (int x = c.x() - r; x <= c.x() + r; ++x)
                if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 80) ++n;
        return n;
    }
    mapview::LabelLayer& labels() { return *w->PlacedLabels; }

    MAPF* w = nullptr;
};

TEST_F(PlacedLabelsTest, PlacedStoredTakenOffAndDrawnAgain) {
    showTheme(1, 0, "parcels", table("parcels", "NAME", {"\"" + square(0, 0, 200, 100) + "\",西区",
                                                         "\"" + square(400, 300, 600, 500) + "\",東区"}));
    // The window made its labels at its load, a hundredth of the empty map's height high.
    ASSERT_NE(w->PlacedLabels, nullptr);
    EXPECT_EQ(labels().Map, w->Map1);
    EXPECT_GT(labels().TextHeight, 0);
    labels().TextHeight = 40;  // tall enough to read on this map
    m1().MapToolMode(1) = 19;
    const Point centre(500, 400);
    EXPECT_EQ(inkNear(centre), 0);

    clickAt(Point(450, 320));
    ASSERT_EQ(labels().Count(), 1);
    const mapview::FeatureLabel& east = labels().Label(0);
    EXPECT_EQ(east.Text, QStringLiteral("東区"));
    EXPECT_EQ(east.ShapeType, gis::ShapeTypePolygon);
    EXPECT_EQ(east.Height, 40);
    ASSERT_NE(east.Shape.point(), nullptr);
    EXPECT_NEAR(east.Shape.point()->X(), 500, 1e-9);  // the polygon's centroid
    EXPECT_NEAR(east.Shape.point()->Y(), 400, 1e-9);
    EXPECT_GT(inkNear(centre), 20);
    // Outside every parcel: nothing.
    clickAt(Point(800, 150));
    EXPECT_EQ(labels().Count(), 1);

    // Another tool: the labels stay in the list but leave the map until the tool is back.
    m1().MapToolMode(1) = 0;
    w->Map1->Refresh();
    EXPECT_EQ(inkNear(centre), 0);
    m1().MapToolMode(1) = 19;
    w->Map1->Refresh();
    EXPECT_GT(inkNear(centre), 20);

    const QString file = data_.filePath("placed.txt");
    labels().Store(file);
    labels().DeleteAll();
    w->Map1->Refresh();
    EXPECT_EQ(inkNear(centre), 0);
    dialogs().answerMsgBox(ui::vbYes);
    labels().Load(file);
    EXPECT_EQ(dialogs().messages(), QStringList{"Remove current labels from Map?"});
    ASSERT_EQ(labels().Count(), 1);
    EXPECT_EQ(labels().Label(0).Text, QStringLiteral("東区"));
    EXPECT_EQ(*labels().Label(0).Shape.point(), centre);
    EXPECT_GT(inkNear(centre), 20);  // the load redrew the map

    // No: the labels on the map stay, and the file's follow them.
    dialogs().answerMsgBox(ui::vbNo);
    labels().Load(file);
    EXPECT_EQ(labels().Count(), 2);
    // A file that cannot be read leaves the labels as they were, whatever the answer.
    dialogs().answerMsgBox(ui::vbYes);
    EXPECT_THROW(labels().Load(data_.filePath("none.txt")), vb::Error);
    EXPECT_EQ(labels().Count(), 2);
}

TEST_F(PlacedLabelsTest, TheFieldAndTheFeatureLabelled) {
    struct Case {
        const char* what;
        const char* header;
        QStringList rows;
        Point click;
        QString text;  // empty: no label
        int16_t type;
        Point first;   // the label shape's first point
    } cases[] = {
        {"no NAME: the first text field", "CODE,TITLE,NOTE", {"\"" + square(0, 0, 100, 100) + "\",7,Alpha,x"},
         Point(50, 50), "Alpha", gis::ShapeTypePolygon, Point(50, 50)},
        {"no text field: no label", "CODE", {"\"" + square(0, 0, 100, 100) + "\",7"}, Point(50, 50), "", 0, {}},
        {"a point near the click", "NAME", {"\"POINT (40 60)\",well"}, Point(41, 60), "well",
         gis::ShapeTypePoint, Point(40, 60)},
        {"a point far from the click", "NAME", {"\"POINT (40 60)\",well", "\"POINT (0 0)\",edge"},
         Point(20, 30), "", 0, {}},
        {"a line drawn east to west reads west to east", "NAME",
         {"\"LINESTRING (100 50,50 90,0 60)\",river", "\"LINESTRING (0 0,100 0)\",edge"}, Point(50, 89.5), "river",
         gis::ShapeTypeLine, Point(0, 60)},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("t%1").arg(++n);
        w->Map1->Layers().Clear();
        showTheme(1, 0, name, table(name, QString::fromLatin1(c.header), c.rows));
        w->Map1->setExtent(gis::Rectangle(-20, -20, 120, 120));
        m1().MapToolMode(1) = 19;
        labels().DeleteAll();
        clickAt(c.click);
        if (c.text.isEmpty()) {
            EXPECT_EQ(labels().Count(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(labels().Count(), 1) << c.what;
        const mapview::FeatureLabel& l = labels().Label(0);
        EXPECT_EQ(l.Text, c.text) << c.what;
        EXPECT_EQ(l.ShapeType, c.type) << c.what;
        Point first;
        ASSERT_TRUE(l.Shape.firstPoint(first)) << c.what;
        EXPECT_NEAR(first.X(), c.first.X(), 1e-9) << c.what;
        EXPECT_NEAR(first.Y(), c.first.Y(), 1e-9) << c.what;
    }
}

}  // namespace
