#pragma once
// The record walks of the feature edits: each reads the whole shapefile of the theme under edit
// again, changes what the edit changes while copying, and leaves the result in the vertex buffer for
// the whole rewrite of the working copy.
//
// Records are read through the map engine's length-checked reader, so a record's number is always
// its place in the file. A file whose records cannot all be carried over whole (a damaged record) is
// refused before anything is read into the buffer: its table rows pair with the records by position,
// and a rewrite that dropped one record would pair every later row with the wrong shape. A record
// without shape is carried over in its place. A file that the rewrites cannot write back as it is (a
// type with Z or M values, multipoints, records of another type than its header's) never comes to a
// walk: the edit is refused where it begins (refusesShapeEdit, workcopy.h).
//
// Vertex buffer layout (the in-band marks of velmm1.h): a line or polygon record is its parts'
// vertices in file order, a PartMark between two parts and a FeatureMark after the last; a point
// record is one entry; a record without shape is a PartMark alone (and its FeatureMark). Features
// waiting in the paste buffer follow the records. For lines and polygons the final FeatureMark
// becomes the (0, 0) end entry after the data (not counted).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/map/shapes.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/io.h"

struct VELMM1;

namespace gis {
class LayerData;
}

namespace editing {

// Records done and records in all, after each record.
using Progress = std::function<void(int32_t done, int32_t total)>;

// The theme's shapefile opened for an edit. refusal is "" when every record can be carried over,
// else the message that tells the user why the edit does not run. Which types of file an edit takes
// at all is decided where the edit begins (refusesShapeEdit, workcopy.h), before any walk.
struct ThemeFile {
    std::shared_ptr<gis::LayerData> data;
    QString refusal;
};
// A missing or unreadable file raises its reading error (53, 75).
ThemeFile openThemeFile(const QString& shpPath, vb::Io& io);

// What a walk did: refused (with the reason, nothing read into the buffer) or done.
struct WalkOutcome {
    QString refusal;
    int32_t records = 0;   // records in the file
    int32_t changed = 0;   // vertices moved, added or removed; records left out
    // Done: the version of the files read, as they were before the walk read them and still were
    // once it had (gis::LayerData::version); none when they were written meanwhile, whose records
    // the walk may have read in part from each version. Record numbers that the walk acted on (the
    // features left out, the points moved) name those records only when they were found in that
    // version.
    gis::ShapefileVersion version;
    bool ok() const { return refusal.isEmpty(); }
};

// ---- vertex edits (every record of the file, not only the feature the edit started on)

enum class VertexEdit {
    Move,    // every vertex at `at` goes to `to`
    Add,     // `to` goes between the two ends of every segment from `at` to `other` (either way round)
    Delete,  // every vertex at `at` goes; a ring that loses its first vertex is closed again
};
struct VertexChange {
    VertexEdit what = VertexEdit::Move;
    gis::Point at;
    gis::Point other;
    gis::Point to;
};

// The re-read of Node_Add_Sub, Node_Del_Sub and ZUKEI_MOVE: SelCount := 0; the buffer anew with every
// record, the change applied, the paste buffer behind.
// A delete that would leave a line with fewer than two vertices or a ring with fewer than four is
// refused. Point files take the move only (a point is its one vertex).
WalkOutcome rereadWithChange(VELMM1& m1, const QString& shpPath, int16_t shapeKind, const VertexChange& change,
                             vb::Io& io = vb::Io::disk(), const Progress& progress = {});

// ---- whole records left out (the deletes and the paste)

// The re-read of ZUKEI_DEL, POINT_DEL and Harituke: SelCount := 0; the buffer anew with every record
// whose number is not listed, the paste buffer behind.
WalkOutcome rereadWithout(VELMM1& m1, const QString& shpPath, int16_t shapeKind, const std::vector<int32_t>& leftOut,
                          vb::Io& io = vb::Io::disk(), const Progress& progress = {});

// ---- point moves

// The re-read of POINT_PNT and POINT_MOV (point files): every point in record order, the points
// numbered in `moved` at `to` when it is given; the paste buffer behind. flags gets one character per
// record, "1" for the numbers in `marked`. SelList and SelCount are left alone.
WalkOutcome rereadPoints(VELMM1& m1, const QString& shpPath, const std::vector<int32_t>& moved, const gis::Point* to,
                         const std::vector<int32_t>& marked, QString& flags, vb::Io& io = vb::Io::disk(),
                         const Progress& progress = {});

// ---- the vertex markers and segments of the edited features

enum class VertexLayout {
    Markers,   // the vertices, then one FeatureMark that VertexCount does not count: marker k is entry k - 1
    Segments,  // each segment of a part as start, end, FeatureMark: segment k is entries 3k - 3 and 3k - 2
};
// The vertices of the listed records (ZUKEI_PNT, ZUKEI_LIN) into the buffer anew; other records are
// passed over. A record that cannot be read adds nothing.
void gatherVertices(VELMM1& m1, const QString& shpPath, const std::vector<int32_t>& records, VertexLayout layout,
                    vb::Io& io = vb::Io::disk(), const Progress& progress = {});

}  // namespace editing
