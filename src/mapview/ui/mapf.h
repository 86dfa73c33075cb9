#pragma once
// MAPF: the map window of one view, a sub-window of the main window's work area. It holds the
// view's map Map1 in the frame Frame1, the scale readout above the map and the hidden command box
// Text1. The main window keeps it in ViewWindows at view number - 1.
//
// The window works on its own view, the number it was created for: its after-draw step, its layer
// procedures and its unload never take another view's themes, also when it draws or closes while
// another view is the active one.
#include <QMdiSubWindow>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/appcontext.h"
#include "mapview/navigation.h"
#include "mapview/ui/labellayer.h"
#include "platform/controls/commandfield.h"
#include "platform/dbf/dao.h"
#include "platform/map/widget/mapcontrol.h"

class QFrame;
class QLabel;
class VELMF;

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
    // Prints the map: fileName "" prints to the printer, a name writes a PDF there.
    void PrintMap(const QString& documentName, const QString& fileName, bool landscape);

    // ---- the command box ---------------------------------------------------------------------------
    void Cmd_Dispatch();

    // ---- layers of the view's themes (the current theme unless a slot is given) ----------------------
    void LayDraw();
    void LayDraw(int slot);
    void LayReDraw();
    void LayReDraw(int slot);
    void Layer_Del2(const QString& name);
    void LayReDraw2();
    void map2Layer_Del() {}
    // Empties the current theme's selection flags, removes its selection layer from the map (names
    // compared as `cs` says), redraws and deletes the selection layer's .shp, .shx and .dbf.
    void dropSelection(Qt::CaseSensitivity cs);

    // ---- after each draw -----------------------------------------------------------------------------
    void Map_PostDraw(int index);

    // ---- the mouse on the map ------------------------------------------------------------------------
    void Tool_Down(int button, int shift, float x, float y);
    void Tool_Move(int button, int shift, float x, float y);
    void Tool_Up(int button, int shift, float x, float y);

    // ---- members of other subsystems that this window does not carry yet -----------------------------
    // Each records its call in Pending (its name and the arguments that matter) and does nothing else.
    QStringList Pending;
    void Sel_Draw(gis::Recordset records, int32_t color, bool outline);
    void Sel_Mask();
    void ALL_Select();
    void Point_Draw2();
    void CLEAN_SEC();
    void Poly_Draw3();
    void BunL1_sec();
    void HEN_START();
    void SP_Line();
    void Line_DrawX(int16_t n);
    void Select_Arm(int16_t toolMode, int button, int shift, const gis::Point& p);
    void Height_Sample(const gis::Point& p);
    void Shape_RightButton(int shift);
    void Point_Pick(const gis::Point& p);
    void Shape_Input(int16_t editMode, int button, int shift, const gis::Point& p);
    void Area_Pick();
    void Edit_Arm(int16_t editMode, int button, int shift, const gis::Point& p);
    void Hover_Search(int16_t kind, const gis::Point& p);
    void Vertex_DragEnd();

    // ---- built by another helper (recsel): the record-list builders of a theme's kind ------------
    void Detl_MakeJyo();
    void Detl_Make2Jyo();
    void Detl_Make3Jyo();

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
    void bearingReadout(double ax, double ay, double bx, double by);
    void pending(const QString& call) { Pending << call; }
    // The body both record-list redraws share.
    void recordListRedraw();

    bool loaded_ = false;
    bool unloaded_ = false;
};
