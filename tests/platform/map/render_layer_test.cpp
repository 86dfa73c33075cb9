// The renderer without a widget: layers made by GDAL's ogr2ogr from WKT, drawn into an image and
// read back pixel by pixel.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/map/imagelayer.h"
#include "platform/map/map.h"
#include "platform/map/maplayer.h"
#include "platform/map/render.h"
#include "platform/map/renderers.h"
#include "platform/map/shapefile.h"
#include "support/ogrshape.h"

using namespace gis;

namespace {

void ensureGuiApp() {
    static int argc = 1;
    static char name[] = "render_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }
    void SetUp() override {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) GTEST_SKIP() << "needs a GUI application";
        if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) GTEST_SKIP() << "ogr2ogr is not installed";
        ASSERT_TRUE(dir.isValid());
        map.setSize(QSize(200, 100));
        map.setExtent(Rectangle(0, 0, 200, 100));
        map.setBackColor(color::White);
    }

    // A shapefile of the rows (WKT; value) through ogr2ogr.
    std::shared_ptr<MapLayer> layer(const QString& name, const QStringList& wkts, const QList<double>& values = {}) {
        QByteArray csv = "WKT,VAL,NAME\n";
        for (int i = 0; i < wkts.size(); ++i)
            csv += QString("\"%1\",%2,N%3\n").arg(wkts[i]).arg(i < values.size() ? values[i] : 0).arg(i + 1).toUtf8();
        const QString shp = dir.filePath(name + ".shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp, csv, {"-oo", "AUTODETECT_TYPE=YES"}));
        auto l = std::make_shared<MapLayer>();
        l->setFile(shp);
        return l;
    }

    // Labels of the field in the colour, in the default font `pixels` pixels high.
    static std::shared_ptr<LabelRenderer> labels(const QString& field, ColorRef colour, int pixels) {
        auto lr = std::make_shared<LabelRenderer>();
        lr->setField(field);
        lr->Symbol(0).setColor(colour);
        QFont f;
        f.setPixelSize(pixels);
        lr->Symbol(0).setFont(f);
        return lr;
    }

    QImage draw() {
        QImage img;
        MapRenderer::render(map, img);
        return img;
    }

    QTemporaryDir dir;
    Map map;
};

const QColor white(Qt::white), red(Qt::red), blue(Qt::blue), black(Qt::black);

// The view of the tests: (0, 0)-(200, 100) on 200 x 100 pixels. Its 200 units lie across the first
// 199 pixels, so that its right and bottom edges fall in the last column and row.
const MapTransform& view() {
    static const MapTransform t(Rectangle(0, 0, 200, 100), 200, 100);
    return t;
}

// The pixel of the 200 x 100 image that map point (mx, my) of the view falls in.
QColor at(const QImage& img, double mx, double my) {
    const QPointF p = view().toPixel(mx, my);
    return img.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
}

}  // namespace

TEST_F(RenderTest, PolygonFillAndOutline) {
    auto l = layer("poly", {"POLYGON ((20 20, 80 20, 80 80, 20 80, 20 20))"});
    Symbol s(FillSymbol);
    s.setColor(color::Red);
    s.setOutline(true);
    s.setOutlineColor(color::Blue);
    s.setSize(1);
    l->setSymbol(s);
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    const QImage img = draw();
    EXPECT_EQ(at(img, 50, 50), red);
    EXPECT_EQ(at(img, 100, 50), white);
    EXPECT_EQ(at(img, 20, 50), blue);  // the outline
}

TEST_F(RenderTest, FillStyles) {
    auto l = layer("styles", {"POLYGON ((0 0, 100 0, 100 100, 0 100, 0 0))"});
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    struct Case {
        int style;
        bool allFill, noFill;
    } cases[] = {{FillSolid, true, false},     {FillTransparent, false, true}, {FillHorizontal, false, false},
                 {FillVertical, false, false}, {FillUpwardDiagonal, false, false}, {FillDownwardDiagonal, false, false},
                 {FillCross, false, false},    {FillDiagonalCross, false, false},  {FillLightGray, false, false},
                 {FillGray, false, false},     {FillDarkGray, false, false}};
    for (const Case& c : cases) {
        Symbol s(FillSymbol);
        s.setColor(color::Red);
        s.setOutline(false);
        s.setStyle(c.style);
        l->setSymbol(s);
        const QImage img = draw();
        int redCount = 0, total = 0;
        for (int y = 10; y < 90; ++y)
            for (int x = 10; x < 90; ++x, ++total) redCount += img.pixelColor(x, y) == red;
        SCOPED_TRACE(c.style);
        if (c.allFill) EXPECT_EQ(redCount, total);
        else if (c.noFill) EXPECT_EQ(redCount, 0);
        else {
            EXPECT_GT(redCount, 0);
            EXPECT_LT(redCount, total);
        }
    }
}

TEST_F(RenderTest, LineStylesAndWidth) {
    auto l = layer("line", {"LINESTRING (10 50.5, 190 50.5)"});
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    for (int style = LineSolid; style <= LineDashDotDot; ++style) {
        Symbol s(LineSymbol);
        s.setColor(color::Blue);
        s.setStyle(style);
        s.setSize(3);
        l->setSymbol(s);
        const QImage img = draw();
        int onLine = 0;
        for (int x = 10; x < 190; ++x) onLine += img.pixelColor(x, 49) == blue;
        SCOPED_TRACE(style);
        if (style == LineSolid) {
            // 180 units at 199 pixels to 200 units: 179.1 pixels.
            EXPECT_EQ(onLine, 179);
            // 3 pixels wide about y 49.5.
            EXPECT_EQ(img.pixelColor(100, 48), blue);
            EXPECT_EQ(img.pixelColor(100, 50), blue);
            EXPECT_EQ(img.pixelColor(100, 46), white);
        } else {
            EXPECT_GT(onLine, 20);
            EXPECT_LT(onLine, 170);
        }
    }
}

TEST_F(RenderTest, MarkerStylesIncludingTheSymbolFontCharacters) {
    auto l = layer("pts", {"POINT (50 50)", "POINT (150 50)"});
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    for (int style = MarkerCircle; style <= MarkerTrueType; ++style) {
        Symbol s(PointSymbol);
        s.setColor(color::Red);
        s.setOutline(false);
        s.setStyle(style);
        s.setSize(9);
        if (style == MarkerTrueType) {
            s.setFont(QFont("ESRI Geometric Symbols"));
            s.setCharacterIndex(33);
        }
        l->setSymbol(s);
        const QImage img = draw();
        SCOPED_TRACE(style);
        EXPECT_EQ(at(img, 50.5, 49.5), red);
        EXPECT_EQ(at(img, 150.5, 49.5), red);
        EXPECT_EQ(at(img, 100, 50), white);
        EXPECT_EQ(at(img, 50, 70), white);  // 12 pixels across at most
    }
}

TEST_F(RenderTest, FeaturesBelowAPixelAreStillSeen) {
    // 400 polygons of 0.05 units: far below a pixel.
    QStringList wkts;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const double x = 10 + i * 4, y = 10 + j * 4;
            wkts << QString("POLYGON ((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2))").arg(x).arg(y).arg(x + 0.05).arg(y + 0.05);
        }
    auto l = layer("tiny", wkts);
    Symbol s(FillSymbol);
    s.setColor(color::Red);
    s.setOutline(false);
    l->setSymbol(s);
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    const QImage img = draw();
    int reds = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) reds += img.pixelColor(x, y) == red;
    EXPECT_EQ(reds, 400);
    EXPECT_EQ(at(img, 10.02, 10.02), red);
}

TEST_F(RenderTest, ClassBreaksColourByValue) {
    // One 20 x 100 strip a value: below, on and above each of the breaks 5 and 50.
    struct Case {
        double value;
        int cls;
    } cases[] = {{1, 0}, {4.99, 0}, {5, 1}, {10, 1}, {49.99, 1}, {50, 2}, {100, 2}};
    QStringList strips;
    QList<double> values;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        strips << QString("POLYGON ((%1 0, %2 0, %2 100, %1 100, %1 0))").arg(25 * i).arg(25 * i + 20);
        values << cases[i].value;
    }
    auto l = layer("classes", strips, values);
    auto cb = std::make_shared<ClassBreaksRenderer>();
    cb->setSymbolType(FillSymbol);
    cb->setField("VAL");
    cb->setBreakCount(2);
    cb->setBreak(0, 5);
    cb->setBreak(1, 50);
    cb->RampColors(color::Red, color::Blue);
    for (int k = 0; k <= 2; ++k) cb->Symbol(k).setOutline(false);
    l->setRenderer(cb);
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    const QImage img = draw();
    // 255 / 2 rounds to the even 128: the middle class is 255 - 128 red and 128 blue.
    const QColor classColor[] = {red, QColor(127, 0, 128), blue};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(cb->classOf(cases[i].value), cases[i].cls);
        EXPECT_EQ(at(img, 25 * i + 10, 50), classColor[cases[i].cls]);
    }
}

// A layer carries its labels apart from its classes: both are drawn, the classes under the labels,
// whichever was set last; labels drawn without their features leave the classes undrawn.
TEST_F(RenderTest, ClassesAndLabelsAreDrawnTogether) {
    auto l = layer("classlabels", {"POLYGON ((0 0, 95 0, 95 100, 0 100, 0 0))", "POLYGON ((105 0, 200 0, 200 100, 105 100, 105 0))"},
                   {1, 100});
    auto cb = std::make_shared<ClassBreaksRenderer>();
    cb->setField("VAL");
    cb->setBreakCount(1);
    cb->setBreak(0, 50);
    cb->RampColors(color::Red, color::Blue);
    auto lr = labels("NAME", color::Green, 20);
    l->setLabels(lr);
    l->setRenderer(cb);
    map.Layers().Add(l);
    auto greens = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).green() > 200 && img.pixelColor(x, y).blue() < 100;
        return n;
    };
    QImage img = draw();
    EXPECT_EQ(at(img, 10, 10), red);
    EXPECT_EQ(at(img, 190, 10), blue);
    EXPECT_GT(greens(img), 20);
    // A label field set by name keeps the classes.
    l->setProperty(QStringLiteral("LabelField"), QStringLiteral("VAL"));
    EXPECT_EQ(l->Renderer(), cb);
    img = draw();
    EXPECT_EQ(at(img, 10, 10), red);
    EXPECT_GT(greens(img), 20);
    lr->setDrawBackground(false);
    img = draw();
    EXPECT_EQ(at(img, 10, 10), white);
    EXPECT_GT(greens(img), 20);
    l->setLabels(nullptr);
    img = draw();
    EXPECT_EQ(at(img, 190, 10), blue);
    EXPECT_EQ(greens(img), 0);
}

TEST_F(RenderTest, LabelsFromAField) {
    auto l = layer("labels", {"POINT (100 50)"});
    auto lr = labels("NAME", color::Blue, 20);
    lr->setDrawBackground(false);
    l->setLabels(lr);
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    const QImage img = draw();
    int text = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 70; x < 130; ++x) text += img.pixelColor(x, y).blue() > 200 && img.pixelColor(x, y).red() < 100;
    EXPECT_GT(text, 10);
}

// A polygon's label stands inside the polygon, on its largest part, also where the middle of its
// box lies outside it: between two parts, in the notch of a C, in a hole. The layer's labels and a
// text drawn on the polygon shape alike.
TEST_F(RenderTest, APolygonsLabelStandsInsideItsLargestPart) {
    struct Case {
        const char* name;
        const char* wkt;
        std::vector<Rectangle> inside;  // the label's centre lies in one of them
    } cases[] = {
        {"two parts", "MULTIPOLYGON (((10 40, 30 40, 30 60, 10 60, 10 40)), ((120 10, 190 10, 190 90, 120 90, 120 10)))",
         {Rectangle(120, 10, 190, 90)}},
        {"a C", "POLYGON ((20 10, 180 10, 180 90, 20 90, 20 70, 160 70, 160 30, 20 30, 20 10))",
         {Rectangle(20, 10, 180, 30), Rectangle(20, 70, 180, 90), Rectangle(160, 10, 180, 90)}},
        {"a ring", "POLYGON ((20 5, 180 5, 180 95, 20 95, 20 5), (40 25, 160 25, 160 75, 40 75, 40 25))",
         {Rectangle(20, 5, 40, 95), Rectangle(160, 5, 180, 95), Rectangle(20, 5, 180, 25), Rectangle(20, 75, 180, 95)}},
    };
    QFont f;
    f.setPixelSize(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = layer(QString("labelled%1").arg(&c - cases), {c.wkt});
        auto lr = labels("NAME", color::Blue, 12);
        lr->setDrawBackground(false);
        l->setLabels(lr);
        map.Layers().Clear();
        map.Layers().Add(l);
        map.setExtent(Rectangle(0, 0, 200, 100));
        QImage text(200, 100, QImage::Format_ARGB32_Premultiplied);
        text.fill(Qt::white);
        {
            QPainter p(&text);
            TextSymbol ts;
            ts.setFont(f);
            ts.setColor(color::Blue);
            MapRenderer::drawText(p, view(), "N1", l->data()->shape(0), ts);
        }
        for (const QImage& img : {draw(), text}) {
            // The middle of the text's pixels (strongly blue), on the map.
            double sx = 0, sy = 0;
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor px = img.pixelColor(x, y);
                    if (px.blue() > 150 && px.red() < 100 && px.green() < 100) sx += x + 0.5, sy += y + 0.5, ++n;
                }
            ASSERT_GT(n, 10);
            const Point centre = view().toMap(QPointF(sx / n, sy / n));
            EXPECT_TRUE(std::any_of(c.inside.begin(), c.inside.end(), [&](const Rectangle& r) {
                return centre.X() > r.Left() && centre.X() < r.Right() && centre.Y() > r.Bottom() && centre.Y() < r.Top();
            })) << "the label at " << centre.X() << ", " << centre.Y();
        }
    }
}

// Against GDAL: the label of each of the Natural Earth countries stands in the country's largest part
// (the part of largest area that contains the label's point, by SpatiaLite through ogrinfo, is the
// country's largest part), France's and the United States' among them.
TEST_F(RenderTest, TheLabelsOfTheCountriesStandOnTheirLargestParts) {
    const QString countries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries");
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(countries + ext, dir.filePath(QStringLiteral("countries") + ext)));
    MapLayer l;
    l.setFile(dir.filePath("countries.shp"));
    ASSERT_EQ(l.ShapeType(), ShapeTypePolygon);
    QByteArray csv = "fid,WKT\n";
    for (int i = 0; i < l.featureCount(); ++i) {
        Point p;
        ASSERT_TRUE(l.labelPoint(i, p)) << i;
        csv += QString("%1,\"POINT (%2 %3)\"\n").arg(i).arg(p.X(), 0, 'g', 17).arg(p.Y(), 0, 'g', 17).toUtf8();
    }
    ASSERT_TRUE(vtest::ogrShapefile(dir.filePath("labels.shp"), csv, {"-oo", "AUTODETECT_TYPE=YES"}));
    // A few countries cross themselves (Russia, Fiji, Sudan, ...): their parts are those of their
    // repair.
    const QString sql =
        QStringLiteral("WITH RECURSIVE seq(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM seq WHERE k < 200), "
                       "valid AS MATERIALIZED (SELECT rowid AS fid, name, ST_MakeValid(geometry) AS g FROM countries) "
                       "SELECT p.fid AS fid, c.name AS name, "
                       "(SELECT MAX(ST_Area(ST_GeometryN(c.g, k))) FROM seq WHERE k <= ST_NumGeometries(c.g)) "
                       "AS largest, "
                       "(SELECT MAX(ST_Area(ST_GeometryN(c.g, k))) FROM seq WHERE k <= ST_NumGeometries(c.g) "
                       "AND ST_Contains(ST_GeometryN(c.g, k), p.geometry)) AS holding "
                       "FROM labels p JOIN valid c ON c.fid = p.fid");
    QProcess info;
    info.start("ogrinfo", {"-ro", "-q", "-dialect", "SQLite", "-sql", sql, dir.path()});
    ASSERT_TRUE(info.waitForFinished(120000));
    ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    // Each feature's fields in turn: fid, name, largest, holding (absent when no part holds it).
    std::map<int, std::pair<double, double>> areas;  // fid: largest, holding
    std::map<QString, int> named;
    int fid = -1;
    static const QRegularExpression field(QStringLiteral(R"(^\s+(\w+) \(\w+\) = (.*)$)"));
    for (const QByteArray& raw : info.readAllStandardOutput().split('\n')) {
        const auto m = field.match(QString::fromUtf8(raw));
        if (!m.hasMatch()) continue;
        const QString key = m.captured(1), value = m.captured(2);
        if (key == QLatin1String("fid")) areas[fid = value.toInt()] = {-1, -2};
        else if (key == QLatin1String("name")) named[value] = fid;
        else if (key == QLatin1String("largest")) areas[fid].first = value.toDouble();
        else if (key == QLatin1String("holding")) areas[fid].second = value.toDouble();
    }
    ASSERT_EQ(int(areas.size()), l.featureCount());
    for (const auto& [i, a] : areas) EXPECT_DOUBLE_EQ(a.second, a.first) << "feature " << i;
    // The countries of many parts whose boxes' middles lie far off them.
    for (const char* name : {"France", "United States of America", "Russia", "Canada", "Indonesia"}) {
        ASSERT_TRUE(named.count(QString::fromLatin1(name))) << name;
        const int i = named[QString::fromLatin1(name)];
        Point p;
        ASSERT_TRUE(l.labelPoint(i, p));
        EXPECT_FALSE(l.data()->box(i).Center() == p) << name;
    }
}

// Everything inside the area shown is drawn, its edges included. A frame along a layer's box,
// shown whole (the full extent, as the view's show-all gives it): each of its four sides is a line
// of pixels, the right one in the last column where the frame reaches the right edge of the area
// shown and the bottom one in the last row where it reaches the bottom edge; on the map's image and
// on a painter without one (a printed page).
TEST_F(RenderTest, TheEdgesOfTheAreaShownAreDrawn) {
    struct Case {
        const char* name;
        double w, h;  // the frame, from (0, 0)
        QSize size;
        bool area;  // an area's outline, else lines
    } cases[] = {
        {"square", 480, 480, {240, 240}, false},
        {"square area", 480, 480, {240, 240}, true},
        {"wide, the map's shape", 1000, 500, {400, 200}, false},
        {"wide, narrower than the map", 1000, 100, {400, 200}, false},  // the top and bottom inside
        {"tall, the map's shape", 100, 400, {100, 400}, false},
        {"tall, narrower than the map", 100, 1000, {300, 300}, true},   // the sides inside
        {"odd sizes", 333, 217, {333, 217}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ring = QString("0 0, 0 %2, %1 %2, %1 0, 0 0").arg(c.w).arg(c.h);
        auto l = layer(QString("frame%1").arg(&c - cases),
                       {c.area ? QString("POLYGON ((%1))").arg(ring) : QString("LINESTRING (%1)").arg(ring)});
        Symbol s(c.area ? FillSymbol : LineSymbol);
        if (c.area) {
            s.setStyle(FillTransparent);
            s.setOutline(true);
            s.setOutlineColor(color::Blue);
        } else {
            s.setColor(color::Blue);
        }
        s.setSize(1);
        l->setSymbol(s);
        map.Layers().Clear();
        map.setSize(c.size);
        map.Layers().Add(l);
        ASSERT_TRUE(map.setExtent(map.FullExtent()));
        const Rectangle shown = map.Extent();
        const MapTransform t = map.transform();
        QImage page(c.size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&page);
            MapRenderer::renderTo(p, map, map.transformFor(c.size.width(), c.size.height()));
        }
        const int lastColumn = c.size.width() - 1, lastRow = c.size.height() - 1;
        for (const QImage& img : {draw(), page}) {
            const QPointF topLeft = t.toPixel(0, c.h), bottomRight = t.toPixel(c.w, 0);
            const int x0 = int(std::floor(topLeft.x())), y0 = int(std::floor(topLeft.y()));
            const int x1 = int(std::floor(bottomRight.x())), y1 = int(std::floor(bottomRight.y()));
            if (shown.Right() == c.w) EXPECT_EQ(x1, lastColumn);
            if (shown.Bottom() == 0) EXPECT_EQ(y1, lastRow);
            ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= lastColumn && y1 <= lastRow)
                << "the frame's corners at " << x0 << ", " << y0 << " and " << x1 << ", " << y1 << " on "
                << c.size.width() << " x " << c.size.height() << " pixels";
            int missing = 0;
            for (int x = x0; x <= x1; ++x) missing += (img.pixelColor(x, y0) != blue) + (img.pixelColor(x, y1) != blue);
            for (int y = y0; y <= y1; ++y) missing += (img.pixelColor(x0, y) != blue) + (img.pixelColor(x1, y) != blue);
            EXPECT_EQ(missing, 0);
        }
    }
}

TEST_F(RenderTest, DegenerateAndExtremeExtentsNeverCrash) {
    auto l = layer("big", {"POLYGON ((0 0, 100 0, 100 100, 0 100, 0 0))"});
    Symbol s(FillSymbol);
    s.setColor(color::Red);
    s.setOutline(true);
    s.setOutlineColor(color::Blue);
    l->setSymbol(s);
    map.Layers().Add(l);
    // Deep inside the polygon: every pixel is fill, the far-away outline is clipped off.
    map.setExtent(Rectangle(50, 50, 50 + 1e-9, 50 + 0.5e-9));
    QImage img = draw();
    EXPECT_EQ(img.pixelColor(100, 50), red);
    EXPECT_EQ(img.pixelColor(0, 0), red);
    // Rejected assignments and enormous ones.
    for (const Rectangle& r : {Rectangle(5, 5, 5, 5), Rectangle(1, 1, -1, -1), Rectangle(-1e300, -1e300, 1e300, 1e300)}) {
        map.setExtent(r);
        img = draw();
        EXPECT_EQ(img.size(), QSize(200, 100));
    }
    map.setSize(QSize(0, 0));
    img = draw();
    EXPECT_EQ(img.size(), QSize(1, 1));
}

TEST_F(RenderTest, AHugeCoordinateLeavesTheOtherFeaturesInView) {
    // The middle polygon reaches x = 1e308: finite, but a view holding it would overflow (and the
    // header box ogr2ogr writes reaches there too).
    auto l = layer("huge", {"POLYGON ((20 20, 80 20, 80 80, 20 80, 20 20))", "POLYGON ((90 20, 1e308 20, 90 80, 90 20))",
                            "POLYGON ((120 20, 180 20, 180 80, 120 80, 120 20))"});
    Symbol s(FillSymbol);
    s.setColor(color::Red);
    s.setOutline(false);
    l->setSymbol(s);
    EXPECT_EQ(l->Extent(), Rectangle(20, 20, 180, 80));
    EXPECT_EQ(l->data()->skipped().first(SkippedRecords::BadCoordinates), std::vector<int>{2});

    Map fresh;  // the layer brings its extent to an empty map
    fresh.setSize(QSize(200, 100));
    fresh.Layers().Add(l);
    EXPECT_TRUE(fresh.setExtent(fresh.FullExtent()));
    QImage img;
    MapRenderer::render(fresh, img);
    const MapTransform t = fresh.transform();
    auto pixel = [&](double x, double y) {
        const QPointF p = t.toPixel(x, y);
        return img.pixelColor(int(p.x()), int(p.y()));
    };
    EXPECT_EQ(pixel(50, 50), red);
    EXPECT_EQ(pixel(150, 50), red);
    EXPECT_EQ(pixel(100, 50), white);
}

TEST_F(RenderTest, AfterLayerCallbackRunsBottomUpWithInvisibleLayers) {
    auto a = layer("a", {"POINT (1 1)"});
    auto b = layer("b", {"POINT (2 2)"});
    b->setVisible(false);
    map.Layers().Add(a);
    map.Layers().Add(b);
    std::vector<int> order;
    QImage img;
    MapRenderer::render(map, img, [&](int i) {
        order.push_back(i);
        QPainter p(&img);  // the image is free for the handler
        p.fillRect(0, 0, 1, 1, Qt::green);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 0}));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(RenderTest, ImageLayerPlacedByItsWorldFile) {
    QImage bmp(10, 10, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    ASSERT_TRUE(bmp.save(dir.filePath("pic.bmp")));
    // 2 units a pixel; upper-left pixel centre at (101, 99): covers x 100..120, y 80..100.
    QFile w(dir.filePath("pic.bmpw"));
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("2\n0\n0\n-2\n101\n99\n");
    w.close();
    auto img = std::make_shared<ImageLayer>();
    img->setFile(dir.filePath("pic.bmp"));
    map.Layers().Add(img);
    map.setExtent(Rectangle(0, 0, 200, 100));
    const QImage out = draw();
    EXPECT_EQ(at(out, 110, 90), blue);
    EXPECT_EQ(at(out, 90, 90), white);
    EXPECT_EQ(at(out, 110, 70), white);
}

TEST_F(RenderTest, DrawnShapesAndTexts) {
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    const MapTransform t = map.transform();
    QPainter p(&img);
    Symbol fill(FillSymbol);
    fill.setColor(color::Red);
    fill.setOutline(false);
    MapRenderer::drawShape(p, t, Shape(Ellipse(10, 10, 50, 50)), fill);
    Symbol outline(FillSymbol);
    outline.setStyle(FillTransparent);
    outline.setOutline(true);
    outline.setOutlineColor(color::Blue);
    MapRenderer::drawShape(p, t, Shape(Rectangle(100, 10, 150, 60)), outline);
    TextSymbol ts;
    QFont f;
    f.setPixelSize(16);
    ts.setFont(f);
    ts.setColor(color::Black);
    Points pts{{160, 90}, {195, 90}};
    Parts parts;
    parts.Add(pts);
    MapRenderer::drawText(p, t, "AB", Shape(Line(parts)), ts);
    p.end();
    EXPECT_EQ(at(img, 30, 30), red);
    EXPECT_EQ(at(img, 125, 35), white);   // transparent inside
    EXPECT_EQ(at(img, 100, 35), blue);  // the outline
    EXPECT_EQ(at(img, 98.5, 35), white);
    int dark = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 155; x < 200; ++x) dark += img.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 5);
}

TEST_F(RenderTest, DrawnRecordsetLeavesItsCursorWhereItWas) {
    auto l = layer("sel", {"POLYGON ((10 10, 40 10, 40 40, 10 40, 10 10))", "POLYGON ((110 10, 140 10, 140 40, 110 40, 110 10))"});
    Recordset rs = l->Records();
    rs->MoveNext();
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    Symbol hi(FillSymbol);
    hi.setColor(color::Yellow);
    hi.setOutline(false);
    MapRenderer::drawRecordset(p, map.transform(), *rs, hi);
    p.end();
    EXPECT_EQ(at(img, 25, 25), QColor(Qt::yellow));
    EXPECT_EQ(at(img, 125, 25), QColor(Qt::yellow));
    EXPECT_EQ(at(img, 75, 25), white);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST_F(RenderTest, HolesAndMultiplePartsFollowTheEvenOddRule) {
    auto l = layer("holes", {"MULTIPOLYGON (((10 10, 90 10, 90 90, 10 90, 10 10), (30 30, 70 30, 70 70, 30 70, 30 30)),"
                             " ((120 10, 180 10, 180 90, 120 90, 120 10)))"});
    Symbol s(FillSymbol);
    s.setColor(color::Red);
    s.setOutline(false);
    l->setSymbol(s);
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    const QImage img = draw();
    EXPECT_EQ(at(img, 20, 50), red);
    EXPECT_EQ(at(img, 50, 50), white);  // the hole
    EXPECT_EQ(at(img, 150, 50), red);
    EXPECT_EQ(at(img, 105, 50), white);
}

TEST_F(RenderTest, DeepZoomIntoLinesAndImages) {
    auto l = layer("diag", {"LINESTRING (0 0, 200 100)"});
    Symbol s(LineSymbol);
    s.setColor(color::Blue);
    s.setSize(3);
    l->setSymbol(s);
    map.Layers().Add(l);
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    ASSERT_TRUE(bmp.save(dir.filePath("tile.bmp")));
    QFile w(dir.filePath("tile.bmpw"));
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("50\n0\n0\n-25\n25\n87.5\n");  // covers (0, 0)-(200, 100)
    w.close();
    auto img = std::make_shared<ImageLayer>();
    img->setFile(dir.filePath("tile.bmp"));
    map.Layers().Add(img);
    map.Layers().MoveTo(0, 1);  // the line on top
    // A window a millionth of a unit wide on the line's middle: the line crosses it corner to
    // corner, the image fills it.
    map.setExtent(Rectangle(100 - 1e-6, 50 - 0.5e-6, 100 + 1e-6, 50 + 0.5e-6));
    const QImage out = draw();
    EXPECT_EQ(out.pixelColor(100, 50), blue);
    EXPECT_EQ(out.pixelColor(20, 80), red);
    EXPECT_EQ(out.pixelColor(180, 20), red);
}

// Text heights in map units far beyond the surface (a fixed label height seen from a deep zoom):
// labels and drawn texts are drawn at a capped size and still cover their place.
TEST_F(RenderTest, TextsFarLargerThanTheMapAreCapped) {
    auto l = layer("biglabels", {"POINT (100 50)"}, {1});
    auto lr = std::make_shared<LabelRenderer>();
    lr->setField("VAL");  // "1"
    lr->Symbol(0).setColor(color::Blue);
    lr->setDrawBackground(false);
    l->setLabels(lr);
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    for (double height : {1e5, 1e30}) {
        SCOPED_TRACE(height);
        lr->Symbol(0).setHeight(height);
        const QImage labelled = draw();
        int bluePixels = 0;
        for (int x = 0; x < 200; ++x) bluePixels += labelled.pixelColor(x, 50) == blue;
        EXPECT_GT(bluePixels, 150);  // the stem of the "1"

        QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        TextSymbol ts;
        ts.setColor(color::Black);
        ts.setHeight(height);
        QPainter p(&img);
        MapRenderer::drawText(p, map.transform(), "I", Shape(Point(100, 50)), ts);
        p.end();
        // The stem of a capital I thousands of pixels high covers the whole row through its middle.
        EXPECT_EQ(img.pixelColor(100, 50), black);
        EXPECT_EQ(img.pixelColor(2, 50), black);
        EXPECT_EQ(img.pixelColor(197, 50), black);
    }
}

namespace {

// A square marker 12 points (16 pixels) across, solid red.
Symbol redSquare() {
    Symbol s(PointSymbol);
    s.setStyle(MarkerSquare);
    s.setColor(color::Red);
    s.setOutline(false);
    s.setSize(12);
    return s;
}

// How many pixels of the square of half-width `half` about the pixel centre lie in the image and are
// pure red.
int redAround(const QImage& img, QPointF c, int half) {
    const int cx = int(std::floor(c.x())), cy = int(std::floor(c.y()));
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) n += img.valid(x, y) && img.pixelColor(x, y) == red;
    return n;
}

}  // namespace

// Cities of a point table shown at the full extent: the northernmost lies on the top edge of the
// layer's box, the southernmost on its bottom edge, and so on. Whatever the shape of the map, every
// marker is drawn, and drawn whole.
TEST_F(RenderTest, MarkersOnTheEdgesOfTheFullExtentAreDrawnWhole) {
    const QStringList cities = {"POINT (141.3544 43.0621)", "POINT (139.6917 35.6895)", "POINT (135.5023 34.6937)",
                                "POINT (130.4017 33.5904)", "POINT (127.6809 26.2124)"};
    auto l = layer("cities", cities);
    l->setSymbol(redSquare());
    map.Layers().Add(l);
    const double xy[5][2] = {{141.3544, 43.0621}, {139.6917, 35.6895}, {135.5023, 34.6937},
                             {130.4017, 33.5904}, {127.6809, 26.2124}};
    // 640 x 481 and 389 x 271 put the bottom of the area shown a hair above the southern city.
    for (const QSize size : {QSize(640, 481), QSize(389, 271), QSize(400, 300), QSize(300, 400), QSize(200, 100)}) {
        SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        map.setSize(size);
        ASSERT_TRUE(map.setExtent(map.FullExtent()));
        // The layer's box is inside what is shown.
        const Rectangle shown = map.transform().extent();
        EXPECT_LT(shown.Bottom(), 26.2124);
        EXPECT_GT(shown.Top(), 43.0621);
        const QImage img = draw();
        const MapTransform t = map.transform();
        for (const auto& p : xy) {
            SCOPED_TRACE(p[1]);
            // 13 x 13 pixels about the centre lie well inside the 16-pixel square.
            EXPECT_EQ(redAround(img, t.toPixel(p[0], p[1]), 6), 13 * 13);
        }
    }
    // The first layer on an empty map, bringing its extent, brings the same room.
    Map fresh;
    fresh.setSize(QSize(640, 481));
    fresh.Layers().Add(l, Layers::BringsExtent);
    QImage img;
    MapRenderer::render(fresh, img);
    for (const auto& p : xy) EXPECT_EQ(redAround(img, fresh.transform().toPixel(p[0], p[1]), 6), 13 * 13) << p[1];
}

// A feature is culled by what its symbol covers, not by its bare point: a point exactly on an edge of
// the area shown and points just outside it whose markers reach in are drawn as far as they show.
TEST_F(RenderTest, AMarkerIsDrawnWhereverItReachesIntoTheView) {
    auto l = layer("edges", {"POINT (50 0)", "POINT (100 100)", "POINT (150 -4)", "POINT (-4 50)", "POINT (204 50)",
                             "POINT (100 -30)"});
    l->setSymbol(redSquare());
    map.Layers().Add(l);
    map.setExtent(Rectangle(0, 0, 200, 100));
    const QImage img = draw();
    EXPECT_EQ(at(img, 50.5, 0.5), red);    // on the bottom edge
    EXPECT_EQ(at(img, 50.5, 7.5), red);
    EXPECT_EQ(at(img, 100.5, 99.5), red);  // on the top edge
    EXPECT_EQ(at(img, 150.5, 2.5), red);   // 4 units below, reaching 8 pixels up
    EXPECT_EQ(at(img, 1.5, 50.5), red);    // left of the view
    EXPECT_EQ(at(img, 198.5, 50.5), red);  // right of the view
    EXPECT_EQ(at(img, 100.5, 0.5), white); // far below: nothing reaches in
}

// Labels of points stand beside their marker, which stays whole under them; labels of lines and
// polygons stay centred on their place.
TEST_F(RenderTest, PointLabelsStandBesideTheirMarker) {
    enum Side { Centred, Right, Left };
    struct Case {
        const char* wkt;
        bool point;
        double x;  // the pixel column of the marker's centre or the label's place
        Side side;
    } cases[] = {{"POINT (100 50)", true, 100, Right},
                 {"MULTIPOINT ((100 50))", true, 100, Right},
                 // where the right side would leave the map, the label stands to the left
                 {"POINT (180 50)", true, 180, Left},
                 {"LINESTRING (60 50, 100 50, 140 50)", false, 100, Centred},
                 {"POLYGON ((60 20, 140 20, 140 80, 60 80, 60 20))", false, 100, Centred}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wkt);
        const QString shp = dir.filePath(QString("labelled%1.shp").arg(&c - cases));
        ASSERT_TRUE(vtest::ogrShapefile(shp, QStringLiteral("WKT,名称\n\"%1\",東京駅\n").arg(c.wkt).toUtf8(),
                                        {"-lco", "ENCODING=CP932"}));
        auto l = std::make_shared<MapLayer>();
        l->setFile(shp);
        Symbol s = redSquare();
        if (!c.point) {
            s = Symbol(c.wkt[0] == 'L' ? LineSymbol : FillSymbol);
            s.setColor(color::Red);
            s.setStyle(c.wkt[0] == 'L' ? int(LineSolid) : int(FillTransparent));
            s.setOutline(false);
            s.setSize(1);
        }
        l->setSymbol(s);
        auto lr = std::make_shared<LabelRenderer>();
        lr->setField(QStringLiteral("名称"));
        lr->setDrawBackground(true);
        lr->Symbol(0).setColor(color::Blue);
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(14);
        lr->Symbol(0).setFont(f);
        l->setLabels(lr);
        map.Layers().Clear();
        map.Layers().Add(l);
        map.setExtent(Rectangle(0, 0, 200, 100));
        const QImage img = draw();
        // The text's pixels: strongly blue.
        int left = img.width(), right = -1, count = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor px = img.pixelColor(x, y);
                if (px.blue() > 150 && px.red() < 100 && px.green() < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    ++count;
                }
            }
        ASSERT_GT(count, 20);
        // The marker covers the 16 pixels each way about its centre; none of it is overwritten.
        if (c.point) {
            EXPECT_EQ(redAround(img, view().toPixel(c.x, 50), 7), 15 * 15);
        }
        switch (c.side) {
        case Right:
            EXPECT_GE(left, c.x + 8);
            EXPECT_LT(left, c.x + 20);  // beside it, not far away
            break;
        case Left:
            EXPECT_LT(right, c.x - 8);
            EXPECT_GE(right, c.x - 20);
            break;
        case Centred:
            EXPECT_LT(left, c.x);
            EXPECT_GT(right, c.x);
            break;
        }
    }
}
