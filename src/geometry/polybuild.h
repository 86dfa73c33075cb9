#pragma once
// Polygon building from the line work in the vertex buffer, the headless steps of the drivers
// (the map window's CLEAN_SEC, CLEAN_SEC2, CLEAN_SECREN and CLEAN2 around them).
#include <cstdint>

struct VELMM1;

namespace geometry::cleaning {

// CLEAN_SUB2's buffer step: RingList's rings become the buffer's polygon features (each ring one
// feature of one ring), VertexCount their entries without the last FeatureMark, and the entries up to the old count that the rings do not cover zeroed. False, with
// the buffer zeroed through the old count and VertexCount kept, when RingList holds no ring. Raises
// "Subscript out of range" before changing anything when the rings do not fit into the buffer.
bool RingsToBuffer(VELMM1& m1);

// CLEAN_SUB22's buffer step: entries 0 .. VertexCount zeroed; VertexCount and RingList stay.
void ClearBuffer(VELMM1& m1);

// The whole build without a window, as the drivers run it: duplicate removal, network preparation
// and ring tracing; RingList holds the accepted rings. Returns Kou_hasei.
int16_t BuildPolygons(VELMM1& m1);

}  // namespace geometry::cleaning
