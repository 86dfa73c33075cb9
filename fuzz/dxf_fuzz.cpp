// The DXF reader of the relief conversion; a small drawing that reads is converted to its line and
// point shapefiles in memory as well.
#include "fuzz.h"
#include "platform/vb/io.h"
#include "relief/dxf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmsfuzz::expectReadOrRefuse([&] {
        const relief::DxfDrawing d = relief::parseDxf(velmsfuzz::bytesOf(data, size));
        (void)relief::dxfSkippedText(d);
        if (d.lines.size() + d.texts.size() > 200) return;
        vb::MemoryIo io;
        io.addFolder(QStringLiteral("/f"));
        (void)relief::writeDxfShapes(io, d, QStringLiteral("/f"), QStringLiteral("/f/LIN"), QStringLiteral("/f/PNT"));
    });
    return 0;
}
