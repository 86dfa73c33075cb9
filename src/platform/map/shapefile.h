#pragma once
// Reading a shapefile (.shp geometry, .shx record index, .dbf attributes) for a map layer.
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
// type differs from the file's or whose coordinates are not finite reads as a null shape. A missing or
// broken index is rebuilt by walking the main file. A header that is not a shapefile's, or a
// multipatch file, raises a vb::Error. Z and M values are ignored.
#include <QString>
#include <QVariant>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/map/shapes.h"
#include "platform/map/spatialindex.h"
#include "platform/vb/io.h"

namespace gis {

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
    // records before the cut, or a table that could not be read at all, which gives none): English
    // text for the message that tells the user.
    virtual QString damage() const { return {}; }
};

// The .dbf beside a shapefile (CP932 text), or nullptr when there is none or it cannot be read.
std::unique_ptr<AttributeTable> openAttributeTable(const QString& dbfPath);

// The geometry of every record in flat arrays, for the search and the renderer.
class LayerData {
public:
    int shpType() const { return shpType_; }      // the file's type code (1, 3, 5, 8, 11, ...)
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

    const AttributeTable* attributes() const { return attrs_.get(); }
    const QString& path() const { return shpPath_; }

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
    int shpType_ = 0;
    int shapeType_ = 0;
    int count_ = 0;
    Rectangle headerBox_{0, 0, -1, -1};
    std::vector<int64_t> walked_;  // record offsets found by walking the main file (no usable index)
    std::unique_ptr<AttributeTable> attrs_;

    mutable std::once_flag loaded_;
    mutable detail::LargeVector<double> boxes_;
    mutable detail::LargeVector<uint32_t> firstPart_;   // count + 1 entries
    mutable detail::LargeVector<uint64_t> partStart_;   // parts + 1 entries, into points_
    mutable detail::LargeVector<Point> points_;
    mutable Rectangle extent_{0, 0, -1, -1};
};

}  // namespace gis
