// The generate-text reader: the scan (FileLenG) and the converter that turns the text into a
// shapefile pair and table. The first byte picks the kind and the window's reading; the rest is the
// file. What the converter writes must read back through the map's reader as the scan counted it.
#include <cstdlib>

#include "fuzz.h"
#include "platform/map/shapefile.h"
#include "platform/vb/io.h"
#include "shpwrite/convert.h"
#include "shpwrite/genfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto kind = static_cast<shpwrite::GenKind>(1 + data[0] % 3);
    const auto window = (data[0] & 4) ? shpwrite::Window::Main : shpwrite::Window::Map;
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/f"));
    io.put(QStringLiteral("/f/W.gen"), velmsfuzz::bytesOf(data + 1, size - 1));
    velmsfuzz::expectReadOrRefuse([&] { (void)shpwrite::FileLenG(io, QStringLiteral("/f/W.gen"), kind, window); });
    velmsfuzz::expectReadOrRefuse([&] {
        const shpwrite::Converted done =
            shpwrite::convertGen(io, kind, QStringLiteral("/f/W.gen"), QStringLiteral("/f/W"), shpwrite::TableStep{}, window);
        auto layer = gis::LayerData::open(done.shpPath, done.shxPath, done.dbfPath, io);
        layer->loadAll();
        const gis::SkippedRecords& skipped = layer->skipped();
        // Coordinates beyond what a map can hold are the reader's to refuse; anything else skipped
        // means the converter wrote a record that is not sound.
        if (layer->count() != done.scan.features ||
            skipped.total() != skipped.count(gis::SkippedRecords::BadCoordinates) ||
            (layer->attributes() && layer->attributes()->recordCount() != done.scan.features))
            std::abort();
    });
    return 0;
}
