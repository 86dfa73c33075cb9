#pragma once
// MAPF: the map window of one view, a sub-window of the main window's work area. It holds the
// view's map Map1 in the frame Frame1, the scale readout above the map and the hidden command box
// Text1. The main window keeps it in ViewWindows at view number - 1.
//
// The window works on its own view, the number it was created for: its after-draw step, its layer
// procedures and its unload never take another view's themes, also when it draws or closes while
// another view is the active one.
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/appcontext.h"
#include "mapview/navigation.h"
#include "mapview/ui/labellayer.h"
#include "platform/controls/commandfield.h"
#include "platform/dbf/dao.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/application.h"
#include "selection/follow.h"
#include "shpwrite/shptable.h"

class QFrame;
class QTimer;
class QLabel;
class VELMF;
class GridPanel;

class MAPF : public QMdiSubWindow {
    Q_OBJECT
public:
    // The window of view viewNo, not yet loaded: Load gives it its caption.
    MAPF(AppContext& context, int16_t viewNo, QWidget* parent = nullptr);
    ~MAPF() override;

    AppContext& cx;
    const int16_t ViewNo;

    // ---- the window shell --------------------------------------------------------------------------
    QFrame* Frame1 = nullptr;          // holds the other controls; its pointer is the map's
    gis::MapControl* Map1 = nullptr;
    QLabel* Label1 = nullptr;          // "1/"
    QLabel* SIKU = nullptr;            // the scale denominator
    ui::CommandField Text1;            // the command box
    QString Tag;                       // the view name, and nothing else

    // The caption is the view name; setting it the first time loads the window (View_Load).
    QString Caption() const { return windowTitle(); }
    // The map window of view `view` (ViewWindows), null when the view has none or the number is out
    // of range.
    static MAPF* ofView(const VELMM1& m1, int16_t view);
    void Load(const QString& caption);
    // The window's designed size, which cascading gives it.
    QSize sizeHint() const override;

    // Members, as the window declares them.
    mapview::ExtentHistory ZoomHist;   // with its count ZoomHist.count()
    int16_t JustLoaded = 0;
    int32_t DragIndex = 0;
    int16_t DragFlag = 0;
    gis::Recordset SelRecs;            // a search result waiting to be drawn
    gis::Recordset ShapeRecs;
    gis::Shape SelShape;

    void View_Load();
    void View_Activate();
    void View_Resize();
    void View_Unload();
    void Frame_Move();

    // The pointer over the map (Frame1's pointer): 1 arrow, 2 cross, 11 hourglass, 99 the picture
    // of a cursor or icon file in the program folder (a name such as "cur/ZOOMIN.cur").
    int MousePointer() const;
    void setMousePointer(int pointer);
    void setMouseIcon(const QString& programFile);
    // The hourglass while the main window works on this view, the arrow after it.
    void SetBusy(bool busy);
    // The pointer of a tool of the view: the picture of the zoom and pan tools
    // (mapview::toolCursor), the arrow for the others. A picture that cannot be read raises, and
    // the pointer stays as it was.
    void showToolPointer(int16_t tool);
    // The pointer at rest, once a procedure is over (VELMF::Toolbars_Follow): the pointer of the
    // view's tool, the one that takes the next press. The hover of the vertex tools shows its own on
    // every move of the mouse. A tool whose picture cannot be shown is given up, as its button would
    // not choose it.
    void Pointer_Follow();

    // ---- the command box ---------------------------------------------------------------------------
    void Cmd_Dispatch();

    // ---- layers of the view's themes (the current theme unless a slot is given) ----------------------
    void LayDraw();
    // `rule`: whether the layer, when it is the first on the map, brings its extent (a theme the
    // user shows) or leaves the map's (every other path).
    void LayDraw(int slot, gis::Layers::ExtentRule rule = gis::Layers::KeepsExtent);
    void LayReDraw();
    void LayReDraw(int slot);
    void Layer_Del2(const QString& name);
    void LayReDraw2();
    void map2Layer_Del() {}
    // The position (from 0, the top) of the first layer of the map named exactly as the current
    // theme into ThemeLayerNo; 0 when no layer has the name.
    void Zokusei_Index();
    // Empties the current theme's selection flags, removes its selection layer from the map (names
    // compared as `cs` says), drops a waiting search result, redraws and deletes the selection
    // layer's .shp, .shx and .dbf.
    void dropSelection(Qt::CaseSensitivity cs);

    // ---- after each draw -----------------------------------------------------------------------------
    void Map_PostDraw(int index);

    // ---- the mouse on the map ------------------------------------------------------------------------
    void Tool_Down(int button, int shift, float x, float y);
    void Tool_Move(int button, int shift, float x, float y);
    void Tool_Up(int button, int shift, float x, float y);

    // ---- shpwrite: save as and rewrites of the working copy (rewrite) ---------------------------------
    // The buffer saved as a new shapefile chosen in the save dialog (VELMF::SHP_WRT_Point and its
    // siblings, with this window's layer removal and exact name compares).
    void SHP_WRT_Point();
    void SHP_WRT_Line();
    void SHP_WRT_Poly();
    // The current theme's working copy rebuilt on this window's map: with its table kept in step
    // (as VELMF::Line_DrawALL), or, after a vertex, split or cut edit, with the theme's source table
    // again, brought up to one row per feature and the layer put back at its place.
    void Line_DrawALL();
    void Poly_DrawALL();
    void Line_DrawALL2();
    void Poly_DrawALL2();
    // The buffer emptied, as the main window's members of the same names do (Poly_Ini leaves a
    // polygon, rectangle or circle being digitised in the active view alone).
    void Point_Ini();
    void Line_Ini();
    void Poly_Ini();
    // Fixed-path writers of the program folder, refreshing this window's map: the buffer's data as
    // one closed ring (its first vertex repeated at the end) into GENSHP3 (.gen, .shp, .shx, .dbf);
    // the two two-vertex lines of ArcXY (x1, y1, x2, y2 of the first line, then of the second) into
    // GENSHP.
    void PL_Draw();
    void ArcGen();
    std::array<double, 8> ArcXY{};
    // ---- sketch: shape input on the map and the sketch layers ----------------------------------------
    // The arms of the press dispatcher for shape input (edit modes 1 point, 2 line, 3 polygon,
    // 4 rectangle, 5 circle), the Ctrl + right press of polygon input, the point pick that gives a
    // point move its target, and the area pick of a 3D view (edit mode 30).
    void Shape_Input(int16_t editMode, int button, int shift, const gis::Point& p);
    // Whether a shape of the edit mode may be drawn into the current theme: the input ends (false)
    // when the current theme is not one under edit of the mode's kind.
    bool inputReady(int16_t editMode);
    // Whether the vertex buffer holds the whole working copy that the new shape is added to; when it
    // does not, it is loaded whole again (false, with the input ended, when that is refused).
    bool inputBufferReady(int16_t editMode);
    void Shape_RightButton(int shift);
    void Point_Pick(const gis::Point& p);
    void Area_Pick();
    // Layers drawn from the vertex buffer (its entries 0 .. VertexCount - 1) on this window's map,
    // for the current theme of the window's view:
    //   the digitising writers: the theme's working copy SPTEMP/<WorkName> and its layer;
    void Point_Draw3();
    void Line_Draw3();
    void Poly_Draw3();
    //   the rubber band: SegX, SegY positions 0 .. n - 1 (n 1 to 4) as the layer "DRAWLIN";
    void Line_DrawX(int16_t n);
    //   the working-copy writers of a whole result another operation left in the buffer (the
    //   polygon writer tells its caller whether the working copy holds it);
    void Point_Draw();
    void Line_Draw();
    bool Poly_Draw();
    //   the selection highlight: <SelLayer> in the program folder, directly above the theme's layer;
    void Point_Draw2();
    void Line_Draw2();
    void Poly_Draw2();
    //   the all-points layer "DRWALL" in the program folder, with a copy of the theme's table.
    void Point_DrawALL();
    // The point converter's variant, which nothing calls: the points of the generate file genPath
    // at shpBase (.shp, .shx, .dbf), the table always written anew by this window's table writers,
    // whatever the view digitises; no layer. Raises, with the old files whole, when it cannot write.
    void Point_EntR(const QString& genPath, const QString& shpBase);
    // ---- geometry: polygon building from lines (geometry/ui/clean.cpp) ------------------------------
    // Theme cleaning: the current theme's lines (its selection in the buffer, or all of them) built
    // into the faces of a new polygon theme that the main window's "NEWLAY" creates.
    void CLEAN_SEC();
    // The rebuild step of the split and cut operations: the buffer's line work into RingList, the
    // buffer zeroed. False when it built nothing: an empty buffer (nothing changed), or a failure
    // (RingList empty, the failure text up).
    bool CLEAN_SEC2();
    // The view's second theme's lines built into the faces of its first theme.
    void CLEAN_SECREN();
    // The string-path tracer: the rings of a prepared network appended to RingList and written into
    // the current theme (geometry/stringpath.h); a network of more than 10000 entries is refused with
    // a message and nothing changed. Nothing in the program calls it: the cleaning commands and the
    // split and cut trace their faces with CLEAN_SUB1, which finds every face of any size of network.
    void CLEAN2();
    // Duplicate removal of the buffer; a failure leaves the buffer and says "DBL_CHECK ER".
    void DBL_CHECK();
    // The preparation of the line work that every driver runs before its tracing (PrepareBuild with
    // DBL_CHECK); the view's edit mode is cleared after it. Returns Kou_hasei.
    int16_t prepareBuild(int16_t v);
    // Ring tracing of the prepared network into RingList; false (with "Err (CLEAN_SUB1)" shown and
    // RingList empty) when it failed.
    bool CLEAN_SUB1(int16_t& Kou_hasei);
    // RingList written as the current theme's polygons (Poly_Draw); false when that failed.
    bool CLEAN_SUB2();
    // The buffer cleared after CLEAN_SEC2; RingList left for the caller.
    void CLEAN_SUB22();

    // ---- selection: the search, the highlight, the flags and the selection layer ---------------------
    // The result of the last hover search (its own object: a hover never leaves a result for the
    // next redraw's highlight).
    gis::Recordset HoverRecs;
    // Searches the current theme's layer with SelShape by the relation chosen in the main window's
    // SELCMB (or by the distance in DISTN), or, with HoverKind 1 to 3, a hover layer by distance;
    // a selection search leaves its result in SelRecs and redraws, whose after-draw step hands it
    // to Sel_Draw. Ends silently on a failure with SelRecs empty and HoverKind back at 0.
    void Sel_Search();
    // Highlights a search result, shows the first feature's measures in status panel 4, appends
    // the record numbers to SelList and JyoList and rebuilds SelFlags and the selection layer.
    void Sel_Draw(gis::Recordset records, int32_t color, bool outline);
    // Rebuilds SelList, SelFlags and the selection layer from JyoList (all records with JyoMode 2,
    // which the rebuild sets back to 0).
    void Sel_Mask();
    // The current theme's selection as it was before a step that selected otherwise and was then
    // refused: its flags (empty: no selection) numbering the files of that version, the scratch copy
    // and the selection layer drawn from them. SelList and SelCount are the caller's to put back,
    // before this.
    void Selection_PutBack(const QString& flags, const gis::ShapefileVersion& version);
    // The current theme's selection layer made to show its flags: taken off the map when nothing is
    // flagged or the theme is off the map, made anew when it shows other flags, lies below the
    // theme or is missing while the theme is on the map. It runs once every procedure is over (and
    // before a command acts on the selection, VELMF::Selection_OnScreen), never in the middle of
    // one: whatever a procedure changed on the map or in the flags, the map then shows the
    // selection that the commands act on.
    void Highlight_Follow();
    // The current theme's selection layer made anew from its flags, as Highlight_Follow needs it:
    // the vertex buffer, the record lists and the user's pending input are left alone.
    void Highlight_Draw();
    // A selection of that many records is more than SelList holds: the user is told how many can be
    // selected, and the caller changes nothing.
    bool tooManyToSelect(int64_t records);
    // The version of the current theme's files whose records a layer of them holds, the layer that
    // read `layerFile` in `layerVersion` (what a search of it found, what it counts): that version.
    // A layer of the working copy that an edit wrote before the theme went onto it (a point move
    // waiting for its target) holds the theme's records as they are (mapview::ThemeLayers::build),
    // of no version of the theme's files: for it, the files as they are when its records are taken.
    gis::ShapefileVersion foundIn(const QString& layerFile, const gis::ShapefileVersion& layerVersion);
    gis::ShapefileVersion foundIn(const gis::MapLayer& layer);
    // Selects every feature of the current theme.
    void ALL_Select();
    // Draws one shape on top of the map until the next redraw, with a new symbol of that colour and
    // style (style 1, the transparent fill, outlined in the colour). An empty shape draws nothing.
    void Shape_DrawSym(const gis::Shape& shape, int32_t color, int16_t style);
    // The press of a selection tool (tool modes 140 to 143, and 14).
    void Select_Arm(int16_t toolMode, int button, int shift, const gis::Point& p);
    // The hover searches of the mouse-move: 1 segments on "LTEMP", 2 vertices on "PPTEMP", 3 the top
    // layer; HoverNo gets the feature under the mouse, 0 for none.
    void Hover_Search(int16_t kind, const gis::Point& p);
    // The selection layer's table and map layer, placed directly above the theme's layer: the rows
    // of SelFlags, or a row for each feature of the buffer by its record number. DaiRecList and
    // DaiRecCount become a copy of SelList and SelCount.
    void DaiRec3(const QString& path, int16_t kind);
    void DaiRec3(const QString& path, int16_t kind, const std::vector<int32_t>& featureRecords);

    // ---- selection: record-reading selections -----------------------------------------------------------
    // Selections that read the current theme's shapefile record by record (selection/recselect.h).
    // The hidden check box "Check1": 1 sends a rectangle or click selection into the theme's working
    // copy instead of its selection layer. No window element sets it.
    int16_t cut = 0;
    // The rectangle (SelRect's values) by the theme's kind: points, lines, or polygons with the
    // features under its corners; each part that it takes (and every later part of its record) is a
    // feature of its own in the buffer and the layer.
    void Select_hantei(double top, double left, double bottom, double right);
    void Iden_selP(double top, double left, double bottom, double right);
    void Detl_Make();
    void Detl_Make2();
    void Detl_Make3();
    // JyoList (every record when JyoMode is 2) as the selection, drawn as the selection layer; a
    // record stays one feature (the main window's copies make each part a feature of its own).
    void Detl_MakeJyo();
    void Detl_Make2Jyo();
    void Detl_Make3Jyo();
    // The feature at SelRect's top-left point as the only selection, each part a feature of its own.
    void Select_hantei2();
    void Iden_selP2();
    void Detl_MakeP();
    // The whole theme into the vertex buffer and the working copy rewritten from it. With rewrite
    // false (the polygon cleaning's read) the line reader only fills the buffer, each part of a
    // record a feature of its own.
    void ZUKEI_Select();
    void Detl_MakeALL_PL();
    void Detl_MakeALL_LI(bool rewrite = true);
    void Detl_MakeALL_PN();
    // The representative point of every polygon of the shapefile into the vertex buffer, the
    // polygons' rows into the working table.
    void DAIHYOU(const QString& path);

    // The selection table written into SPTEMP as the working copy's table, with no layer: the
    // rows of SelList (DaiRec2) or of DaiRecList as the caller left it (DaiRec).
    void DaiRec2(const QString& path, int16_t kind);
    void DaiRec(const QString& path);

    // ---- editing: the paste and the vertex edits of the current theme (paste_ui, vertex_ui) -------
    // The clipboard pasted with its reference point at (X, Y): the theme re-read without the
    // features in DelList, the pasted features behind, the working copy rewritten; the paste buffer
    // and DelList emptied whatever happens. True when rewritten.
    bool Harituke(double X, double Y);
    // A copy of the clipboard moved onto (X, Y) queued in the paste buffer; false when it does not fit.
    bool Hari_Point(double X, double Y);
    // A vertex (IsectX, IsectY) added on the segment SegX/SegY 0-1, the vertex at SegX(0), SegY(0)
    // deleted, the vertex at ClickX, ClickY moved to SegX(1), SegY(1): the whole theme re-read and
    // its working copy rewritten; the Sub members and ZUKEI_MOVE are true when rewritten, the theme
    // then on its working copy.
    void Node_Add();
    void Node_Del();
    bool Node_Add_Sub();
    bool Node_Del_Sub();
    bool ZUKEI_MOVE();
    // The window's copies of the delete list and the delete, which nothing calls: the selection
    // appended to DelList; the theme re-read without the DelList features, points and lines saved
    // as a new shapefile chosen in the save dialog, polygons rewritten into the working copy, the
    // theme left on its file with its selection flags and DelList emptied whatever happens; true
    // when the features went to the writer.
    void DELTBL_CNV();
    bool ZUKEI_DEL();
    // The vertex buffer into the clipboard with the selection's record numbers.
    void CopySub();
    // The press arms of edit modes 14 (paste at the press), 15 (vertex add on the segment under the
    // mouse) and 17 (vertex delete); any other mode does nothing.
    void Edit_Arm(int16_t editMode, const gis::Point& p);
    // The release that ends a vertex drag.
    void Vertex_DragEnd();

    // ---- geometry: split, cut and donut (geometry/ui/splitcut.cpp) ------------------------------------
    // The current theme of the view whole into the vertex buffer: a PartMark between parts, a
    // FeatureMark after each feature, the last entry (0, 0); SelCount 0. A theme that cannot be read
    // ends it silently with the buffer as it was.
    void SHAPE_INPUT();
    // The clipboard filled from the vertex buffer (the selected features) and the cut shape cleared:
    // the preparation of a split (command word "BUN1").
    void BunL1_sec();
    // The clipboard's features split by the cut shape CutLineX/CutLineY (a polygon: Line_bun; a line:
    // Line_bun_Line), cut by it (lines: CUT_Line; polygons: CUT_Poly) or given it as a hole
    // (DONATU_Poly). The first piece of a feature keeps its record and row, further pieces are
    // appended with blank rows, a feature cut away entirely stays as an empty record with its row;
    // the working copy is rewritten and "POMOV" sent to the main window. Line_bun builds its pieces
    // with CLEAN_SEC2, which also clears the edit mode.
    void Line_bun();
    void Line_bun_Line();
    void CUT_Line();
    void CUT_Poly();
    void DONATU_Poly();
    // The press in edit modes 18 to 21 and 38 to 40: the cut shape drawn (a line in 18 and 38, else
    // the shape CutShape names), the edit started, the operation run; the polygon drawn for a cut
    // (CutPoly) released however the press ends.
    void Split_Arm(int16_t editMode);

    // ---- editing: the working copy started by file copy, the selection layer exported (workcopy) ----
    // HEN_START copies the current theme's files into its working copy and puts the theme into shape
    // edit; errors pass to the caller. CRT_SHP saves the selection layer under a name chosen in the
    // save dialog, CRT_SHP2 under the name given; ADDPOINT checks for the field "gainame".
    void HEN_START();
    void CRT_SHP();
    void CRT_SHP2(QString& fileName);
    void ADDPOINT();

    // ---- height samples ------------------------------------------------------------------------------
    // Map tool 55: the press point into the next height sample, with the height THREED_HEIGHT finds
    // there in the top layer's fourth item; the sample counts whether or not a height was found.
    void Height_Sample(const gis::Point& p);
    void THREED_HEIGHT(double& x, double& y);
    // ---- editing: the memo row dialog ------------------------------------------------------------
    // SUBF16 over this window for the new row MemoId of a memo theme whose points are digitised; the
    // memo registered last (editing/ui/subf16.cpp).
    shpwrite::MemoValues SUBF16_Show(int32_t MemoId);

    // ---- geometry: spline smoothing and grid cells ----------------------------------------------------
    // "SPL": the selected line of the current line theme replaced on its working copy by its smoothed
    // curve (geometry/spline.h). A selection that is not one single-part line of three or more
    // vertices, or a theme that cannot be read or written back whole, leaves the theme, the buffer
    // and RingList as they were and shows "スプライン曲線化できません" in status panel 4.
    void SP_Line();
    void SPL_SUB();
    // The grid panel over the map, made the first time KOUSI shows it; OK runs Grid_OK, Cancel
    // Grid_Cancel, its scroll bar Scroll_Top. The cells go into the current polygon theme's working
    // copy (geometry/gridcells.h): KOUSI_SUB1 with metres in a view in latitude and longitude,
    // KOUSI_SUB2 with the view's own units.
    GridPanel* GridPic = nullptr;
    void KOUSI();
    void KOUSI_SUB1();
    void KOUSI_SUB2();
    void Grid_OK();
    void Grid_Cancel();
    void Scroll_Top();

    // ---- themes: placed labels and the record-list redraw ----------------------------------------
    // The labels placed on this map; made at the window's load with a text height of a hundredth of
    // the map extent's height then.
    std::unique_ptr<mapview::LabelLayer> PlacedLabels;
    // Labels the top layer's feature at the map point by its field "NAME" (label tool, mode 19).
    void Label_Place(const gis::Point& p);
    // Draws the placed labels on the map (after each draw while the label tool is on).
    void Labels_Draw();
    // The data control that the record-list builders read the theme's table through.
    dbf::Data Data1;
    // Rebuild the current theme's selection layer, SelList and SelFlags from the record list of the
    // last search (JyoList, or every record when JyoMode is 2) once the map is drawn. Both work on
    // this window's own view; nothing connects them to the map's events.
    void Map1_AfterLayerDraw99(int index, intptr_t hDC);
    void AfterMapDraw();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    VELMF& mainWindow() const;
    int16_t currentSlot() const;
    void sizeControls();
    void pushExtent();
    // Whether the press is refused because the current theme is in table edit (told; the arm ends).
    bool shapeEditRefused();
    void bearingReadout(double ax, double ay, double bx, double by);
    void identifyReadout(const gis::Point& p);
    // The current theme's new flags, numbering the files of version `found` (core::setSelFlags),
    // with their scratch file. False when the files are another version by now (another program
    // wrote them after the records were found): the selection is dropped then and the user told, as
    // before any procedure (mapview::ui::followDisk), and no highlight is to be drawn from it.
    bool storeFlags(const QString& flags, const gis::ShapefileVersion& found);
    // The row count of the theme's table when its rows are the shapefile's records one for one;
    // otherwise the user is told why it cannot be selected by number, and nothing is returned.
    std::optional<int32_t> numberedRows(const QString& shpPath);
    // The layer steps of the selection: the current theme's selection layer made anew from SelFlags.
    void rebuildSelLayer();
    // The readout of a selected shape in status panel 4 (lines and polygons, not in latitude and
    // longitude).
    void selectionReadout(const gis::Shape& shape);
    // The body both record-list redraws share.
    void recordListRedraw();
    // The split and cut operations with what a refusal or failure leaves (the arrow, its reason in
    // status panel 4), their body, and the rewrite of the working copy after them.
    void splitCut(int which);
    void splitCutBody(int which);
    void rewriteEdited(int32_t appended);
    // A press let go because it came while a procedure let events run: the hourglass until no
    // procedure does any more; the end of the procedure that then runs shows the tool's pointer.
    void pressLetGo();
    QTimer* waitOver_ = nullptr;

    bool loaded_ = false;
    bool unloaded_ = false;
    // What Highlight_Follow read when it last ran to its end (selection/follow.h).
    std::optional<selection::FollowMark> highlightFollowed_;
    // Highlight_Follow once every procedure is over; the window's first member to go.
    std::unique_ptr<ui::AtProcedureEnd> highlightFollows_;
};
