// The project file reader (.VPJ): never throws for anything in the file; what it read is written
// back when it can be, and that must read again.
#include <cstdlib>

#include "fuzz.h"
#include "platform/vb/io.h"
#include "project/vpj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/f"));
    io.put(QStringLiteral("/f/P.VPJ"), velmsfuzz::bytesOf(data, size));
    const project::ReadResult r = project::read(io, QStringLiteral("/f/P.VPJ"));
    if (!r.complete()) return 0;
    // A project read whole writes (or is refused before anything is written) and reads back whole.
    velmsfuzz::expectReadOrRefuse([&] {
        project::write(io, QStringLiteral("/f/Q.VPJ"), r.project);
        if (!project::read(io, QStringLiteral("/f/Q.VPJ")).complete()) std::abort();
    });
    return 0;
}
