#pragma once
// Reading a shapefile (.shp geometry, .shx record index, .dbf attributes) for a map layer. The byte
// layout is spelled out as named offsets in shapefile.cpp; in short:
//
// Main file (.shp) and index (.shx) both start with a 100-byte header:
//   0  int32 BE  file code 9994         24 int32 BE  file length in 16-bit words
//   28 int32 LE  version 1000           32 int32 LE  shape type
//   36 4 x double LE  Xmin Ymin Xmax Ymax, then Z and M ranges (unused here)
// A .shp record: int32 BE record number, int32 BE content length in words, then the content
// (int32 LE shape type, ...). A .shx record: int32 BE offset in words, int32 BE content length.
//
// Bad input is read as far as it is sound: a record whose index entry points outside the file, whose
// length runs past the end, whose counts do not fit its length, whose part list is out of order, whose
// type differs from the file's or whose coordinates are not finite (or beyond kMaxCoordinate) reads
// as a null shape, and is counted in skipped(). A missing, unopenable or broken index is rebuilt by
// walking the main file. A header that is not a shapefile's, or a multipatch file, raises a
// vb::Error. Z and M values are ignored.
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/map/shapes.h"
#include "platform/map/shapeversion.h"
#include "platform/map/spatialindex.h"
#include "platform/vb/io.h"

namespace gis {

// Shape type codes of the format (the main file's header and the start of each record's content).
namespace shp {
constexpr int kNull = 0;
constexpr int kPoint = 1;
constexpr int kPolyLine = 3;
constexpr int kPolygon = 5;
constexpr int kMultiPoint = 8;
// With Z (and M) values: read for X and Y.
constexpr int kPointZ = 11;
constexpr int kPolyLineZ = 13;
constexpr int kPolygonZ = 15;
constexpr int kMultiPointZ = 18;
// With M values: read for X and Y.
constexpr int kPointM = 21;
constexpr int kPolyLineM = 23;
constexpr int kPolygonM = 25;
constexpr int kMultiPointM = 28;
// Refused: surfaces made of patches have no place on a flat map.
constexpr int kMultiPatch = 31;

// The type without its Z or M values (kPoint, kPolyLine, kPolygon, kMultiPoint); 0 for a null
// shape, a multipatch or an unknown code.
constexpr int baseType(int t) {
    switch (t) {
    case kPoint: case kPointZ: case kPointM: return kPoint;
    case kPolyLine: case kPolyLineZ: case kPolyLineM: return kPolyLine;
    case kPolygon: case kPolygonZ: case kPolygonM: return kPolygon;
    case kMultiPoint: case kMultiPointZ: case kMultiPointM: return kMultiPoint;
    default: return 0;
    }
}

// The theme's shape kind of a type code: 0 point, 1 line, 2 polygon, -1 anything else
// (multipoints and files of no known type).
constexpr int kindOf(int t) {
    switch (baseType(t)) {
    case kPoint: return 0;
    case kPolyLine: return 1;
    case kPolygon: return 2;
    default: return -1;
    }
}
}  // namespace shp

// Coordinates beyond this (either sign) read as unsound: no map unit comes near it, and the widths,
// scales and pixel positions of a view that held such a point would overflow or lose every other
// feature in one pixel (the format's own "no data" marks for measures start at -1e38).
constexpr double kMaxCoordinate = 1e38;

// The records of a layer that read as null because they were unsound (null shapes in the file are
// not counted), by reason, with the numbers (1-based, as the file numbers them) of the first few.
class SkippedRecords {
public:
    enum Reason {
        Misplaced,       // the index entry points outside the main file, or cannot be read
        Truncated,       // the record runs past the end of the file or is too short for its type
        OtherType,       // its shape type differs from the file's
        BadCounts,       // its part or point counts do not fit its length
        BadParts,        // its part list does not start at 0 and ascend within the points
        BadCoordinates,  // a coordinate that is not finite or beyond kMaxCoordinate
        Repeated,        // the index points it at bytes already read past twice the file's size
        Unreadable,      // the main file could not be opened again to read the geometry
    };
    static constexpr int kReasons = Unreadable + 1;
    static constexpr int kFirstKept = 5;

    int total() const { return total_; }
    int count(Reason why) const { return reasons_[why].count; }
    // The first kFirstKept record numbers skipped for the reason, ascending.
    const std::vector<int>& first(Reason why) const { return reasons_[why].first; }
    // For a message, in Japanese: the total, then each reason with its count and first record
    // numbers ("読めずに飛ばしたレコード 2件：途中で切れているもの 1件（#6）／..."). Empty when none.
    QString text() const;

    void add(Reason why, int record);

private:
    struct Entry {
        int count = 0;
        std::vector<int> first;
    };
    std::array<Entry, kReasons> reasons_;
    int total_ = 0;
};

// The attribute table of a layer (row k belongs to shape record k).
class AttributeTable {
public:
    virtual ~AttributeTable() = default;
    virtual int recordCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual int fieldType(int field) const = 0;  // the data engine's type code (10 text, 7 double...)
    // Null for a blank value or a record past the end of the table.
    virtual QVariant value(int record, int field) const = 0;
    // Empty when the table was read whole; else why it was not (a file cut short, which gives the
    // records before the cut, or a table that could not be read at all, which gives none), in
    // Japanese for the message that tells the user.
    virtual QString damage() const { return {}; }
};

// The .dbf beside a shapefile (CP932 text), read through io (which must outlive the table), or
// nullptr when there is none. A table that cannot be read has no fields and no rows.
std::unique_ptr<AttributeTable> openAttributeTable(const QString& dbfPath, vb::Io& io = vb::Io::disk());

// The geometry of every record in flat arrays, for the search and the renderer.
class LayerData {
public:
    int shpType() const { return shpType_; }      // the file's type code (shp::kPoint, ...)
    int shapeType() const { return shapeType_; }  // 21 point, 22 line, 23 polygon, 24 multipoint
    int count() const { return count_; }          // records, null ones included

    // The bounding box of all non-null features; invalid when there is none. Reads the header's
    // box when it is sound, so opening stays cheap.
    Rectangle extent() const;

    // Per feature (index 0-based). Loading the geometry happens once, on the first of these calls.
    bool isNull(int i) const;
    Rectangle box(int i) const;  // invalid for a null feature
    int partCount(int i) const;
    // The points of part j of feature i: a pointer to pointCount consecutive points.
    const Point* partPoints(int i, int j, int& pointCount) const;
    Shape shape(int i) const;  // Point, Points (multipoint), Line or Polygon; empty when null
    // Boxes as four doubles per feature (xmin, ymin, xmax, ymax); NaN for null features.
    const detail::LargeVector<double>& boxes() const;

    // The records read as null because they were unsound; loads the geometry.
    const SkippedRecords& skipped() const;

    const AttributeTable* attributes() const { return attrs_.get(); }
    const QString& path() const { return shpPath_; }

    // Whether a file read here (the .shp, and the .shx and .dbf given to open) is no longer as it was
    // when open looked at it: written, replaced or gone since, or on a medium mounted again
    // (vb::Io::Stat::Version::same). One stat each; an Io that tells no versions tells no change.
    bool filesChanged() const;
    // The version of the .shp, .shx and .dbf given to open, as each was just before it was read
    // (unknown for one not given): the version whose records these are, or an older one than that
    // when a file was written while it was read.
    ShapefileVersion version() const;

    // Reads the header and the index (and the attribute table's header); the geometry waits until
    // it is needed. io must outlive the data.
    static std::shared_ptr<LayerData> open(const QString& shpPath, const QString& shxPath,
                                           const QString& dbfPath, vb::Io& io = vb::Io::disk());
    // Everything at once, for tests of the reading.
    void loadAll() const { ensureLoaded(); }

private:
    void ensureLoaded() const;
    void load() const;

    QString shpPath_, shxPath_;
    vb::Io* io_ = nullptr;
    // Each file given to open, as it was just before it was read.
    struct ReadFile {
        QString path;
        vb::Io::Stat::Version version;
    };
    std::array<ReadFile, 3> read_;
    int shpType_ = 0;
    int shapeType_ = 0;
    int count_ = 0;
    Rectangle headerBox_{0, 0, -1, -1};
    std::vector<int64_t> walked_;  // record offsets found by walking the main file (no usable index)
    std::unique_ptr<AttributeTable> attrs_;
    mutable SkippedRecords skipped_;

    mutable std::once_flag loaded_;
    mutable detail::LargeVector<double> boxes_;
    mutable detail::LargeVector<uint32_t> firstPart_;   // count + 1 entries
    mutable detail::LargeVector<uint64_t> partStart_;   // parts + 1 entries, into points_
    mutable detail::LargeVector<Point> points_;
    mutable Rectangle extent_{0, 0, -1, -1};
};

}  // namespace gis
