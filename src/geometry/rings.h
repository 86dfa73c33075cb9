#pragma once
// Ring tracing of polygon building: the faces of the prepared network (geometry/network.h) as
// rings in RingList, and the small procedures of the trace buffer.
//
// A face is a region of the plane that the network's edges enclose and that no edge crosses:
// every face of the network is found, whatever its number of points or of neighbours, and a face
// that encloses an island of the network keeps that island as a hole. In RingList each face is its
// outer ring running clockwise (Y up), then for each island a PartMark and the island's ring running
// counter-clockwise, then a FeatureMark; every ring is closed (its first point repeated last).
#include <cstdint>
#include <vector>

#include "geometry/network.h"

struct VELMM1;

namespace geometry::cleaning {

struct Face {
    Polyline shell;               // closed, clockwise
    std::vector<Polyline> holes;  // closed, counter-clockwise
};

// The faces of the network's edges (NetworkEdges), in the order GEOS's polygonizer gives them.
// Raises "Invalid procedure call" when GEOS fails.
std::vector<Face> NetworkFaces(const VELMM1& m1);

// The faces of the edges given.
std::vector<Face> FacesOf(const std::vector<Polyline>& edges);

// RingList made anew for the faces (CLEAN_SUB1's result); TraceCount 0.
void TraceRings(VELMM1& m1);
// The faces appended to RingList as it stands (RingList made when it has none).
void AppendFaces(VELMM1& m1, const std::vector<Face>& faces);

// The turn at P2 of the path P1, P2, P3: whole degrees clockwise, 0 to 359 (0 straight on, 90 a
// right angle to the right, 270 to the left), from the truncated bearings of the two legs.
double CLN(double p1x, double p1y, double p2x, double p2y, double p3x, double p3y);

// Trace buffer procedures: the ring reversed in place (its FeatureMark stays last); the trace
// buffer appended to RingList; the trace buffer zeroed through one entry past its count and its
// count set to 0.
void Sort_Clean(VELMM1& m1);
void CNV_CLEANTBL(VELMM1& m1);
void CLEAN_TBLCLS(VELMM1& m1);

}  // namespace geometry::cleaning
