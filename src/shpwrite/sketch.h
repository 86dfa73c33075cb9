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

// printGen of count entries of x, y, written under a scratch name beside genPath and renamed over
// it when complete: a failure raises and leaves the old file as it was.
void printReplacing(vb::Io& io, const QString& genPath, GenKind kind, const double* x, const double* y,
                    int64_t count);

}  // namespace shpwrite
