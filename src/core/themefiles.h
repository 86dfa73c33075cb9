#pragma once
// Where a theme's files are. A theme's name (ThemeName) is unique in its view and may differ from
// its file's name (roads2 beside roads); the working copy of a theme under shape edit is named by
// core::WorkCopyName (its WorkName, or the name the program moved it to when another theme's working
// copy or a name the program writes into SPTEMP bears that one). So the files of a theme are always
// found from its record's paths: never from its name, never from WorkName joined to another folder.
#include <QString>

struct ThemeRecord;

namespace core {

// <programFolder>/SPTEMP/<core::WorkCopyName>, without extension: the working copy of a theme under
// shape edit.
QString workCopyBase(const QString& programFolder, const ThemeRecord& t);

// The working copy's table, <base>.dbf of workCopyBase: the shape edit's table, and the
// working table of a table edit.
QString workCopyTable(const QString& programFolder, const ThemeRecord& t);

// The shapefile that holds the theme's features now: under shape edit (EditState 1) its working
// copy, whose .shp FilePath names once the edit has switched to it (a theme created new keeps in
// FilePath the path it is saved to when its edit ends, where nothing is yet); otherwise FilePath.
QString themeShapefile(const QString& programFolder, const ThemeRecord& t);

// The theme's own file: OrgPath while under shape edit (the file the edit goes back to; empty for
// a theme created new, whose FilePath names the path its edit ends at), otherwise FilePath.
QString ownFile(const ThemeRecord& t);

// The table beside a shapefile: the path up to and including the last "." of its file name followed
// by "dbf" ("/d/v1.2/roads.v2.shp" gives "/d/v1.2/roads.v2.dbf"); "" when the file name has no ".".
QString tableBeside(const QString& shpPath);

// The theme's attribute table now: the table beside themeShapefile.
QString themeTable(const QString& programFolder, const ThemeRecord& t);

}  // namespace core
