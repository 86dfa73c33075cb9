#pragma once
// The converters: a generate file (genfile.h) into a shapefile pair (shpfile.h) and its attribute
// table (shptable.h) at a base path (folder and base name, no extension). One core serves every
// writer of both windows; what differs between the window's converters (Line_Ent, Poly_Ent,
// Point_Ent of the map window and of the main window) is the table step and how END is compared.
//
// The new .shp, .shx and .dbf (and the .dbt of a table with memo texts, named for its table) are
// written under temporary names beside the target (".<base>.<tag>") and renamed over the old files
// only when all are complete (an old .dbt that the new table has no memo field for goes with them),
// so a failure at any point leaves the previous files whole (or no files, for a new layer), the
// view's AppendRows as it was, and raises the error to the caller. The generate file is scanned
// first and every check (a cut-off or garbled file, a layer too large for the format or the table)
// is made before anything is written.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/vb/io.h"
#include "shpwrite/genfile.h"
#include "shpwrite/shptable.h"

struct AppContext;

namespace shpwrite {

// What becomes of the table <base>.dbf.
struct TableStep {
    enum Kind {
        Create,    // CreateTabl and AddData: a new table, rows numbered 1 .. features (blank rows
                   // while *appendRows is not 0)
        Append,    // AddData2 on the table there now (kept while its kind is digitised); *appendRows
                   // is 1 while it runs and 0 once it has completed (as it was if the conversion failed)
        CopyFrom,  // source copied as the table (its .cpg and .dbt too), then AddData2 up to the
                   // feature count
        Restore,   // the point conversions' table restore: source copied as the table (its .cpg and .dbt too),
                   // then blank rows up to one row per feature; with *baseCopyFlag 1 the feature
                   // count is noted in *baseRowCount and the flag cleared
    };
    Kind kind = Create;
    Columns columns = Columns::Plain;  // Create
    QString source;                    // CopyFrom, Restore
    MemoAsker memo;                    // memo rows (Create, Append)
    int16_t* appendRows = nullptr;     // the active view's AppendRows
    int16_t* baseCopyFlag = nullptr;   // Restore: the active view's BaseCopyFlag and BaseRowCount
    int16_t* baseRowCount = nullptr;
    FieldList fields;                  // the field-list variant of every table writer
    // CopyFrom: runs on the copy, still under its temporary name, before its rows are brought up to
    // the feature count (a rewrite drops the rows of deleted features and adds those of pasted ones
    // here, so the table changes together with the pair or not at all).
    std::function<void(vb::Io& io, const QString& dbfPath)> keepRows;
};

struct Converted {
    GenScan scan;                       // the counts: scan.features records and rows
    QString shpPath, shxPath, dbfPath;  // the files as they are now spelled on disk
};

// The core. letEventsRun, when given, runs after each table step, as the windows' converters let
// pending events run there. Raises vb::Error (the file's, the format's or the engine's) with
// nothing changed at the base path.
// genTarget, when given, is where the generate file genPath (printed under a scratch name) goes: it
// takes that place together with the new pair and table, so that a working copy's generate text and
// shapefile change as one, or none of them does (a folder of the generate file's name there fails the
// conversion before anything moves).
Converted convertGen(vb::Io& io, GenKind kind, const QString& genPath, const QString& shpBase,
                     const TableStep& table, Window window = Window::Map,
                     const std::function<void()>& letEventsRun = {}, const QString& genTarget = {});

// The same for a vertex buffer just printed into genPath: the events come from the buffer instead of
// from reading the file back (unless a number's text does not read back; the file is read then).
// The files are those that reading the file gives. The printed file's flush is waited for before
// the new files take the place of the old. The user's files (throughLinks: a save as) are written
// where a symbolic link under their names leads, and the link stays a link (vb::writeTarget); the
// result names them as shpBase does. Otherwise a link under a name is replaced, never followed.
Converted convertGen(vb::Io& io, PrintedGen& printed, const QString& genPath, const QString& shpBase,
                     const TableStep& table, Window window = Window::Map,
                     const std::function<void()>& letEventsRun = {}, const QString& genTarget = {},
                     bool throughLinks = false);

// What the windows hand to their converters.
struct ConvertHooks {
    MemoAsker askMemo;                   // the memo dialog: map window, memo theme in point input
    std::function<void()> letEventsRun;  // the window's event loop
    bool reliefColumns = false;          // Elev_Fld_Flag = 1: the main window's relief table
    PrintedGen* printed = nullptr;       // the buffer printed into the generate file, if it was
    // The view written for; 0 the active view. A writer that lets events run names its view, whose
    // state its table step reads: a tab clicked meanwhile makes another view the active one.
    int16_t view = 0;
    QString genTarget;                   // where the generate file goes with the new files (convertGen)
};

// The table of the window's CreateTabl and AddData: a new table with ID 1 .. features (blank rows
// while the view's AppendRows is not 0; the view is hooks.view, or the active view); the map window's with the memo columns, each row's
// memo asked, while a memo theme is digitised as points (MapEditMode 1, MemoTheme 1), the main
// window's with the relief columns when hooks.reliefColumns.
TableStep createTableStep(AppContext& cx, Window window, const ConvertHooks& hooks);

// The table step of the window's converter of the kind, from the state of the view (hooks.view, or
// the active view):
//   map window: the table at dbfPath is kept and appended to while the view digitises the kind
//     (MapEditMode 1 points, 2 lines, 3 to 5 polygons) and it holds a byte; else a new table, with
//     the memo columns while a memo theme is digitised as points (MapEditMode 1, MemoTheme 1);
//   main window: always a new table, with the relief columns when hooks.reliefColumns;
//   points of either window, while the view's AppendRows is not 0 (an append did not complete): the
//     table restored from the table beside the view's NewThemePath, when that names the current
//     theme's own file and the table is there (a restore from another theme's table would give
//     this theme its rows); otherwise the step above;
//   polygons of either window: while the view's DrwAllFlag is 1, a copy of the program folder's
//     DRWALL.dbf instead.
TableStep tableStepFor(AppContext& cx, Window window, GenKind kind, const QString& dbfPath, const ConvertHooks& hooks);

// Line_Ent, Poly_Ent and Point_Ent of either window: convertGen with the window's table step, on the
// context's Io. A DRWALL copy clears the view's DrwAllFlag once it is in place. The main window
// keeps the table's path (LastDbfPath) from the result.
Converted convertGen(AppContext& cx, Window window, GenKind kind, const QString& genPath, const QString& shpBase,
                     const ConvertHooks& hooks = {});

}  // namespace shpwrite
