#pragma once
// The theme table's operations on one view's list: inserting a theme for a file at the top,
// moving a theme to another place, deleting the current theme, copy and paste through ThemeClip,
// and the deferred adding of the files in ThemeAddQueue. The main window's members of the same
// names read the active view and its map and call these.
//
// A view's themes are slots 0..ThemeCount-1 of its row (slot 0 the top of the list and of the
// map); theme number t is slot t - 1. Every record move carries the whole record, gradation
// fields and OrgPath included, and the slot's classes in ClassBreakTable, so nothing of one theme
// is left behind for another. A view holds at most 121 themes: an insertion into a full view is
// refused. Theme names are unique within a view (compared without regard to case), since the map's
// layers, the tree and the sheets find a theme by its name.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "core/velmm1.h"

struct AppContext;
namespace gis {
class Layers;
}

namespace themes {

inline constexpr int16_t ThemeSlots = 121;             // slots 0..120 of a view
inline constexpr auto DefaultLabelFont = u"ＭＳ ゴシック";  // the label font a new shapefile theme gets

// The slot of the view's theme with that name (without regard to case); -1 when none has it.
int16_t findTheme(const VELMM1& m1, int16_t v, const QString& name);

// A name for a new theme of the view from the file's base name: the base name itself when no theme
// name begins with it, else the base name followed by 1 + the number of theme names that begin with
// it (roads, roads2, roads3; road2 beside roads), and when that name is taken, the next free number.
// A name the program keeps for its own layers (core::ProgramLayerName) counts as taken: TMPS1 gives
// TMPS1_2 (core::NumberedThemeName), LTEMP gives LTEMP2.
QString newThemeName(const VELMM1& m1, int16_t v, const QString& base);
// The name itself when no theme of the view other than exceptSlot carries it and the program keeps
// it for none of its layers, else the name followed by the first free number from 2.
QString uniqueThemeName(const VELMM1& m1, int16_t v, const QString& name, int exceptSlot = -1);

// The record of a theme whose shape edit ends: its own file again (FilePath := OrgPath, when it has
// one) and its WorkName again as its name, numbered as uniqueThemeName numbers it while another theme
// of the view bears that name (roads2 beside roads keeps its number), so that no end of an edit ever
// leaves two themes of a view with one name.
void backOnOwnFile(VELMM1& m1, int16_t v, int slot);

// Record moves. Two slots of a view trade their records and their classes; a cleared slot is free
// (every field its zero, ThemeName empty) and its classes are zero.
void swapRecords(VELMM1& m1, int16_t v, int slotA, int slotB);
void clearRecord(VELMM1& m1, int16_t v, int slot);

enum class InsertResult {
    Added,
    NoView,         // v is no view number (1..100)
    NoName,         // the path has no extension, or no name before it: nothing is added, silently
    ViewFull,       // the view holds 121 themes
    Unreadable,     // the shapefile cannot be opened as a map layer
    NothingCopied,  // paste before any copy
    InWorkFolder,   // the file lies in SPTEMP, which the program empties at exit (core::WorkFolderRefusal)
};

struct Insertion {
    InsertResult result = InsertResult::Added;
    QString message;  // the text to show the user; empty where the refusal is silent
    // An added shapefile that is not whole: the message that tells the user, naming the file and
    // each fault (its attribute table missing, unreadable or cut short, fewer rows than shapes,
    // records of the .shp that do not read and how many); empty for a sound file. The theme is
    // added all the same, with what could be read.
    QString damage;
    bool added() const { return result == InsertResult::Added; }
};

// Read_Layer2: inserts a hidden theme for the file at the top of the view's list. A shapefile
// (extension "shp", any case) is opened as a map layer first, for its shape kind and default
// symbol; it gets a new selection layer name (core::NewSelLayer) and the label defaults. Any
// other extension makes an image theme named by the file's name up to its first ".", without the
// file being opened (a missing image is added all the same). A refused insertion changes nothing
// (TmpsNo included). CurTheme keeps its number, so it designates the theme that stood one place
// higher. A file in the program's working folder SPTEMP is refused with the reason, except the
// program's own output shown as a theme (programOutput: the relief). The theme is listed
// (core::ThemeListed): its files noted as the run's, its working copy named.
Insertion Read_Layer2(AppContext& cx, int16_t v, const QString& path, bool programOutput = false);

// CHGLayLst: moves theme number `from` to position `to` (both 1..ThemeCount); the moved theme is
// current (CurTheme becomes `to`). From 0 (the view's own node dragged) makes CurTheme 0 and moves
// nothing; a target outside the list (a drop on the view's own node) moves nothing and makes theme
// `from` current. When the moved theme is shown and the view's map layers are given, the map is
// ordered after the list by the owner of the themes' layers (mapview::ThemeLayers::order). Returns
// true when the layers were reordered: the caller refreshes the map.
bool CHGLayLst(VELMM1& m1, int16_t v, int16_t from, int16_t to, gis::Layers* mapLayers);

// Del_Theme: deletes the view's current theme. When it is shown, its layer
// (mapview::ThemeLayers::removeTheme) leaves mapLayers; then yield runs with whether a layer was removed (the
// caller refreshes the map and lets pending events run). The records below move up, the last slot
// is cleared, ThemeCount falls and CurTheme is kept within it. False when there is no current
// theme. No file is deleted.
bool Del_Theme(VELMM1& m1, int16_t v, gis::Layers* mapLayers, const std::function<void(bool)>& yield = {});

// Copy_Theme: ThemeClip's FilePath := the current theme's file (its own file, OrgPath, while it is
// under shape edit, since the working copy goes when the edit ends). False without a current theme.
bool Copy_Theme(VELMM1& m1, int16_t v);
// Past_Theme: Read_Layer2 of ThemeClip's FilePath in the view.
Insertion Past_Theme(AppContext& cx, int16_t v);

// The theme tree's consumer of ThemeAddQueue: with mode 1 or 2 and a count above 0, takes the
// queued paths and empties the queue (mode 0) before inserting, so a failure part-way never makes
// a later focus add the files again; inserts each path in queue order (the last ends on top); in
// mode 2 restyles every theme of the view (SMLOAD_SHP_CHG), those it held before the load
// included; a theme whose kind code overflows keeps its name and symbol. A shown theme's layer
// among mapLayers (the view's map, when there is one) keeps its symbol and takes the theme's new
// name. A mode of 1 or 2 with a count of 0 is left as it is.
struct QueueOutcome {
    int16_t mode = 0;           // the mode the queue had; 0 when nothing was taken
    int added = 0;
    QStringList refused;        // the messages of refused paths that have one
    QStringList damaged;        // the damage message of each added shapefile that is not whole
};
QueueOutcome Tree_AddQueued(AppContext& cx, int16_t v, gis::Layers* mapLayers = nullptr);

}  // namespace themes
