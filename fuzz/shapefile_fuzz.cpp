// The map control's shapefile reader: a .shp, its .shx index and its .dbf, read as a layer, every
// feature taken out, and the layer searched (spatial index and GEOS geometries of what it read).
// Input: the three files with the part separator between them (fuzz.h).
#include "fuzz.h"
#include "platform/map/maplayer.h"
#include "platform/map/search.h"
#include "platform/map/shapefile.h"
#include "platform/vb/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<QByteArray> files = velmsfuzz::splitParts(data, size, 3);
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/f"));
    io.put(QStringLiteral("/f/a.shp"), files[0]);
    // An input without a second part has no index: the reader walks the main file instead.
    if (!files[1].isEmpty()) io.put(QStringLiteral("/f/a.shx"), files[1]);
    if (!files[2].isEmpty()) io.put(QStringLiteral("/f/a.dbf"), files[2]);
    velmsfuzz::expectReadOrRefuse([&] {
        auto layer = gis::LayerData::open(QStringLiteral("/f/a.shp"), QStringLiteral("/f/a.shx"),
                                          QStringLiteral("/f/a.dbf"), io);
        layer->loadAll();
        (void)layer->skipped().text();
        const int n = layer->count();
        for (int i = 0; i < n && i < 2000; ++i) {
            (void)layer->box(i);
            (void)layer->shape(i);
        }
        if (const gis::AttributeTable* t = layer->attributes()) {
            (void)t->damage();
            for (int f = 0; f < t->fieldCount() && f < 64; ++f) (void)t->fieldName(f);
            for (int r = 0; r < t->recordCount() && r < 200; ++r)
                for (int f = 0; f < t->fieldCount() && f < 64; ++f) (void)t->value(r, f);
        }
        const gis::Rectangle extent = layer->extent();
        if (extent.Width() >= 0 && n <= 2000) {
            gis::LayerSearch search(layer);
            (void)search.searchShape(gis::Shape(extent), gis::SearchAreaIntersect);
            (void)search.identify(extent.Center(), extent.Width() / 10);
        }
    });
    return 0;
}
