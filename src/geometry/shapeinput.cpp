/*
 * Moves theme features between shapefiles, Features lists and the marked vertex buffer. readShapes
 * copies each record's parts into a Feature, and refuses the whole file when the reader skipped
 * any record. loadBuffer and putFeatures lay Features out in VELMM1's vertex arrays with
 * FeatureMark and PartMark entries, and featuresFromMarks reads such a marked list back. A vertex
 * counts as a mark only when its X equals the mark value exactly and its Y is 0; isMarkValue lets
 * putFeatures refuse such a vertex before anything is written.
 */
#include "geometry/shapeinput.h"

#include "core/names.h"
#include "core/velmm1.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"

namespace geometry {

namespace {

// The comparison is exact: a vertex at (mark, 0.0001) is an ordinary vertex.
bool isMark(double x, double y, double mark) { return x == mark && y == 0; }

}  // namespace

Features readShapes(vb::Io& io, const QString& shpPath) {
    // The map's own reader walks each record by its length and type, so files of other programs
    // (null shapes after deletions, Z and M values) read as they are meant.
    const QString base = core::File_Base(shpPath);
    const auto data = gis::LayerData::open(io.resolve(shpPath), io.resolve(base + QStringLiteral(".shx")),
                                           io.resolve(base + QStringLiteral(".dbf")), io);
    data->loadAll();
    // Any record the reader passed over refuses the whole file, so no unread record turns into an
    // empty feature below.
    if (data->skipped().total() > 0)
        vb::raise(vb::err::InvalidProcedureCall,
                  QStringLiteral("%1: %2").arg(shpPath, data->skipped().text()));
    Features out;
    out.reserve(static_cast<size_t>(data->count()));
    for (int i = 0; i < data->count(); ++i) {
        Feature f;
        // A null record stays an empty Feature, so feature i is still record i + 1.
        if (!data->isNull(i)) {
            for (int j = 0; j < data->partCount(i); ++j) {
                int n = 0;
                const gis::Point* p = data->partPoints(i, j, n);
                Part part;
                part.reserve(static_cast<size_t>(n));
                for (int k = 0; k < n; ++k) part.push_back({p[k].X(), p[k].Y()});
                // A part with no points is dropped, so a feature whose parts are all empty reads
                // as null.
                if (!part.empty()) f.parts.push_back(std::move(part));
            }
        }
        out.push_back(std::move(f));
    }
    return out;
}

void loadBuffer(VELMM1& m1, const Features& theme, int16_t shapeKind) {
    core::Buf_Clear(m1);
    m1.SelCount = 0;
    auto put = [&](double x, double y) {
        // Raises once VertexCount has passed VertexCapacity, the buffer's top bound.
        if (m1.VertexCount > m1.VertexCapacity) vb::raise(vb::err::SubscriptOutOfRange);
        core::Buf_Put(m1, x, y);
    };
    for (const Feature& f : theme) {
        if (f.empty()) put(PartMarkX, 0);  // a null feature keeps its place (isNullRecordEntry)
        for (size_t j = 0; j < f.parts.size(); ++j) {
            for (const XY& p : f.parts[j]) put(p.x, p.y);
            if (shapeKind != 0 && j + 1 < f.parts.size()) put(PartMarkX, 0);
        }
        if (shapeKind != 0) put(FeatureMarkX, 0);
    }
    // The last FeatureMark becomes the (0, 0) end entry after the data.
    if (shapeKind != 0 && m1.VertexCount > 0) {
        // For example, two one-part features of 3 points with shapeKind 1 give 3 points, a mark, 3
        // points and a mark, 8 entries in all; the count drops to 7 and entry 7 becomes (0, 0).
        --m1.VertexCount;
        m1.VertexX(m1.VertexCount) = 0;
        m1.VertexY(m1.VertexCount) = 0;
    }
}

bool isMarkValue(XY p) { return isMark(p.x, p.y, FeatureMarkX) || isMark(p.x, p.y, PartMarkX); }

Features featuresFromMarks(const double* x, const double* y, int64_t count) {
    Features out;
    Feature f;
    Part part;
    auto endPart = [&] {
        if (!part.empty()) f.parts.push_back(std::move(part));
        part.clear();
    };
    auto endFeature = [&] {
        endPart();
        // Two marks in a row leave f empty, and nothing is added for it.
        if (!f.empty()) out.push_back(std::move(f));
        f = {};
    };
    for (int64_t i = 0; i < count; ++i) {
        if (isMark(x[i], y[i], FeatureMarkX)) {
            endFeature();
        } else if (isMark(x[i], y[i], PartMarkX)) {
            endPart();
        } else {
            part.push_back({x[i], y[i]});
        }
    }
    endFeature();
    return out;
}

void putFeatures(VELMM1& m1, const Features& theme, int16_t shapeKind) {
    // An upper bound, not an exact count: one for the end entry, one per null feature, each part's
    // points plus a mark, and a mark per feature, whatever shapeKind is.
    int64_t needed = 1;
    for (size_t i = 0; i < theme.size(); ++i) {
        const Feature& f = theme[i];
        if (f.empty()) ++needed;
        for (const Part& part : f.parts) {
            needed += static_cast<int64_t>(part.size()) + 1;
            for (const XY& p : part)
                if (isMarkValue(p))
                    vb::raise(vb::err::InvalidProcedureCall,
                              QStringLiteral("図形 %1 に (%2, %3) の頂点があります。この頂点はシェープファイルに書き込めません")
                                  .arg(i + 1)
                                  .arg(p.x, 0, 'f', 0)
                                  .arg(p.y));
        }
        ++needed;
    }
    // Bounds 0 .. VertexCapacity hold VertexCapacity + 1 entries. Checking here, before ReDim,
    // leaves the buffer as it was when it raises, and put below relies on this check, having none
    // of its own.
    if (needed > static_cast<int64_t>(m1.VertexCapacity) + 1) vb::raise(vb::err::SubscriptOutOfRange);
    m1.VertexX.ReDim(0, m1.VertexCapacity);
    m1.VertexY.ReDim(0, m1.VertexCapacity);
    int32_t n = 0;
    auto put = [&](double x, double y) {
        m1.VertexX(n) = x;
        m1.VertexY(n) = y;
        ++n;
    };
    for (size_t i = 0; i < theme.size(); ++i) {
        // Marks go only between features and between parts, so the data ends on a vertex or on a
        // null feature's PartMark.
        if (i > 0 && shapeKind != 0) put(FeatureMarkX, 0);
        const Feature& f = theme[i];
        if (f.empty()) put(PartMarkX, 0);  // a null feature keeps its place (isNullRecordEntry)
        for (size_t j = 0; j < f.parts.size(); ++j) {
            if (j > 0 && shapeKind != 0) put(PartMarkX, 0);
            for (const XY& p : f.parts[j]) put(p.x, p.y);
        }
    }
    m1.VertexCount = n;  // the (0, 0) after the data is the array's own zero
}

}  // namespace geometry
