// Every drawing call of the map leaves the processor's vector registers clean when it returns: Qt's
// drawing (a bare QImage::fill among it) leaves their upper halves dirty, and the ordinary code that
// runs next in the thread pays for that until something clears them. Checked through the state the
// processor reports in use (XGETBV 1), where it reports it.
#include "mapwidget_fixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gdal.h>

#include <vector>

#include "platform/map/imagelayer.h"
#include "platform/map/render.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#endif

using namespace maptest;

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Whether the processor tells which parts of the register state are in use: XGETBV with ECX = 1,
// under an operating system that has enabled XGETBV.
bool canTell() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    return __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & (1u << 2)) != 0;
}
// The upper halves of ymm0-15 (bit 2) or of zmm0-15 (bit 6) in use.
__attribute__((target("xsave"))) bool upperDirty() { return (_xgetbv(1) & ((1u << 2) | (1u << 6))) != 0; }
#else
bool canTell() { return false; }
bool upperDirty() { return false; }
#endif

// What leaves them dirty in this build of Qt.
bool dirty() {
    QImage scratch(512, 512, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::white);
    return upperDirty();
}

const QString kCountries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp");

}  // namespace

TEST_F(MapWidgetTest, DrawingCallsLeaveTheVectorRegistersClean) {
    if (!canTell()) GTEST_SKIP() << "the processor does not tell its register state in use";
    if (!dirty()) GTEST_SKIP() << "Qt's fill leaves the registers clean here";
    auto countries = std::make_shared<gis::MapLayer>();
    countries->setFile(kCountries);
    map->Layers().Add(countries);
    map->show();
    map->setExtent(map->FullExtent());
    QCoreApplication::processEvents();
    QTemporaryDir dir;
    const QString tif = dir.filePath("grey.tif");
    {
        GDALAllRegister();
        GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), QFile::encodeName(tif).constData(), 300, 200, 1,
                                     GDT_UInt16, nullptr);
        ASSERT_NE(ds, nullptr);
        std::vector<uint16_t> v(300 * 200);
        for (size_t i = 0; i < v.size(); ++i) v[i] = uint16_t(i);
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 300, 200, v.data(), 300, 200, GDT_UInt16, 0, 0),
                  CE_None);
        GDALClose(ds);
    }
    gis::Symbol fill(gis::FillSymbol);
    fill.setColor(gis::color::Red);
    const gis::Shape square(gis::Rectangle(-20, -20, 20, 20));

    // The after-draw handlers run on clean registers too.
    bool handlerSawDirty = false;
    QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw, [&](int, bool) { handlerSawDirty |= upperDirty(); });
    struct Case {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"Refresh", [&] { map->Refresh(); }},
        {"render", [&] {
             QImage img;
             gis::MapRenderer::render(map->map(), img);
         }},
        {"render of a map without layers", [&] {
             gis::Map empty;
             empty.setSize(QSize(300, 200));
             QImage img;
             gis::MapRenderer::render(empty, img);
         }},
        {"repaint", [&] { map->repaint(); }},
        {"DrawShape", [&] { map->DrawShape(square, fill); }},
        {"DrawText", [&] { map->DrawText("東京", square, gis::TextSymbol()); }},
        {"PrintMap", [&] { map->PrintMap("doc", dir.filePath("map.pdf"), false); }},
        {"image layer", [&] {
             gis::ImageLayer image;
             image.setFile(tif);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(dirty());
        c.run();
        EXPECT_FALSE(upperDirty());
    }
    EXPECT_FALSE(handlerSawDirty);
}
