#include "shpwrite/sketch.h"

#include <algorithm>
#include <bit>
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

SketchPrint::State SketchPrint::stateOf(const VELMM1& m1, GenKind kind) {
    State s{m1.VertexX.data(), m1.VertexY.data(), sketchEntries(m1, kind), 0};
    // A digest of the values' bits: any entry changed changes it (as good as certainly).
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(s.count);
    auto mix = [&h](double v) {
        uint64_t b = std::bit_cast<uint64_t>(v);
        b *= 0xBF58476D1CE4E5B9ull;
        h = std::rotl(h ^ b, 27) * 0x94D049BB133111EBull;
    };
    for (int64_t i = 0; i < s.count; ++i) {
        mix(s.x[i]);
        mix(s.y[i]);
    }
    s.digest = h;
    return s;
}

SketchPrint::SketchPrint(vb::Io& io, const QString& genPath, GenKind kind, const VELMM1& m1)
    : io_(io),
      kind_(kind),
      target_(io.resolve(genPath)),
      scratch_(target_ + QStringLiteral(".new")),
      printedFrom_(stateOf(m1, kind)),
      printed_(kind, printedFrom_.x, printedFrom_.y, printedFrom_.count) {
    try {
        printed_.print(io, scratch_, 1);
    } catch (...) {
        io.remove(scratch_);
        throw;
    }
}

SketchPrint::~SketchPrint() {
    // The flush under way ends before the file goes; its failure no longer matters. A file that the
    // converter put in place is no longer there to go.
    try {
        printed_.finishPrint();
    } catch (const vb::Error&) {
    }
    io_.remove(scratch_);
}

PrintedGen* SketchPrint::printed(const VELMM1& m1) {
    if (stateOf(m1, kind_) == printedFrom_) return &printed_;
    // Read back from the file: complete there first.
    printed_.finishPrint();
    return nullptr;
}

void printSketch(vb::Io& io, const QString& genPath, GenKind kind, const VELMM1& m1) {
    printReplacing(io, genPath, kind, m1.VertexX.data(), m1.VertexY.data(), sketchEntries(m1, kind));
}

}  // namespace shpwrite
