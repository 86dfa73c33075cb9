#pragma once
// The frame the split, cut and donut operations share: which records of the theme the features of
// the clipboard are, and how the pieces of each go back into the theme. The first piece of a feature
// takes its record's place and keeps its attribute row; every further piece becomes a new feature
// at the end of the theme with a blank row; a feature cut away entirely stays in its place as an
// empty (null) feature, so that it keeps its row and the records after it keep their numbers.
//
// The clipboard holds the features as they were copied. A feature goes back only into the record
// that still holds exactly that geometry: a second cut with the same clipboard after the record was
// split (or a clipboard of several features in another order than the selection) would otherwise
// write old geometry over new, or the same geometry twice.
#include <cstdint>
#include <vector>

#include "geometry/shapeinput.h"

struct VELMM1;

namespace geometry {

struct Edited {
    int32_t record = 0;  // 1-based
    Feature feature;
};

// The clipboard's features (ClipX, ClipY, entries 0 .. ClipCount - 1) with the records that hold
// them: each is looked for first among the selected records (SelList(0 .. SelCount - 1), or
// SelList(0) when SelCount is 0), then among all records, each record taken once. A clipboard
// feature that no record holds is left out.
std::vector<Edited> clipboardFeatures(const VELMM1& m1, const Features& theme);

struct Replacement {
    int32_t record = 0;  // 1-based
    Features pieces;     // empty: the feature was cut away
};

struct Merged {
    Features theme;
    int32_t appended = 0;  // features (and blank rows) added at the end
};

// The theme with the replacements made: each record's first piece in its place, the further pieces
// appended after the theme's last feature in the order of the replacements; a record without pieces
// becomes an empty feature in its place. A record outside the theme raises SubscriptOutOfRange (9).
Merged mergePieces(Features theme, const std::vector<Replacement>& replacements);

// BunL1_sec: the vertex buffer's entries 0 .. VertexCount into the clipboard (ClipCount :=
// VertexCount), and the cut shape cleared (CutLineX, CutLineY with bounds 0 .. 2, CutCount 0).
void BunL1_sec(VELMM1& m1);

}  // namespace geometry
