/*
 * Converts between the network's XY polylines and GEOS geometries through the shared thread
 * context. lineString copies points into a coordinate sequence and builds a line string, multiLine
 * gathers such lines into one collection, and points copies a GEOS sequence back into a Polyline;
 * failures raise VB errors.
 */
#include "geometry/network_geos.h"

#include "platform/vb/error.h"

namespace geometry::cleaning::ngeos {

namespace {

// The reinterpret_casts below read and write each XY as an x, y pair of doubles.
static_assert(sizeof(XY) == 2 * sizeof(double), "points go to GEOS as pairs of doubles");

}  // namespace

Geom lineString(const XY* p, size_t n) {
    GEOSCoordSequence* seq =
        GEOSCoordSeq_copyFromBuffer_r(handle(), reinterpret_cast<const double*>(p), static_cast<unsigned>(n), 0, 0);
    if (!seq) vb::raise(vb::err::OutOfMemory);
    return checked(GEOSGeom_createLineString_r(handle(), seq), "GEOSGeom_createLineString");
}

Geom multiLine(const std::vector<Polyline>& lines) {
    std::vector<GEOSGeometry*> parts;
    parts.reserve(lines.size());
    try {
        for (const Polyline& l : lines) parts.push_back(lineString(l.data(), l.size()).release());
    } catch (...) {
        for (GEOSGeometry* g : parts) GEOSGeom_destroy_r(handle(), g);
        throw;
    }
    // The collection takes the lines over, also when it cannot be made.
    return checked(GEOSGeom_createCollection_r(handle(), GEOS_MULTILINESTRING, parts.data(),
                                               static_cast<unsigned>(parts.size())),
                   "GEOSGeom_createCollection");
}

Polyline points(const GEOSGeometry* g) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(handle(), g);
    unsigned n = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(handle(), seq, &n)) vb::raise(vb::err::InvalidProcedureCall);
    Polyline out(n);
    // An empty sequence has nothing to copy.
    if (n > 0 && !GEOSCoordSeq_copyToBuffer_r(handle(), seq, reinterpret_cast<double*>(out.data()), 0, 0))
        vb::raise(vb::err::InvalidProcedureCall);
    return out;
}

}  // namespace geometry::cleaning::ngeos
