#pragma once
// Shapefile record reading and byte packing of the core module: the file test that guards nearly
// every file operation, the shape type of a shapefile header, the piecewise record readers over
// the shapefile the caller has opened (file number 5), and the big-endian packing that the shapefile
// writer puts in front of each header field.
//
// Record layout read here (offsets in a record, LE little-endian, BE big-endian):
//    0  4  record number, BE             passed over by Rec_Head
//    4  4  content length (words), BE    passed over
//    8  4  shape type, LE                passed over
//   12 32  bounding box, 4 LE doubles    passed over
//   44  4  number of parts, LE            Rec_Head's result
//   48  4  number of points, LE           first Get_Long after Rec_Head
//   52  4  per part: first point index    Get_Long per part, or passed over by Pnt_dou2
//   ..16  per point: X, Y as LE doubles   Pnt_dou2 / Pnt_dou
#include <QString>
#include <cstdint>

#include "platform/vb/io.h"

struct AppContext;
struct VELMM1;

namespace core {

// 1 when the file opens for reading and holds at least one byte; 0 for a missing file, an empty
// one, a folder or one that cannot be read. The name is resolved without regard to case.
int16_t File_Chk(const QString& path, vb::Io& io);

// The low 16 bits of the shape type at byte 32 of the main header (1 point, 3 polyline, 5 polygon);
// 0 when the file cannot be read. Opens read-only and never creates a file.
int16_t Shp_Type(const QString& path, vb::Io& io);

// Reads the first 48 bytes of a record from f5 and returns its number of parts (bytes 44..47).
// A short read raises "input past end of file".
int32_t Rec_Head(vb::IoFile& f5);
// The next 4 bytes of f5 as a LE 32-bit integer.
int32_t Get_Long(vb::IoFile& f5);

// Passes over p bytes (p >= 1), then reads (q - p) / 16 points into RecX/RecY. ReadErr := 0 on
// success, 1 on any failure (no message); the entries written before a failure stay.
void Pnt_dou2(VELMM1& m1, vb::IoFile& f5, const QString& path, int32_t p, int32_t q);
// Reads (q - p) / 16 points into RecX/RecY without passing over anything. On failure shows
// "処理失敗:Pnt_dou" and sets ReadErr := 1; on success ReadErr is left as it was.
void Pnt_dou(AppContext& cx, vb::IoFile& f5, const QString& path, int32_t p, int32_t q);

// Value 0..15 of a hexadecimal digit: "0".."9", "A".."F"; anything else (lower case too) gives 0.
int16_t Hex_Val(const QString& text);
// Pack the value (rounded half to even) big-endian into ByteBuf(0..3), or into ByteBuf(4..7) with
// bytes 0..3 zero. A value above 2147483647 raises Overflow.
void Dbl_Byte4(VELMM1& m1, double value);
void Dbl_Byte8(VELMM1& m1, double value);
// mode 0: ByteBuf(0..3) anew with Dbl_Byte4; mode 1: ByteBuf(0..7) anew with Dbl_Byte8; other modes
// leave ByteBuf. little 1 then puts the value (0..255) into ByteBuf(0) and zeros 1..3. position is
// the caller's bookkeeping and takes no part.
void Byte_Set(VELMM1& m1, int16_t mode, int16_t little, double value, int16_t position);

}  // namespace core
