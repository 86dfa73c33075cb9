#pragma once
// The vertex buffer as the sketch writers print it into a generate file, before the converter turns
// it into a layer's shapefile pair and table.
//
// The data is entries 0 .. VertexCount - 1: the count, not a zero entry, says where it ends, so a
// point or vertex at X = 0 (or at (0, 0)) is ordinary data and entries left past the count are
// never written. In a line or polygon buffer the FeatureMark after the last feature closes it and
// prints nothing: a layer gets no record without vertices from it. Marks in a point buffer are
// printed as points, as the point layout has no marks.
#include <QString>
#include <cstdint>

#include "platform/vb/io.h"
#include "shpwrite/genfile.h"

struct VELMM1;

namespace shpwrite {

// How many entries from 0 the writer prints.
int64_t sketchEntries(const VELMM1& m1, GenKind kind);

// Prints them as the generate file genPath of the kind (first id 1).
void printSketch(vb::Io& io, const QString& genPath, GenKind kind, const VELMM1& m1);

// The text of printSketch held for the converter, which takes its events from the buffer instead of
// reading the file back (ConvertHooks::printed): printed under a scratch name beside genPath
// (path()), which the converter puts in genPath's place (target()) together with the new files;
// removed when that did not happen. Raises as printSketch does.
class SketchPrint {
public:
    SketchPrint(vb::Io& io, const QString& genPath, GenKind kind, const VELMM1& m1);
    ~SketchPrint();
    SketchPrint(const SketchPrint&) = delete;
    SketchPrint& operator=(const SketchPrint&) = delete;

    const QString& path() const { return scratch_; }
    const QString& target() const { return target_; }
    // The printed buffer for the converter while the buffer is as it was printed (the same entries
    // at the same place); after a change (events let run meanwhile) nothing: the converter then
    // reads the file.
    PrintedGen* printed(const VELMM1& m1);

private:
    struct State {
        const double* x = nullptr;
        const double* y = nullptr;
        int64_t count = 0;
        uint64_t digest = 0;
        bool operator==(const State&) const = default;
    };
    static State stateOf(const VELMM1& m1, GenKind kind);

    vb::Io& io_;
    GenKind kind_;
    QString target_, scratch_;
    State printedFrom_;
    PrintedGen printed_;
};

// printGen of count entries of x, y, written under a scratch name beside genPath and renamed over
// it when complete: a failure raises and leaves the old file as it was.
void printReplacing(vb::Io& io, const QString& genPath, GenKind kind, const double* x, const double* y,
                    int64_t count);

}  // namespace shpwrite
