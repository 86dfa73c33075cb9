#pragma once
// The selection layer of a theme: its selected records (the "1" characters of SelFlags, character i
// for record i) copied out of the theme's shapefile and table into the program folder as
// <SelLayer>.shp, .shx and .dbf, and the selected features into the vertex buffer.
//
// The selection .shp and .shx keep the theme's 100-byte header (shape type and the whole theme's
// box) but for the file length at bytes 24-27; each selected record follows with its new number
// (1, 2, ... in record order, BE) and the source record's length and content unchanged; each index
// entry holds the new record's offset (50 for the first) and its content length, in 16-bit words,
// BE. The .dbf keeps the theme table's header (fields, code page) with the count of the rows copied,
// then those rows byte for byte, in record order; the theme table's memo file and .cpg go beside it
// (dbf::carryCompanions), and a table in CP932 that declares no code page gets the Japanese
// language-driver byte (dbf::markCodePage).
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/vbarray.h"
#include "platform/vb/io.h"

struct ThemeRecord;
struct VELMM1;
namespace gis {
class Layer;
class Layers;
}

namespace selection {

// The flags text of a theme with `records` records: "0" for each (`fill` "1" for all), then "1" at
// each of the first `count` record numbers of `list`. Empty when count is 0. A number outside 1 ..
// records (shapefile and table out of step) raises SubscriptOutOfRange (9).
QString FlagsText(const VbArray<int32_t>& list, int32_t count, int32_t records, char fill = '0');

// The selection lives in the theme's flags; the selection list (SelList, SelCount) and the record
// list (JyoList, JyoCount) follow them. They agree when each list holds every record the flags mark,
// and no other (a record may stand twice: the same feature picked again with a modifier key held).
bool ListsFollowFlags(const VELMM1& m1, const QString& flags);
// Both lists anew from the flags: the marked records in record order. When they are more than
// SelList holds, both lists are left empty (never a part of the selection) and false is returned.
bool ListsFromFlags(VELMM1& m1, const QString& flags);

// Writes the flags into TEMPTXT.TXT in the program folder, one byte each (the scratch copy that the
// program keeps of the last flags it set), under the name core::ScratchName hands out and noted as
// the program's first (core::NoteMade). An empty text leaves the file alone.
void WriteFlagsScratch(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& flags);

// The number of rows of the table beside the shapefile (<path without extension>.dbf), as its header
// counts them (no more than the file holds). A table that cannot be read, or one without rows,
// raises the data engine's error: there is nothing to flag.
int32_t TableRecordCount(vb::Io& io, const QString& shpPath);

// Row i of a theme's table belongs to record i of its shapefile: a table and a shapefile that count
// different records cannot be selected by number. The message that says so, naming the counts and the
// file; empty when the table's `rows` (TableRecordCount) are as many as the records the index holds,
// or when the index cannot be read (the walk then raises its own error).
QString RecordCountMismatch(vb::Io& io, const QString& shpPath, int32_t rows);
// The records of the shapefile as its index (<path without extension>.shx) counts them by its length;
// nothing when the index is not there or shorter than its header.
std::optional<int64_t> IndexedRecords(vb::Io& io, const QString& shpPath);

// The selection layer's file base in the program folder (folder + "/" + SelLayer).
QString SelLayerBase(const QString& programFolder, const ThemeRecord& theme);

// Sel_Buf: the vertex buffer anew (VertexCapacity + 1 entries, VertexCount 0), then the points of
// view v's current theme's selected records in record order, read from the theme's shapefile as it
// is now (core::themeShapefile): a PartMark between the parts of a record and a FeatureMark after
// each line or polygon record, the last one taken back (point files have none). A null record is a
// PartMark alone (isNullRecordEntry). Then Sel_Shp_Write.
//
// The buffer holds no more than its capacity: a selection with more points fills it and stops
// there, and the function returns false; the selection layer's files are written all the same, so
// the highlight shows the whole selection. True when the buffer holds the whole selection.
// A flagged record past the end of the index raises SubscriptOutOfRange (9), a record that the file
// does not hold whole InputPastEnd (62); the selection files are then not written.
bool Sel_Buf(VELMM1& m1, int16_t v, const QString& programFolder, vb::Io& io);

// Sel_Shp_Write: writes the selected records of view v's current theme as <SelLayer>.shp and .shx.
// Nothing is written for an empty SelFlags. Every file of the selection layer goes first
// (core::DeleteSelLayerFiles): the table of an earlier selection never stays beside these records.
void Sel_Shp_Write(VELMM1& m1, int16_t v, const QString& programFolder, vb::Io& io);

// The selection table: <targetDbf> made from the table beside the theme's shapefile, holding its
// header and the rows whose flag is "1" (a row past the end of the flags is not selected). Rows
// marked deleted are passed over without being counted, as the data engine passes over them.
void WriteSelTable(vb::Io& io, const QString& themeShp, const QString& targetDbf, const QString& flags);
// The same with the rows given by number: row r (from 1, in table order) once for every entry of
// `rows` equal to r, so a record whose parts became features of their own has a row for each.
void WriteSelRows(vb::Io& io, const QString& themeShp, const QString& targetDbf, const std::vector<int32_t>& rows);

// Gives the theme of slot `slot` of view v a new selection-layer name (core::NewSelLayer, above every
// number handed out or in use) when its own is empty, not a plain file name, shared with another
// record (a project read back can bring a name that this run has handed out again), or clashes with
// a theme (core::SelLayerClash: a theme's own file added since, a theme of that name). True when the
// name changed; the highlight drawn under the old name then leaves `layers` (the view's map) when
// given: every layer of that name that rides on another, never a layer of a theme that bears it now.
bool UniqueSelLayer(VELMM1& m1, int16_t v, int slot, const QString& programFolder, vb::Io& io,
                    gis::Layers* layers = nullptr);

// What a map shows of a theme's selection. The highlight belongs on the map exactly when the theme
// is there (a layer of its name) and has a flag set: then its selection layer lies above the
// theme's layer, tagged with the flags it was drawn from (TieHighlight). Image themes have none.
enum class Highlight {
    None,   // nothing flagged, or the theme off the map: and no selection layer is there
    Shown,  // the selection layer shows the flags above the theme
    Stale,  // either of the two, but the map does not show it so
};
Highlight HighlightOf(const gis::Layers& layers, const ThemeRecord& theme);
// Whether the theme's highlight belongs on the map: the theme is there (its layer's name compared as
// `cs` says) and has a flag set. A selection layer is put on the map only then.
bool HighlightWanted(const gis::Layers& layers, const ThemeRecord& theme, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// The theme's selection layer `highlight` tied to the theme's layer `base`: it rides on that very
// layer (the map keeps it directly above it, also once the theme is renamed) and is tagged with what
// it shows: the flags, the theme's file it was read from and that layer's serial. When any of them
// changes (a file rewritten by a move or a delete, the theme moved onto its working copy) the
// highlight is drawn anew.
void TieHighlight(gis::Layer& highlight, const gis::Layer& base, const ThemeRecord& theme);

// A selection refused as larger than the selection list's `places`.
QString TooManyMessage(int64_t places);

}  // namespace selection
