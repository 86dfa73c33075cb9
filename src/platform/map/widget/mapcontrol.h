#pragma once
// The map widget: shows a Map (platform/map/map.h) drawn by the renderer, raises the control's
// events and runs its modal track loops.
//
// Drawing: Refresh, an extent or background assignment and showing the map draw every layer at
// once and raise AfterLayerDraw for each, bottom-up, the top layer (0) last, then DrawEnded, before
// they return.
// A change of the layer list that no Refresh follows is drawn at the next turn of the event loop,
// as the map would otherwise keep showing a layer that is gone. A redraw asked for while a draw
// or its handlers run is held; when the draw is done the map draws
// again only if what it shows changed meanwhile, so a handler that adds or removes layers on every
// draw still comes to rest. A hidden map draws nothing and raises nothing; an uncovered window is
// painted from the last drawing without events.
//
// Units: mouse coordinates, Height and Width and the distances of ToMapDistance are twips (15 to
// the pixel at 96 DPI). The mouse events and the track calls give the middle of the pixel under the
// mouse, where the drawing decides what that pixel shows; ToMapPoint and FromMapPoint convert
// exactly as the drawing does, each the inverse of the other.
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "platform/map/map.h"
#include "platform/map/records.h"
#include "platform/map/shapes.h"
#include "platform/map/symbol.h"
#include "platform/map/widget/maptrack.h"

class QEventLoop;
class QWindow;
class QPrinter;

namespace gis {

// MousePointer values.
enum MousePointerCode { PointerDefault = 0, PointerArrow = 1, PointerCross = 2, PointerIBeam = 3,
                        PointerHourglass = 11, PointerCustom = 99 };

class MapControl : public QWidget {
    Q_OBJECT
public:
    explicit MapControl(QWidget* parent = nullptr);
    ~MapControl() override;

    gis::Map& map() { return map_; }
    const gis::Map& map() const { return map_; }
    gis::Layers& Layers() { return map_.Layers(); }

    Rectangle Extent() const { return synced().Extent(); }
    // Shows the rectangle and redraws, also when it equals the extent shown. A rectangle without
    // area, inverted or not finite keeps the extent shown (the map still redraws).
    void setExtent(const Rectangle& r);
    Rectangle FullExtent() const { return synced().FullExtent(); }
    ColorRef BackColor() const { return map_.BackColor(); }
    void setBackColor(ColorRef c);

    // The control's Visible: false hides the map (no drawing, no events); true shows it and draws
    // once.
    bool Visible() const {
        return !(isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide));
    }
    void setVisible(bool visible) override;
    bool Enabled() const { return isEnabled(); }

    double Height() const;  // twips
    double Width() const;
    void setHeight(double twips);
    void setWidth(double twips);

    void Refresh();

    // While a hold lives, the map draws nothing: a Refresh (and every redraw that asks for one) is
    // noted instead. When the last hold of the map ends, the map draws once if a redraw was asked
    // for meanwhile. A procedure that changes the map in several steps holds it, so that the map is
    // drawn once, as the procedure leaves it.
    //
    // That draw stands for the Refreshes it replaces, and a draw that fails raises as theirs would
    // have: from end(), where the procedure ends the hold itself (at the step whose draw failure it
    // tells), else from the hold's going. A hold that goes while an error of the procedure is on its
    // way out still draws, and that error is the one that reaches the caller.
    class DrawsHeld {
    public:
        explicit DrawsHeld(MapControl* map);
        ~DrawsHeld() noexcept(false);
        DrawsHeld(const DrawsHeld&) = delete;
        DrawsHeld& operator=(const DrawsHeld&) = delete;
        // Ends the hold here (once; later calls and the hold's going do nothing more).
        void end();

    private:
        QPointer<MapControl> map_;
        bool on_ = true;
        int errorsLeaving_;  // errors on their way out when the hold began
    };

    // Modal mouse loops, run from a MouseDown handler: they start at that press. Esc, a press on any
    // widget but the map, or the user's close of a window fails the call with TrackCanceled. A click
    // on another widget and a close run once the procedure that tracked is over (they wait in the
    // window system's queue, as a yield leaves them); other keys and wheel turns meant for other
    // widgets are dropped meanwhile.
    Rectangle TrackRectangle();
    Line TrackLine();
    Polygon TrackPolygon();
    Ellipse TrackCircle();
    void Pan();

    Point ToMapPoint(double xTwips, double yTwips) const;
    double ToMapDistance(double twips) const;
    // Map to control units (twips): the inverse of ToMapPoint.
    QPointF FromMapPoint(const Point& p) const;

    // Drawn on top of the map until its next redraw.
    void DrawShape(const Shape& shape, const Symbol& symbol);
    void DrawShape(const FeatureRecordset& records, const Symbol& symbol);
    void DrawText(const QString& text, const Shape& shape, const TextSymbol& symbol);

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    // A cursor or icon file (.cur, .ico; the name is resolved without regard to case). Raises
    // FileNotFound (53) when it is missing and InvalidPropertyValue (380) when it is no picture.
    void setMouseIcon(const QString& path);
    QString MouseIcon() const { return mouseIconPath_; }
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text) { setToolTip(text); }

    // Prints the map as shown, fitted to the page. outputFile "" prints to the printer; a name
    // writes a PDF there. Raises PrintFailed when printing cannot start.
    void PrintMap(const QString& docName, const QString& outputFile, bool landscape);
    // The same on a printer the program has set up (the one its printer dialog chose).
    void PrintMap(const QString& docName, QPrinter& printer, bool landscape);

    // The last drawing with what was drawn on top of it (what the window shows).
    const QImage& image() const { return cache_; }
    bool isTracking() const { return track_.has_value(); }

signals:
    // After each layer is drawn; index is its position, the top layer (0) last. A map without
    // layers raises it once, with index 0.
    void AfterLayerDraw(int index, bool canceled);
    // Once a Refresh has drawn and its handlers are done (the redraws they asked for included):
    // what must not run inside a draw (it yields, or draws again) runs here.
    void DrawEnded();
    // button: 1 left, 2 right, 4 middle (MouseMove: the buttons held); shift: 1 Shift, 2 Ctrl,
    // 4 Alt; x, y in twips.
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const gis::Map& synced() const;
    void drawOnce();
    void drawIfStale();
    void layersChanged();
    const TrackSession& runTrack(TrackKind kind);
    void trackChanged();
    void applyCursor();

    gis::Map map_;
    QImage cache_;
    bool drawing_ = false;
    bool redrawAsked_ = false;
    int held_ = 0;              // the DrawsHeld alive
    bool askedWhileHeld_ = false;
    bool drawnOnce_ = false;
    bool sceneCheckQueued_ = false;
    Map::Scene drawnScene_;  // what the last drawing shows

    std::optional<TrackSession> track_;
    std::optional<TrackSession> lastTrack_;
    QEventLoop* trackLoop_ = nullptr;
    // The presses and releases of the mouse on other widgets and the windows closed by the user
    // while a track waits, in their order: given back to the window system when the track ends,
    // they run once the procedure that tracked is over.
    struct HeldInput {
        QPointer<QWindow> window;
        QEvent::Type type;  // a press, a release or a close
        QPointF local, global;
        Qt::MouseButtons buttons;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        ulong timestamp;
    };
    std::vector<HeldInput> heldInput_;
    void holdClick(QWidget* target, const QMouseEvent& e);
    void holdClose(QWidget* target);
    void releaseHeldInput();
    QPointF lastPress_;
    bool buttonDown_ = false;

    int mousePointer_ = PointerDefault;
    QString mouseIconPath_;
    QCursor mouseIcon_;
};

}  // namespace gis
