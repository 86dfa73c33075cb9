#pragma once
// What closing a view's map window clears and deletes, without a widget.
#include <QStringList>
#include <cstdint>

#include "core/selfiles.h"

struct AppContext;
struct VELMM1;

namespace mapview {

// The files that go with view v's themes (slots 0 to ThemeCount(v), a slot without a WorkName
// naming none), as paths relative to the program folder, in the order they are deleted: per slot
// the selection layer's files (core::SelLayerFiles) with its ".gen", then the working copy
// SPTEMP/<core::WorkCopyName> with ".shp", ".shx", ".gen" and the table's ".dbf", ".dbt" and ".cpg".
// A name that a theme of another view also holds is left out: the other view may be working on
// files of that name. So is a name that is not a plain file name (a path, "." or ".."), and a
// selection layer whose files are a theme's own (core::ThemeFilesIn, asked through io).
QStringList ViewWorkFiles(const VELMM1& m1, vb::Io& io, int16_t v, const QString& programFolder);

// Deletes those of ViewWorkFiles that pass File_Chk.
void DeleteViewWorkFiles(AppContext& cx, int16_t v);

// The files of the shapefile at base (no extension): ".shp", ".shx" and its table's ".dbf", ".dbt"
// and ".cpg" (dbf::kTableFiles).
QStringList ShapefileFiles(const QString& base);

using core::PlainFileName;

// Deletes the files (relative to the program folder) that pass File_Chk and that the program made
// (core::IsMade), beside the program and in SPTEMP alike. Missing files are simply not deleted;
// nothing is reported.
void DeleteProgramFiles(AppContext& cx, const QStringList& names);

// The view's modes and current theme back to 0, and its theme slots 0 to ThemeCount(v) cleared,
// but for OrgPath and the gradation fields, which keep their values.
void ClearView(VELMM1& m1, int16_t v);

// The last view has closed: every view's theme count, themes and view record back to empty and 0,
// and the numbering of views starts again (ViewCount 0).
void ResetAllViews(VELMM1& m1);

}  // namespace mapview
