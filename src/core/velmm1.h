#pragma once
// VELMM1: the core module's shared state, read and written in place by every window. One instance
// lives in the application context; nothing of it is global.
//
// View numbers run 1..100 (index 0 of each per-view array belongs to no view); theme slots run
// 0..120 (theme number t, as CurTheme holds it, is slot t - 1). Colours are 32-bit RGB with red in
// the low byte. Fixed tables exist zero-filled from the start; dynamic arrays have no elements until
// their owner allocates them.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/themehold.h"
#include "core/vbarray.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/io.h"

class MAPF;   // the map window of a view (mapview/)
class SUBF3;  // an attribute table window (attributes/)
namespace gis {
class Polygon;  // a map-control polygon (platform/map/)
}
namespace core {
class ProgramFolder;  // the run's hold on its program folder (core/programfolder.h)
}

// A shapefile as the program last wrote or walked it: its .shp (as spelled on disk), the version of
// that file then (vb::Io::Stat) and its record count. While the file is still that version, its
// record count is known without walking it again. One that the program's own writer put in place
// (written) is also known to be a file that a rewrite writes back as it is: a point, line or polygon
// header over records of that type or without shape.
struct KnownShapefile {
    QString shpPath;
    vb::Io::Stat::Version version;
    int64_t records = -1;
    bool written = false;
};

// A file on the program's list of its own files (core/madefiles.h): its name relative to the program
// folder ("DBTEMP.dbf", "temp/COL1.bmp", "SPTEMP/roads.shp") and what the file was when the program
// last wrote it; an unknown version while the name is noted but no file of the program's lies there.
struct MadeFile {
    QString name;
    vb::Io::Stat::Version version;
};

// The theme's own shapefile as an edit began from it (editing/editbase.h): its path less ".shp", and
// the version of its .shp, .shx and .dbf then (an unknown version for a file that was not there).
struct EditBase {
    QString base;  // "" while nothing is noted
    std::array<vb::Io::Stat::Version, 3> files{};
    vb::Io::Stat::Version folder{};  // the base's folder then: its device, inode and mount (unknown: none there)
};

// One theme of a view, the fields in their declared order.
struct ThemeRecord {
    QString ThemeName;        // map layer name and tree node text; "" marks a free slot
    QString WorkName;         // base name of the shapefile and of its working copy in SPTEMP
    QString FilePath;         // full path of the .shp (or image); the working copy while under shape edit
    QString OrgPath;          // the theme's own .shp path, kept from FilePath when an edit starts
    int16_t ShapeKind = 0;    // 0 point, 1 line, 2 polygon, 4 image
    int16_t SymStyle = 0;     // marker 0..3, line 0..4, fill 0..10
    int32_t SymColor = 0;     // symbol (fill) colour
    int16_t Shown = 0;        // 1 the layer is on the map
    int32_t OutColor = 0;     // polygon outline colour
    int16_t SymSize = 0;      // marker or line size; polygon: non-zero draws the outline
    QString SelLayer;         // "TMPS" + number: selection-layer files and layer name
    QString SelFlags;         // one "1"/"0" per attribute record; "" no selection
    QString LabelField;       // "" no labels
    QString LabelFont;
    int16_t LabelSize = 0;
    int16_t LabelBold = 0;
    int16_t LabelItalic = 0;
    int32_t LabelColor = 0;
    int16_t EditState = 0;    // 0 none, 1 shape edit on the working copy, 2 table edit
    int16_t GradOn = 0;
    QString GradField;
    int16_t GradCount = 0;
    QString GradFile;         // the .GIN break file
    int32_t TopColor = 0;
    int32_t BottomColor = 0;
    int16_t UniqueOn = 0;
    double MinScale = 0;
    double MaxScale = 0;
    // The gradation applied in this run (the gradation panel's apply): its classes stand in
    // ClassBreakTable, and a polygon theme's classes are drawn with their outline when GradOutline.
    // A theme read from a project or added anew has none known. Never saved.
    bool GradClassesKnown = false;
    bool GradOutline = true;
    // Under shape edit: how many records of the theme's own file its working copy holds one for one,
    // each where the file has it (nothing added, deleted or put in another order since the edit
    // began; a point or vertex moved is the same record), so that the flags number the own file's
    // records too; -1 when it does not. Kept by the writes of the working copy
    // (editing::WorkCopyWrite) and the start by copy. Never saved.
    int64_t OwnRecordsKept = -1;
    // Which theme this is while the program runs (core/themehold.h): 0 until a window or list holds
    // the theme, then a number no other theme has had. It goes with the record through every move of
    // the list and every switch of the theme's files; a cleared slot has none. Never saved.
    int64_t Serial = 0;
    // The base name of the theme's working copy in SPTEMP when the program moved it off WorkName
    // (core::ThemeListed); empty: WorkName. It goes with the record through every move. Never saved.
    QString WorkCopy;
    // Under shape edit or table edit: the version of the theme's own files that the edit began
    // from, noted where the edit starts and again after the edit wrote them and goes on; a save onto
    // them asks first when another program changed them since (editing::mayWriteOver). It goes with
    // the record through every move. Never saved.
    EditBase EditFrom;
    // The version of the theme's files (core::themeShapefile: its .shp, .shx and .dbf) whose records
    // SelFlags numbers, set with the flags (core/selflags.h); it means nothing while SelFlags is
    // empty. It goes with the record through every move. Never saved.
    gis::ShapefileVersion SelVersion;
};

struct ViewRecord {
    QString ViewName;         // caption of the view's tab and map window
    int32_t BackColor = 0;
    int16_t CoordSys = 0;     // 0 UTM, 1 survey, 2 decimal lat/long, 3 "n", -1 none selected
};

// One graduated-colour class.
struct ClassBreakRecord {
    double BreakValue = 0;
    int32_t BreakColor = 0;
};

// (slot 0..120, view 0..100, class 0..100), all zero at start. The blocks of a (slot, view) are made
// on first use, so the 121 x 101 x 101 table costs nothing until a gradation is applied.
class ClassBreakTableType {
public:
    ClassBreakRecord& operator()(int64_t slot, int64_t view, int64_t cls);
    // The class as it stands, without making its block: zero for a block never used.
    ClassBreakRecord at(int64_t slot, int64_t view, int64_t cls) const;
    void Erase() { blocks_.clear(); }
    // The classes of two slots of a view trade places, so a theme's classes move with its record.
    void SwapSlots(int64_t slotA, int64_t slotB, int64_t view);
    // Every class of the slot back to zero.
    void ClearSlot(int64_t slot, int64_t view);

private:
    std::vector<std::unique_ptr<ClassBreakRecord[]>> blocks_;
};

// Paths waiting to be added as themes.
struct ThemeAddQueueType {
    VbArray<QString> Paths;   // from index 0
    int16_t Count = 0;
    int16_t Mode = 0;         // 0 nothing waiting, 1 plain add, 2 digital-map add
};

inline constexpr double FeatureMarkX = 99999999;  // (X, 0) ends a feature in the vertex buffer
inline constexpr double PartMarkX = 88888888;     // (X, 0) starts the next part or ring
// A record without shape (a null record of the shapefile) keeps its place in the vertex buffer as a
// PartMark standing alone: the whole of a line or polygon feature (a feature with a part break and no
// vertex), or one entry of a point buffer. The writers turn it back into a null record.
inline bool isNullRecordEntry(double x, double y) { return x == PartMarkX && y == 0; }
inline constexpr int32_t DefaultVertexCapacity = 360000;

// Indexes of GlobalColors.
inline constexpr int HiliteColorIndex = 1;  // selection layers (yellow)
inline constexpr int EditColorIndex = 2;    // a theme's layer under shape edit (red)

struct VELMM1 {
    // Theme table: (slot 0..120, view 0..100).
    VbTable<ThemeRecord> ThemeTable{0, 120, 0, 100};
    ThemeRecord ThemeClip;  // the theme toolbar's copy and paste

    // Per-view arrays, index 0..100 by view number.
    VbArray<int16_t> ThemeCount{0, 100};
    VbArray<int16_t> CurTheme{0, 100};      // theme number (slot + 1), 0 none
    VbArray<int16_t> MapToolMode{0, 100};
    VbArray<int16_t> MapEditMode{0, 100};
    VbArray<int16_t> DrwAllFlag{0, 100};
    // 1 while the map window's converters hand a kept table to AddData2, which sets it back to 0
    // when it completes; a conversion that fails puts it back as it was, as it leaves every file
    // (grid cells leave it at 1). While it is not 0 a new table gets blank rows, and a point
    // conversion restores its table from the view's newest new theme (shpwrite/convert.h).
    VbArray<int16_t> AppendRows{0, 100};
    // The table restore: with BaseCopyFlag 1 it notes its point count in BaseRowCount and clears
    // the flag (nothing sets it).
    VbArray<int16_t> BaseCopyFlag{0, 100};
    VbArray<int16_t> BaseRowCount{0, 100};

    // Views and windows.
    VbArray<ViewRecord> ViewTable{0, 120};
    VbArray<MAPF*> ViewWindows;             // view v at v - 1; one empty entry past the last window
    int16_t ViewCount = 0;
    VbArray<SUBF3*> AttrWindows;            // 0..AttrCount - 1; closed windows keep their entry
    int16_t AttrCount = 0;

    // Vertex buffer (indexes 0..VertexCapacity) and its backup for copy and paste of features. The
    // data is entries 0 .. VertexCount - 1, whatever they hold (a point or vertex at X = 0, or at
    // (0, 0), is data); every filler leaves the entry at VertexCount (0, 0), and every writer reads up
    // to VertexCount and no further.
    VbArray<double> VertexX, VertexY;
    int32_t VertexCount = 0;
    int32_t VertexCapacity = 0;
    // The theme whose selected features the last selection rebuild (Sel_Buf) put in the buffer; empty
    // once the buffer is emptied. Shape input appends to the buffer only while it holds its own theme.
    core::ThemeHold VertexTheme;
    // The working copy that a writer of working copies wrote last (or the shape input's check walked
    // last): the check that the buffer holds every feature of the working copy takes its record
    // count from here while the file has not changed since. Each writer empties it before it writes
    // and notes its files only once they are in place, so that the start of an edit can tell the
    // files its rewrite has just written from older ones.
    KnownShapefile WorkCopyKnown;
    VbArray<double> BackupX, BackupY;
    int32_t BackupCount = 0;
    int16_t BackupKind = 0;

    // Record-reading and result scratch of the core helpers.
    VbArray<double> RecX, RecY;             // sized by the caller
    VbArray<uint8_t> ByteBuf;               // 0..3 or 0..7
    int16_t ReadErr = 0;
    double IsectX = 0, IsectY = 0;
    double UtmNorth = 0, UtmEast = 0;
    int16_t UtmZone = 0;
    VbArray<double> MeshLat{1, 5}, MeshLon{1, 5};

    // Colours, tooltips, the theme-add queue.
    VbArray<int32_t> GlobalColors{0, 3};
    VbArray<int32_t> ToolbarColors{0, 20};  // 0..12 used
    VbTable<QString> ToolTipTable{0, 3, 0, 50};
    ThemeAddQueueType ThemeAddQueue;

    // Counters, flags and settings.
    int16_t NewThemeNo = 0;
    int32_t TmpsNo = 0;
    int64_t LastThemeSerial = 0;            // the last ThemeRecord::Serial given out
    // The own files (FilePath, OrgPath; paths without extension) of every theme listed in this run
    // (core::ThemeListed): the program writes no file of theirs, and the exit's clean-up deletes none,
    // also once the theme is gone.
    QStringList ThemeFilesSeen;
    // The files the program made beside itself and in SPTEMP, as its list in SPTEMP holds them
    // (core/madefiles.h), read once in the run, and the names noted since.
    QList<MadeFile> MadeFiles;
    bool MadeFilesRead = false;
    // A MadeIo records the files as they are written (the program's own state always has one); a
    // state without one knows the program's files by their names alone.
    bool MadeFilesKept = false;
    // The run's hold, whose working folder the MadeIo asks for before it writes there or reads or
    // writes the list (ProgramFolder::holdWorkFolder); none for a state without a hold.
    core::ProgramFolder* WorkFolderHold = nullptr;
    int16_t SelDrawMode = 0;
    QString IniDrive, IniFolder, BlockFolder;
    QString CommandLine;                    // the start-up's command-line file: the project opened at start
    QString LastErrorText;                  // the shared status text no window shows (vb::endNoted, the layer loaders)
    int16_t StyleKind = 0, StyleCode = 0;
    int16_t NewLayKind = 0;
    int32_t SelFirst = 0;                   // SelList(0) after a rectangle selection of the map window

    // State owned by other subsystems that the core touches or declares.
    VbArray<int32_t> SelList{0, 100000};
    int32_t SelCount = 0;
    VbArray<int32_t> IdenIds{0, 3};
    int16_t IdenFound = 0;                  // -1 when the last click identification found a feature
    VbArray<int32_t> DaiRecList{0, 100000}; // record numbers whose attribute rows a table copy takes
    int32_t DaiRecCount = 0;
    VbArray<int32_t> DelList{0, 100};
    int32_t DelCount = 0;
    VbArray<double> PickXY{0, 1};
    VbArray<int32_t> JyoList;
    int32_t JyoCount = 0;
    int16_t JyoMode = 0;
    // ClipBuffer: the feature clipboard.
    VbArray<double> ClipX, ClipY;
    int32_t ClipCount = 0;
    VbArray<int32_t> ClipRecs;
    int32_t ClipRecCount = 0;
    double ClipBaseX = 0, ClipBaseY = 0;
    // PasteBuffer: features waiting to be appended when a working copy is rewritten.
    VbArray<double> PasteX, PasteY;
    int32_t PasteCount = 0;
    VbArray<int32_t> PasteRecs;
    int32_t PasteRecCount = 0;
    VbArray<double> SelRect{0, 3};          // top Y, bottom Y, left X, right X
    VbArray<double> CutLineX, CutLineY;
    int32_t CutCount = 0;
    int16_t CutShape = 0;                   // the closed cut shape drawn: 0 rectangle, 1 polygon, 2 circle
    // The polygon drawn for a cut of polygons or lines (edit modes 20 and 40, drawn as a polygon),
    // kept for the cut's inside test and released when the press that drew it ends; empty when not set.
    std::shared_ptr<gis::Polygon> CutPoly;
    VbArray<double> Area3D{0, 3};           // left, right, top, bottom
    double GridWidth = 0;
    QString ProjName, ProjPath;
    QString EditThemeName;
    int16_t MemoTheme = 0;
    ClassBreakTableType ClassBreakTable;

    // The map windows' mouse handlers: the feature found under the mouse by the last hover search
    // (its FeatureId, 0 none) and the kind of the next search (0 selection, 1 "LTEMP", 2 "PPTEMP",
    // 3 the top layer); the points handed to the vertex operations and the rubber band (SegX(1),
    // SegY(1): where a dragged vertex goes); the place of the vertex picked when a drag starts;
    // 1 while a rubber band is being drawn.
    int32_t HoverNo = 0;
    int16_t HoverKind = 0;
    VbArray<double> SegX{0, 3}, SegY{0, 3};
    double ClickX = 0, ClickY = 0;
    int16_t MoveBusy = 0;
    // The identify readout of the mouse-move: on when IdentifyOn is not 0, it shows item
    // IdentifyField of the feature under the mouse on the layer named IdentifyLayer, whose position
    // among the map's layers it keeps in IdentifyLayerNo.
    int16_t IdentifyOn = 0;
    QString IdentifyLayer;
    int16_t IdentifyLayerNo = 0;
    int16_t IdentifyField = 0;
    // The position among the map's layers of the current theme's layer, found by Zokusei_Index.
    int16_t ThemeLayerNo = 0;

    // ---- geometry: polygon building
    // The role of each entry of the prepared network in the vertex buffer: 0 plain vertex, 1 node,
    // 8 removed (a dangle), 9 mark.
    VbArray<int32_t> VertexFlag;
    // RingList: the rings that polygon building accepted (and the pieces of the line split, cut and
    // spline), each closed and followed by a FeatureMark; RingCount counts every entry, marks
    // included. Each ring of polygon building runs clockwise and is a polygon of its own: an island
    // is a ring beside the ring around it, never a hole in it.
    VbArray<double> RingX, RingY;
    int32_t RingCount = 0;
    // The trace buffer: one closed ring under test, followed by a FeatureMark.
    VbArray<double> TraceX, TraceY;
    int32_t TraceCount = 0;
    // The acceptance check's copy of the kept ring under test (its FeatureMark included; as long as
    // the ring needs) and that ring's ordinal in RingList.
    VbArray<double> KeptX, KeptY;
    int32_t KeptRingNo = 0;
    // ---- shpwrite: save as and the fixed-path writers
    int16_t SaveFailed = 0;     // 1 after a save as that was cancelled or failed; never set back
    int16_t Elev_Fld_Flag = 0;  // 1 while relief polygons are written: their table gets the relief columns
    QString LastDbfPath;        // the table of the main window's last shapefile write
    // The table writers' field-list variant (shpwrite/shptable.h): columns from the file FieldDefPath,
    // rows from FieldValPath, FieldDefCount columns read. Nothing assigns the paths.
    QString FieldDefPath, FieldValPath;
    int32_t FieldDefCount = 0;
    // ---- sketch: shape input on the map
    // The buffer position right after the first polygon drawn since polygon input was chosen (or
    // since the last Ctrl + right press), and whether it is set: the edit toolbar sets RingStartSet
    // back to 0 when polygon input starts.
    int32_t RingStart = 0;
    int16_t RingStartSet = 0;
    // ---- editing: new themes and memo rows
    int16_t NewThemeKind = 0;               // the kind chosen in the new-theme dialog: 0 none, 1 point, 2 line, 3 polygon
    VbArray<QString> NewThemePath{0, 100};  // FilePath of the view's newest new theme
    std::array<QString, 3> MemoText;        // MEMO1..MEMO3 as the memo dialog registered them last
    std::array<int32_t, 3> MemoNum{};       // SMEMO1..SMEMO3
    int32_t MemoId = 0;                     // ID of the memo row being entered
    // ---- mapview: the height samples of map tool 55, positions 0 to 1000; the next goes to
    // HeightSampleCount. HeightSampleTop is the height found plus 10.
    int32_t HeightSampleCount = 0;
    VbArray<double> HeightSampleX{0, 1000}, HeightSampleY{0, 1000}, HeightSampleZ{0, 1000}, HeightSampleTop{0, 1000};
};
