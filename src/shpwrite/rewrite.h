#pragma once
// The writers that rebuild a whole layer from the vertex buffer: save as a new shapefile, the whole
// rewrite of a theme's working copy (its table kept in step with the deleted and pasted features),
// the rewrite after vertex, split and cut edits (the table taken again from the theme's source and
// brought up to the feature count), and the relief polygons written at a path the caller gives.
//
// Each prints the buffer's data (entries 0 .. VertexCount - 1, a FeatureMark after the last feature
// left out) as generate text and hands it to the one converter (convert.h). The new
// shapefile, index, table and (for working copies) generate text replace the old ones only when all
// of them are complete: a failure at any point raises the error and leaves the previous files whole,
// or no files where there were none.
#include <QString>
#include <cstdint>
#include <vector>

#include "core/themefiles.h"
#include "platform/vb/io.h"
#include "shpwrite/convert.h"

struct AppContext;
struct ThemeRecord;
struct VELMM1;

namespace shpwrite {

// ---- save as a new shapefile

// The base path (without extension) of the name chosen in the save dialog: the name up to the last
// "." of its file name; a file name without "." (or only a leading one) is the base itself. A "." in
// a folder name never cuts the path.
QString saveAsBase(const QString& chosen);

// The program folder's scratch name of a kind ("PNTTEMP", "LINTEMP", "POLTEMP"): its generate file
// and the map layer that a save removes first.
QString saveAsScratch(GenKind kind);

// Prints the buffer as <programFolder>/<scratch>.gen (lines and polygons numbered from 0; the name as
// core::ScratchName hands it out, noted as the program's), converts it into <base>.shp, .shx and .dbf
// with a new table of one numbered row per shape, written through a symbolic link under a name
// (convertGen's throughLinks), and removes the generate file again, whether the save succeeds or
// fails, unless keepGen.
Converted saveAs(vb::Io& io, VELMM1& m1, GenKind kind, Window window, const QString& programFolder,
                 const QString& chosen, bool keepGen = false);

// ---- working copies (<folder>/<core::WorkCopyName>.gen, .shp, .shx, .dbf)

// The table beside a shapefile (core/themefiles.h).
using core::tableBeside;

// The converter's table as a copy of the table at source (CopyFrom), less the rows numbered in
// `deleted` (1-based, in the order before; repeats and numbers past the end change nothing) and with
// blankRows blank rows added at its end; a table without rows takes the blank rows all the same.
TableStep copiedTable(const QString& source, const std::vector<int32_t>& deleted = {}, int32_t blankRows = 0);

// The whole rewrite of a line or polygon working copy (points take the same table keeping). Its table:
//   EditState 1: the working table itself, carried over the conversion;
//   EditState 0: a copy of the theme's own table (beside FilePath); none there raises FileNotFound;
//   otherwise: the table that the window's converter writes (converterTable).
// From a carried or copied table the rows numbered in `deleted` (1-based, in the order before the
// rewrite; repeats and numbers past the end change nothing) go, and pasteRows blank rows are added at
// its end; a table without rows takes the blank rows all the same.
struct WholeRewrite {
    QString folder;                 // SPTEMP
    GenKind kind = GenKind::Line;
    Window window = Window::Main;
    std::vector<int32_t> deleted;   // DelList(0 .. DelCount - 1)
    int32_t pasteRows = 0;          // PasteRecCount
    TableStep converterTable;
};
Converted rewriteWhole(vb::Io& io, const VELMM1& m1, const ThemeRecord& theme, const WholeRewrite& how);

// The rewrite after a vertex, split or cut edit (map window): the table is the theme's rows as they
// stand — under shape edit the working copy's own table (rows deleted earlier in the edit stay
// gone), or the table beside OrgPath while there is none yet; out of edit the table beside
// FilePath — when it is there; otherwise the table that the window's converter writes. Either way
// it ends with at least one row per feature (rows are added, never removed).
Converted rewriteAfterEdit(vb::Io& io, const VELMM1& m1, const ThemeRecord& theme, GenKind kind,
                           const QString& folder, const TableStep& converterTable);

// Relief polygons (and lines) at a path the caller gives: the buffer as <folder>/<name>.gen, converted
// by the main window's converter of the kind into <folder>/<name>.shp, .shx and .dbf (the relief
// columns while Elev_Fld_Flag is 1). The generate file stays. With a count of 0 or more exactly
// that many entries of the buffer are written; otherwise the buffer's data.
Converted drawNew(AppContext& cx, GenKind kind, const QString& folder, const QString& name, int64_t count = -1);

}  // namespace shpwrite
