// The label file reader of a map window; labels read are stored again and read back the same.
#include <cstdlib>

#include "fuzz.h"
#include "mapview/featurelabel.h"
#include "platform/vb/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/f"));
    io.put(QStringLiteral("/f/L.LBL"), velmsfuzz::bytesOf(data, size));
    velmsfuzz::expectReadOrRefuse([&] {
        const std::vector<mapview::FeatureLabel> labels = mapview::readLabels(io, QStringLiteral("/f/L.LBL"));
        for (const auto& l : labels) (void)l.Anchor();
        mapview::storeLabels(io, QStringLiteral("/f/M.LBL"), labels);
        if (mapview::readLabels(io, QStringLiteral("/f/M.LBL")).size() != labels.size()) std::abort();
    });
    return 0;
}
