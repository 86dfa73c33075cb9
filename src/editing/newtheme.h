#pragma once
// New themes: an empty point, line, polygon or memo theme that exists at first only as a record at
// the top of a view's list, already under shape edit, hidden, in the edit colour, and pointing at a
// shapefile that does not exist yet. The first feature digitised into it writes its working copy in
// SPTEMP; ending the edit copies that to the chosen path.
//
// The main window's SINKI and SINKI2 ask the kind and the file and then call these; nothing here
// shows a window.
#include <QString>
#include <cstdint>

#include "platform/vb/io.h"

struct AppContext;
struct ThemeRecord;
struct VELMM1;

namespace editing {

// The memo theme's fixed shapefile in the program folder, and the name its record carries.
inline constexpr auto MemoFileName = u"VLMEMO.shp";
inline constexpr auto MemoThemeName = u"MEMO";

// Whether the theme is the memo theme: its own file is the memo file of the program folder. Under
// shape edit FilePath names the working copy, and the theme's own file is OrgPath; a theme created
// new keeps in FilePath the file it is saved to until its edit ends (no OrgPath yet).
bool isMemoTheme(const AppContext& cx, const ThemeRecord& t);

// The name the file dialog offers, "THEME" followed by NewThemeNo; NewThemeNo goes up by one, so a
// cancelled dialog uses its number up.
QString OfferedThemeName(VELMM1& m1);

// Whether the file name of the chosen path (after its last "/") holds a "." at all: a name without
// one makes no theme.
bool HasExtension(const QString& chosen);

// The chosen file as the path of a shapefile: a name whose extension is not ".shp" (any case) gets
// ".shp" added ("roads.v2" makes roads.v2.shp), so the end of the edit, which writes the companion
// files beside the path, never cuts into the name.
QString NewThemeShapefile(const QString& chosen);

// The theme's base name: between the last "/" and the first "." after it ("a.b.shp" gives "a");
// "" when there is none.
QString NewThemeBaseName(const QString& shp);

// Whether a file of the new theme is there already (File_Chk: present and not empty): the .shp or
// one of the .shx and .dbf beside it, which the end of the edit would replace.
bool NewThemeFilesPresent(vb::Io& io, const QString& shp);

// The memo theme's files in the program folder: whether a theme of any view still has them as its
// file, by what the files are (vb::sameFile; they would be deleted under it), and their deletion
// before a new memo theme (raises the runtime's error when a present file cannot be deleted).
bool MemoFilesInUse(const VELMM1& m1, vb::Io& io, const QString& memoShp);
void DeleteMemoFiles(vb::Io& io, const QString& memoShp);

// What the new record holds.
struct NewThemeRequest {
    QString path;          // FilePath: the chosen shapefile (the memo file for a memo theme)
    QString name;          // ThemeName and WorkName
    int16_t kind = 0;      // 1 point, 2 line, 3 polygon
    double maxScale = 0;   // 1.0 from SINKI, 0 from SINKI2
};

enum class NewThemeResult { Created, NoView, BadKind, ViewFull };

// The name the new record carries as ThemeName and WorkName: the wanted name, or it followed by the
// first free number from 2 when a theme of the view bears it (the map, the tree and the sheets find
// a theme by its name) or a theme of any view keeps its working copy in SPTEMP under it (the
// working copies of all views share that folder), or the program keeps it for a layer of its own
// (numbered as core::NumberedThemeName numbers). Compared without regard to case, as the files are.
QString NewThemeName(const VELMM1& m1, int16_t v, const QString& wanted);

// The insertion: the view's themes move one slot down (whole records, OrgPath, gradation and classes
// with them), slot 0 gets the new record (OrgPath empty, no gradation, no classes, a new SelLayer
// (core::NewSelLayer), EditState 1, Shown 0, SymColor the edit colour, SymSize 5 for points, 1 for
// lines, 0 for polygons), CurTheme becomes 1, ThemeCount the packed count, and NewThemePath of the
// view and EditThemeName (the name the sketch writers mark shown after the first feature) name the
// new theme. It is listed as a theme out of edit is (core::ThemeListed), and working files left in
// SPTEMP under its working copy's name by an earlier theme are deleted, so the first feature starts a
// table of its own. A view holding 121 themes is refused with nothing changed. request.name is taken
// as it is (NewThemeName makes it).
NewThemeResult InsertNewTheme(AppContext& cx, int16_t v, const NewThemeRequest& request);

// The text of the refusal of a full view.
QString ViewFullMessage();

}  // namespace editing
