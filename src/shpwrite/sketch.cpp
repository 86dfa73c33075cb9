#include "shpwrite/sketch.h"

#include <algorithm>
#include <cerrno>

#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "shpwrite/outfile.h"

namespace shpwrite {

int64_t sketchEntries(const VELMM1& m1, GenKind kind) {
    if (!m1.VertexX.allocated() || !m1.VertexY.allocated()) return 0;
    int64_t n = std::clamp<int64_t>(m1.VertexCount, 0, std::min(m1.VertexX.size(), m1.VertexY.size()));
    if (kind != GenKind::Point && n > 0 && m1.VertexX(n - 1) == FeatureMarkX && m1.VertexY(n - 1) == 0) --n;
    return n;
}

void printReplacing(vb::Io& io, const QString& genPath, GenKind kind, const double* x, const double* y,
                    int64_t count) {
    // Printed beside the old file and renamed over it, so a failed print leaves the old one whole.
    const QString target = io.resolve(genPath);
    const QString fresh = target + QStringLiteral(".new");
    struct Scratch {
        vb::Io& io;
        const QString& path;
        bool kept = false;
        ~Scratch() {
            if (!kept) io.remove(path);
        }
    } scratch{io, fresh};
    printGen(io, fresh, kind, x, y, count);
    errno = 0;
    if (!io.rename(fresh, target)) raiseFileError(errno, vb::err::PathFileAccess, target);
    scratch.kept = true;
}

void printSketch(vb::Io& io, const QString& genPath, GenKind kind, const VELMM1& m1) {
    printReplacing(io, genPath, kind, m1.VertexX.data(), m1.VertexY.data(), sketchEntries(m1, kind));
}

}  // namespace shpwrite
