#pragma once
// The project file and the shared state: what a save takes from VELMM1 and the windows, and what an
// open puts back. The windows themselves (creating each view with "ADDDSP", its place, caption,
// map background and extent, loading its shown themes) are the commands' part.
//
// An open, in the order these functions serve it:
//   ReadResult r = read(io, path);         // before anything is cleared
//   unload the view windows (each deletes the files its themes name); clearTables(m1);
//   m1.ViewCount = 0;
//   applyProject(r, m1, path);             // names, colours; "SUBF5" when r.reached >= Colors
//   for each r.project.views[k - 1]:       // every block begun, complete or not
//       "ADDDSP"; v := m1.ViewCount        // the view just created, never looked up by its name
//       applyView(view, v, m1);            // then the window, the shown themes, the extent
//   a file that did not read whole shows InputErrorMessage.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/programfolder.h"
#include "core/velmm1.h"
#include "platform/vb/io.h"
#include "project/vpj.h"

namespace project {

// What the save reads of one view's tab and map window.
struct ViewWindow {
    int16_t viewNo = 0;               // View_No of the tab's caption
    Place window;                     // the map window's left, top, width and height
    Extent extent;                    // the map's current extent
    double centerX = 0, centerY = 0;  // the map point at the centre of the map control
};

// The project as a save writes it, views in tab order: ProjName and ProjPath as m1 holds them (the
// save sets them first), the main window's place, GlobalColors and ToolbarColors (while the toolbar
// colour dialog is open the save writes its swatches instead: replace them in the result), and for
// each tab its view's ViewRecord and theme slots from 0 up to ThemeCount - 1, ending before the
// first slot whose ThemeName is empty. A project's flags must number the records of the file it
// names as the file is on disk: a theme whose flags number another version of its files than the one
// there now (another program wrote them since the selection was made, core::selFlagsOnDisk, looked
// at through io) is written without a selection. A theme under shape edit is written with its own
// file (OrgPath) as FilePath: the working copy it is drawn from does not outlive the run. Its
// SelFlags number the working copy's records: they are written only while the edit has kept that
// file's records one for one in the working copy (OwnRecordsKept, which the edit's writes keep; a
// point or vertex moved keeps it), and while the own file is still the version the edit began from
// (editing::ownFilesAsEditBegan: another program may have written it anew since, its records in
// another order). After an add, a paste, a delete or any other change of the records the theme is
// written without a selection, never with flags that would select other records of its own file; so
// is a theme created new, which has no file of its own yet.
Project fromState(const VELMM1& m1, const Place& mainWindow, const std::vector<ViewWindow>& tabs, vb::Io& io,
                  const QString& programFolder);

// What open and new empty first: ThemeTable, ThemeCount, MapToolMode, MapEditMode, ViewTable and
// CurTheme. ViewCount goes to 0 once the view windows are unloaded.
void clearTables(VELMM1& m1);

// Names safe to use in this run for the themes of a project read from a file. A project may come
// from anywhere, and the program deletes and writes files named by these names in its own folders:
// - a WorkName or SelLayer that is not a plain file name (a "/" or "\", "..", a control character)
//   is replaced: WorkName by the base name of the theme's FilePath when that is plain, SelLayer
//   (and WorkName otherwise) by a fresh "TMPS" name;
// - a SelLayer that an earlier theme of the project uses (in any letter case) gets a fresh name;
// - a ThemeName that an earlier theme of the same view bears (in any letter case) is numbered as a
//   theme added beside it is (the map, the tree and the sheets find a theme by its name);
// - a SelLayer that a theme of the project bears as its ThemeName or WorkName gets a fresh name: its
//   layer would be taken for the theme's;
// - a ThemeName that the program keeps for a layer of its own (core::ProgramLayerName, or a
//   SelLayer of the project) is numbered as such a theme added is;
// - TmpsNo is raised past the number of every "TMPS" name kept, so a theme added later never shares
//   selection files with a restored one. A fresh name is one that no theme of the project bears in
//   any of these fields and for which filesNamed (when given) is false: no file of the program
//   folder is named so.
void adoptNames(Project& p, int32_t& TmpsNo, const std::function<bool(const QString&)>& filesNamed = {});

// What an open takes before its views: adoptNames (with filesNamed) on the project read;
// GlobalColors and ToolbarColors when they were read whole; and only after a complete read, ProjName
// from the file and ProjPath := the path the user opened, never the one stored in it. After any
// failure both are empty, so that a save asks where to write instead of replacing a file without a
// question.
void applyProject(ReadResult& r, VELMM1& m1, const QString& openedPath,
                  const std::function<bool(const QString&)>& filesNamed = {});

// The themes of a view whose file lies in the program's working folder SPTEMP, which the program
// empties at every exit (ProgramFolder::inWorkFolder): taken out of the view, the refusal of each
// (ProgramFolder::workFolderRefusal) returned. A theme written while under edit (its FilePath the working copy in SPTEMP, its OrgPath
// its own file elsewhere) is no such theme: it stays, on its OrgPath, with nothing selected. The
// themes that stay keep their order.
QStringList dropWorkFolderThemes(View& view, const core::ProgramFolder& folder);

// One view into view number v: ViewTable(v), the theme slots in order (the view's other slots
// emptied, EditState 0), ThemeCount(v) = the number of themes and CurTheme(v) = the slot of the
// last shown theme (Shown = 1) + 1, or 0 without one, as loading the shown themes in slot order
// leaves it.
void applyView(const View& view, int16_t v, VELMM1& m1);

// The project name a save takes from the path it writes: the text from the last "/" up to the
// first "." after it ("/data/a.b.VPJ" gives "a"). A path without "/" leaves the name as it is; a
// path with no "." after its last "/" gives no name, and the save ends there without writing.
struct SaveName {
    enum class Rule { Named, Unchanged, NoExtension };
    Rule rule = Rule::NoExtension;
    QString name;  // Named only
};
SaveName saveName(const QString& path);

// A whole open without windows: clearTables, applyProject, view block k into view number k, and
// ViewCount = the number of views.
void toState(ReadResult& r, VELMM1& m1, const QString& openedPath);

}  // namespace project
