// The DXF reader of the relief conversion; a small drawing that reads has its line and label tables
// made in memory as the conversion makes them.
#include "fuzz.h"
#include "platform/vb/io.h"
#include "relief/dxf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmsfuzz::expectReadOrRefuse([&] {
        const relief::DxfDrawing d = relief::parseDxf(velmsfuzz::bytesOf(data, size));
        (void)relief::dxfSkippedText(d);
        relief::checkDxfLimits(d);
        if (d.lines.size() + d.texts.size() > 200) return;
        vb::MemoryIo io;
        io.addFolder(QStringLiteral("/f"));
        relief::DXFCreateTabl(io, QStringLiteral("/f/LIN.dbf"));
        relief::DXFAddData(io, QStringLiteral("/f/LIN.dbf"), d);
        relief::DXFCreateTabl2(io, QStringLiteral("/f/PNT.dbf"), d);
        relief::DXFAddData2(io, QStringLiteral("/f/PNT.dbf"), d);
    });
    return 0;
}
