#pragma once
// The vertex buffer as a short text for the selection tests: the point count of each run of
// vertices, "P" for a PartMark, "F" for a FeatureMark, up to the (0, 0) end entry (the fixtures
// have no vertex at (0, 0)) or the end of the buffer.
#include <QString>
#include <QStringList>

#include "core/velmm1.h"

namespace seltest {

inline QString bufferLayout(const VELMM1& m1) {
    QStringList out;
    int run = 0;
    for (int64_t k = 0; k <= m1.VertexX.UBound(); ++k) {
        const double x = m1.VertexX(k), y = m1.VertexY(k);
        const bool end = x == 0 && y == 0;
        const bool mark = y == 0 && (x == FeatureMarkX || x == PartMarkX);
        if (end || mark) {
            if (run > 0) out << QString::number(run);
            run = 0;
            if (end) break;
            out << (x == FeatureMarkX ? "F" : "P");
        } else {
            ++run;
        }
    }
    if (run > 0) out << QString::number(run);
    return out.join(u' ');
}

}  // namespace seltest
