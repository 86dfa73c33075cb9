#pragma once
// The shapefile pair as the converters write it, forward only: the main file (.shp) and its index
// (.shx) of the ESRI shapefile format, shape types 1 (point), 3 (polyline) and 5 (polygon), without
// Z or M values. BE: big-endian 32-bit integer; LE: little-endian 32-bit integer; doubles are
// little-endian IEEE 754. Lengths and offsets count 16-bit words.
//
// Header, 100 bytes, both files:
//    0  BE  file code 9994             24  BE  file length in words (.shx: 50 + 4 x records)
//    4  BE  five zeros (20 bytes)      28  LE  version 1000
//   32  LE  shape type                 36  4 doubles  Xmin, Ymin, Xmax, Ymax (the scan's padded extent)
//   68  32 zero bytes (Z and M ranges)
// Record in the .shp: BE record number (from 1), BE content length in words, then the content:
//   point (10 words)            LE type 1, X, Y
//   polyline / polygon          LE type, box Xmin Ymin Xmax Ymax, LE NumParts, LE NumPoints,
//                               LE first vertex of each part (from 0), the vertices as X, Y
// Index entry, 8 bytes: BE offset of the record in the .shp in words (the first is 50), BE content
// length.
//
// A feature without vertices is a record of NumParts 1 (starting at 0) and NumPoints 0 whose box
// keeps the start values (9999999999, 9999999999, -999999999, -999999999): readers take it for an
// empty line or polygon, and the record still pairs with its table row. A record without shape (the
// null record that the vertex buffer carries, genfile.h) is written as one: 2 words, LE type 0.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/vb/io.h"
#include "shpwrite/outfile.h"

namespace shpwrite {

namespace shp {
inline constexpr int32_t kFileCode = 9994;
inline constexpr int32_t kVersion = 1000;
inline constexpr int32_t kNullShape = 0;
inline constexpr int32_t kPoint = 1;
inline constexpr int32_t kPolyLine = 3;
inline constexpr int32_t kPolygon = 5;
inline constexpr int kHeaderBytes = 100;
inline constexpr int kRecordHeaderBytes = 8;
inline constexpr int32_t kFirstOffset = 50;   // words: the first record follows the header
inline constexpr int32_t kPointWords = 10;    // content of a point record
// The box of a record without vertices.
inline constexpr double kEmptyMin = 9999999999.0;
inline constexpr double kEmptyMax = -999999999.0;
}  // namespace shp

struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The 100 header bytes into out.
void putHeader(char* out, int32_t words, int32_t type, const Box& box);

// Writes the pair forward: both headers first (the .shp's length predicted by the scan), then each
// record and its index entry as it comes. startFinish() checks that the records fill the predicted
// length exactly and starts bringing both files to the device, so that the caller can go on with
// other files meanwhile; finish() waits until they are there.
class PairWriter {
public:
    // Raises Overflow (6) before creating anything when the main file would not fit the format's
    // 32-bit word counts.
    PairWriter(vb::Io& io, const QString& shpPath, const QString& shxPath, int32_t type, int64_t shpWords,
               int64_t records, const Box& box);

    void point(double x, double y);
    // n vertices as X, Y pairs; parts starts (the first 0), np >= 1.
    void feature(const double* xy, int64_t n, const int32_t* starts, int64_t np);
    // A record without shape.
    void null();

    int64_t records() const { return record_; }
    void startFinish();
    void finish();

private:
    void recordHeader(int64_t contentWords);

    std::unique_ptr<ForwardFile> shp_, shx_;
    int32_t type_;
    int64_t predictedWords_, predictedRecords_;
    int64_t offset_ = shp::kFirstOffset;  // words
    int64_t record_ = 0;
};

}  // namespace shpwrite
