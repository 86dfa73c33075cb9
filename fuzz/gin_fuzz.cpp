// The gradation break file reader (.GIN); what it reads writes back (or is refused before a byte
// is written) and reads again as the same texts.
#include <cstdlib>

#include "fuzz.h"
#include "platform/vb/io.h"
#include "themes/ginfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/f"));
    io.put(QStringLiteral("/f/B.GIN"), velmsfuzz::bytesOf(data, size));
    velmsfuzz::expectReadOrRefuse([&] {
        const themes::GinContents g = themes::Gin_Read(io, QStringLiteral("/f/B.GIN"));
        if (themes::Gin_Write(io, QStringLiteral("/f/C.GIN"), g.items) != 0) return;
        if (themes::Gin_Read(io, QStringLiteral("/f/C.GIN")).items != g.items) std::abort();
    });
    return 0;
}
