#pragma once
// Selections made by reading a theme's shapefile record by record rather than asking the map: by a
// rectangle, by a click, by a list of record numbers, the whole theme; the taken records go into the
// vertex buffer and, where the operation selects, into SelList, SelCount and the theme's SelFlags.
//
// Records are read through the map engine's length-checked reader (gis::LayerData), so a record
// number is always the record's place in the file (1 for the first), whatever comes before it. A
// null shape, a damaged record, or a record of another shape kind than the theme's is stepped over
// and counted; the walk goes on with the next record, and the count comes back to be told.
//
// Vertex buffer layout (the in-band marks of velmm1.h): a taken line or polygon record is its parts'
// vertices in file order, either one feature (a PartMark between two parts and a FeatureMark after
// the last, so the record keeps its rings and holes) or a feature per part (a FeatureMark after every
// part); a taken point is one entry and no mark. The final FeatureMark of a run becomes the (0, 0)
// end entry after the data, which VertexCount does not count.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/map/shapes.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/io.h"

struct VELMM1;

namespace gis {
class LayerData;
}

namespace selection {

// What a walk read and what it stepped over.
struct WalkReport {
    // The version of the files the records were read from, as they were just before the walk read
    // them (gis::LayerData::version): the version whose records the numbers name.
    gis::ShapefileVersion version;
    int32_t records = 0;     // records in the file, numbered from 1
    int32_t taken = 0;       // records copied into the vertex buffer
    int32_t nulls = 0;       // null shapes (a record with no geometry)
    int32_t unsound = 0;     // records that could not be read (damaged)
    int32_t unexpected = 0;  // records of another shape kind than the theme's
    QString unsoundDetail;   // which, and why (the reader's account)
    // The record number of each feature the buffer holds (each point of a point walk), in buffer
    // order: the rows that belong to the features written from it.
    std::vector<int32_t> featureRecords;

    bool clean() const { return nulls == 0 && unsound == 0 && unexpected == 0; }
    // For the user: "" when nothing was stepped over.
    QString notice() const;
};

// How the parts of a taken line record enter the buffer.
enum class PartLayout {
    OneFeature,      // PartMark between parts: the record stays one feature
    FeaturePerPart,  // a FeatureMark after every part: each part a feature of its own
};

// What a walk does to the selection of the theme.
enum class SelectionUpdate {
    None,     // SelCount := 0, SelList's entries and SelFlags untouched (the whole theme is read)
    Replace,  // SelList := the taken records; SelFlags one character per record
    Add,      // the taken records not listed yet are appended to SelList; SelFlags as Replace
};

struct GatherOptions {
    int16_t shapeKind = 2;          // 0 point, 1 line, 2 polygon: the records read
    int16_t markKind = -1;          // the theme's kind, whose lines and polygons get marks (0: none);
                                    // -1: shapeKind's
    bool polygonsAsLines = false;   // a line walk reads polygon records as their rings too
    PartLayout layout = PartLayout::OneFeature;
    SelectionUpdate selection = SelectionUpdate::Replace;
    bool endEntry = true;           // the final FeatureMark becomes the (0, 0) end entry, not counted
};

// Is record `index` (0-based) of the data taken? Its number is index + 1.
using Taker = std::function<bool(const gis::LayerData& data, int index)>;
// Is part `part` of record `index` taken? Once a part of a record is taken, every later part of it
// is taken too, without asking; the parts before the first taken one stay out of the buffer.
using PartTaker = std::function<bool(const gis::LayerData& data, int index, int part)>;
// Records done and records in all, after each record.
using Progress = std::function<void(int32_t done, int32_t total)>;

// Reads the shapefile and copies the taken records into a fresh vertex buffer (VertexCapacity + 1
// entries); when the walk selects, selFlags (if given: the flags the caller sets as the theme's)
// gets one character per record, "1" for a taken one, as the walk goes. A missing or unreadable file
// raises its reading error (53, 75); a buffer that the taken records overflow raises
// SubscriptOutOfRange (9), as does a 100002nd SelList entry; what was built up to then stays.
WalkReport gatherRecords(VELMM1& m1, const QString& shpPath, const GatherOptions& options, const Taker& take,
                         QString* selFlags, vb::Io& io = vb::Io::disk(), const Progress& progress = {});
// The same, deciding part by part: a record is taken when any of its parts is.
WalkReport gatherRecords(VELMM1& m1, const QString& shpPath, const GatherOptions& options, const PartTaker& take,
                         QString* selFlags, vb::Io& io = vb::Io::disk(), const Progress& progress = {});

// The rectangle of a record-reading selection: SelRect's order, Y values top and bottom.
struct SelRectangle {
    double top = 0, bottom = 0, left = 0, right = 0;
};

// Whether the segment from a to b shares a point with the rectangle, its sides included; a
// segment lying along a side counts.
bool segmentMeetsRect(const gis::Point& a, const gis::Point& b, const SelRectangle& r);
// Whether the point lies inside the polygon record (rings taken even-odd, so a hole is outside).
bool pointInPolygon(const gis::LayerData& data, int index, const gis::Point& p);
// Whether part `part` of record `index` shares a point with the rectangle: a point inside it (sides
// included); a line or ring with a vertex in it or an edge meeting it.
bool partMeetsRect(const gis::LayerData& data, int index, int part, const SelRectangle& r);
// Whether record `index` shares a point with the rectangle: one of its parts does, or, for polygons,
// the rectangle lies inside the polygon.
bool recordMeetsRect(const gis::LayerData& data, int index, const SelRectangle& r, bool polygon);

// The taker of a rectangle selection (Detl_Make, Detl_Make2, Detl_Make3), part by part: every part
// of a record whose number is among the corner ids (0 for none) or already in SelList (so an added
// rectangle keeps the earlier selection in the buffer), or of a polygon that holds the rectangle
// inside it; otherwise the parts the rectangle meets.
PartTaker rectangleTaker(const VELMM1& m1, const SelRectangle& r, int16_t shapeKind, const std::vector<int32_t>& ids);

// The taker of a record-list selection: every record (all), else those whose numbers are listed.
Taker listTaker(const std::vector<int32_t>& numbers, bool all);

// The representative point of polygon record `index`: on the horizontal line through the middle of
// its largest ring (by box width plus height), halfway across the widest stretch of that line that
// lies inside the polygon (holes and the other rings counted), so the point lies inside it; the
// middle of that ring's box when the line finds no such stretch (a ring without area). None for a
// null record.
std::optional<gis::Point> representativePoint(const gis::LayerData& data, int index);

// DAIHYOU's walk: the representative point of every polygon record of the file into a fresh vertex
// buffer (entry k for the (k+1)-th point, no marks) and the record numbers into DaiRecList (from 0,
// DaiRecCount); a record without a point is stepped over and counted as null or unsound. A file of
// another shape kind gives no points and counts every record as unexpected. Limits and errors as
// gatherRecords.
WalkReport representativePoints(VELMM1& m1, const QString& shpPath, vb::Io& io = vb::Io::disk(),
                                const Progress& progress = {});

}  // namespace selection
