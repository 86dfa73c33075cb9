// The renderer's pixels pinned: the Natural Earth countries in the repository, as areas and as
// lines, drawn at several extents and sizes (whole world, a region, zooms deep enough that the
// features are clipped, extents that put vertices on both sides of pixel edges and left of and above
// the surface) must give exactly the pixels of the reference drawings in tests/data/render. The
// thinning of vertices that fall in one pixel, the clipping and the treatment of tiny features all
// show in them.
//
// VELMS_WRITE_RENDER_REFERENCES=<folder> writes the drawings there instead of comparing them, to
// make new references after a deliberate change of the pictures.
#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/map/map.h"
#include "platform/map/maplayer.h"
#include "platform/map/render.h"

using namespace gis;

namespace {

const QString kCountries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries");
const QString kReferences = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/render");

void ensureGuiApp() {
    static int argc = 1;
    static char name[] = "render_pixels_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

// The rings of the countries as a shapefile of lines (each ring one part), written by shapelib.
bool writeLines(const QString& base) {
    SHPHandle in = SHPOpen(QFile::encodeName(kCountries).constData(), "rb");
    if (!in) return false;
    SHPHandle out = SHPCreate(QFile::encodeName(base).constData(), SHPT_ARC);
    DBFHandle dbf = DBFCreate(QFile::encodeName(base).constData());
    bool ok = out && dbf && DBFAddField(dbf, "ID", FTInteger, 9, 0) >= 0;
    int count = 0;
    SHPGetInfo(in, &count, nullptr, nullptr, nullptr);
    for (int i = 0; ok && i < count; ++i) {
        SHPObject* o = SHPReadObject(in, i);
        if (!o) continue;
        SHPObject* line = SHPCreateObject(SHPT_ARC, -1, o->nParts, o->panPartStart, nullptr, o->nVertices,
                                          o->padfX, o->padfY, nullptr, nullptr);
        ok = SHPWriteObject(out, -1, line) >= 0 && DBFWriteIntegerAttribute(dbf, i, 0, i);
        SHPDestroyObject(line);
        SHPDestroyObject(o);
    }
    if (out) SHPClose(out);
    if (dbf) DBFClose(dbf);
    SHPClose(in);
    return ok;
}

struct Case {
    const char* name;
    bool lines;  // the rings as a layer of lines, else the countries as areas
    int pen;     // the width of the lines or of the outline
    int w, h;
    Rectangle extent;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Areas in a light fill with a black outline; lines in dark blue.
const Case kCases[] = {
    {"areas_world", false, 1, 400, 250, Rectangle(-180, -90, 180, 90)},
    {"areas_world_small", false, 1, 160, 100, Rectangle(-180, -90, 180, 90)},  // most features below a few pixels
    {"areas_europe", false, 1, 400, 300, Rectangle(-12, 34, 42, 72)},
    // Half-pixel offsets and negative pixel coordinates: vertices left of and above the surface.
    {"areas_offset", false, 2, 333, 217, Rectangle(-171.37, -61.91, 33.29, 77.77)},
    // Deep enough that the large countries reach far beyond the surface and are clipped.
    {"areas_deep", false, 1, 300, 200, Rectangle(-5.3, 35.7, -5.0, 36.1)},
    {"lines_world", true, 1, 400, 250, Rectangle(-180, -90, 180, 90)},
    {"lines_offset", true, 2, 333, 217, Rectangle(-171.37, -61.91, 33.29, 77.77)},
    {"lines_deep", true, 1, 300, 200, Rectangle(-5.3, 35.7, -5.0, 36.1)},
};

class RenderPixelsTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        ensureGuiApp();
        ASSERT_TRUE(dir().isValid());
        ASSERT_TRUE(writeLines(dir().filePath("lines")));
    }
    static QTemporaryDir& dir() {
        static QTemporaryDir d;
        return d;
    }

    QImage draw(const Case& c) {
        Map map;
        map.setBackColor(color::White);
        map.setSize(QSize(c.w, c.h));
        auto layer = std::make_shared<MapLayer>();
        layer->setFile(c.lines ? dir().filePath("lines.shp") : kCountries + ".shp");
        Symbol s(c.lines ? LineSymbol : FillSymbol);
        if (c.lines) {
            s.setColor(rgb(20, 40, 120));
            s.setSize(c.pen);
        } else {
            s.setColor(rgb(200, 220, 160));
            s.setOutline(true);
            s.setOutlineColor(color::Black);
            s.setSize(c.pen);
        }
        layer->setSymbol(s);
        map.Layers().Add(layer);
        EXPECT_TRUE(map.setExtent(c.extent));
        QImage img;
        MapRenderer::render(map, img);
        return img.convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_P(RenderPixelsTest, DrawingMatchesItsReferencePixelForPixel) {
    const Case& c = GetParam();
    const QImage img = draw(c);
    ASSERT_EQ(img.size(), QSize(c.w, c.h));
    const QString file = QString::fromLatin1(c.name) + ".png";
    if (const QString out = qEnvironmentVariable("VELMS_WRITE_RENDER_REFERENCES"); !out.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(img.save(out + "/" + file));
        GTEST_SKIP() << "reference written to " << qPrintable(out);
    }
    const QImage ref = QImage(kReferences + "/" + file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(ref.isNull()) << "no reference " << qPrintable(file);
    ASSERT_EQ(ref.size(), img.size());
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != ref.pixel(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
}

INSTANTIATE_TEST_SUITE_P(Countries, RenderPixelsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
