#pragma once
// The feature clipboard (ClipBuffer) and the paste buffer (PasteBuffer) of the core module: copied
// features with their record numbers and a reference point, and the copies waiting to be appended
// when the theme's working copy is rewritten.
#include <cstdint>

struct VELMM1;

namespace editing {

// CopySub2: ClipX/ClipY := the vertex buffer's entries 0 .. VertexCount (with their marks; one entry
// past the data), ClipCount := VertexCount, ClipRecs := SelList(0 .. SelCount) (one entry past the
// selection too), ClipRecCount := SelCount, ClipBaseX/ClipBaseY := entry 0. PasteX/PasteY and
// PasteRecs get room for one paste of the clip, all zero; PasteCount and PasteRecCount are left
// alone. The vertex buffer, SelList and SelCount are not touched. A SelCount past the end of SelList
// raises SubscriptOutOfRange (9) with the copy made so far.
void copyToClipboard(VELMM1& m1);

// An empty clipboard: a paste of it adds nothing.
void clearClipboard(VELMM1& m1);

// Hari_Point: a copy of the clipboard moved so that its reference point lands on (x, y), queued in
// the paste buffer behind what waits there (a FeatureMark between two sets when marks, for lines
// and polygons); the clip's PartMark and FeatureMark entries are copied unmoved. The record numbers
// follow into PasteRecs. The buffers grow as needed. False, with nothing queued, when the queue would
// hold more entries than the vertex buffer can take behind a theme.
bool queuePaste(VELMM1& m1, double x, double y, bool marks);

// The paste buffer emptied: room for one paste of the clipboard, PasteCount and PasteRecCount 0.
void clearPaste(VELMM1& m1);

}  // namespace editing
