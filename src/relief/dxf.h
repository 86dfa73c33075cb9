#pragma once
// DXF drawings to shapefiles: the LINE and POLYLINE entities of the ENTITIES section become a line
// shapefile whose table holds each line's layer code, the TEXT entities a point shapefile whose
// table holds each label. Other entities (LWPOLYLINE and MTEXT among them) are passed over and
// counted.
//
// The drawing is read as what it is, a sequence of (group code line, value line) pairs, in LF or
// CR LF files alike: a value is never taken for a group code, a label keeps its commas and a vertex
// at X = 0 is a vertex like any other. A polyline is closed when bit 1 of its own group 70 is set; a
// polyface mesh is the line of its vertices, its face records (which name vertices) being none.
// A file that is cut off, holds a group code that is not a whole number, or a coordinate that is not
// a number raises vb::Error naming the line, before anything is written.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/vb/io.h"
#include "shpwrite/shptable.h"

namespace relief {

struct DxfLine {
    int16_t layerCode = 0;    // the layer name read as a number ("12A" gives 12, "ROAD" 0)
    std::vector<double> xy;   // X, Y pairs; a closed polyline ends with its first vertex again
};

struct DxfText {
    double x = 0, y = 0;
    QString text;
};

struct DxfDrawing {
    std::vector<DxfLine> lines;  // in the order read
    std::vector<DxfText> texts;
    // Entities of the section that are not converted, by name, with their counts.
    std::map<QString, int64_t> skipped;
};

// The most lines and labels a conversion takes: as many as their tables number.
inline constexpr int64_t kDxfMaxLines = shpwrite::kMaxRows;
inline constexpr int64_t kDxfMaxLabels = shpwrite::kMaxRows;

// The layer code of a layer name: its leading number rounded to a whole one; Overflow (6) naming the
// layer when it lies outside -32768..32767.
int16_t dxfLayerCode(const QString& layer);

// Parses a whole drawing. Text values are UTF-8 when they are valid UTF-8, CP932 otherwise.
DxfDrawing parseDxf(const QByteArray& bytes);

// Reads and parses the file; FileNotFound (53) when it cannot be opened.
DxfDrawing readDxf(vb::Io& io, const QString& path);

// The drawing's line and label counts against kDxfMaxLines and kDxfMaxLabels: SubscriptOutOfRange (9)
// saying which is over.
void checkDxfLimits(const DxfDrawing& drawing);

// A drawing whose fourth character is a line feed (its first line, the group code 0 in three
// columns, ended by LF alone) is read from a copy with CR LF line ends (withCrLf: CR put before
// every LF that has none); any other drawing is read as it is.
bool needsCrLfCopy(const QByteArray& bytes);
QByteArray withCrLf(const QByteArray& bytes);

// The tables of the conversion, each created anew at dbfPath (a file there replaced) and then filled
// with one row a feature, ID counted from 1: the line table ID, 種別 (the layer codes); the label
// table ID, ラベル (40 bytes of text; a UTF-8 table, named so in its .cpg, when some label is a text
// the CP932 tables cannot hold).
void DXFCreateTabl(vb::Io& io, const QString& dbfPath);
void DXFAddData(vb::Io& io, const QString& dbfPath, const DxfDrawing& drawing);
void DXFCreateTabl2(vb::Io& io, const QString& dbfPath, const DxfDrawing& drawing);
void DXFAddData2(vb::Io& io, const QString& dbfPath, const DxfDrawing& drawing);

// A short text of what was skipped ("3 INSERT, 1 CIRCLE"), empty when nothing was.
QString dxfSkippedText(const DxfDrawing& drawing);

}  // namespace relief
