// The record-reading selections of the map window (rectangle, record list, click, whole theme,
// representative points) and the main window's copies of the record-list selection. The walks are
// selection/recselect.h; here the theme, the controls and the writers that take the result.
#include <QProgressBar>

#include <algorithm>

#include "core/names.h"
#include "core/selflags.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/dbf/dao.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "selection/recselect.h"

namespace {

using selection::GatherOptions;
using selection::PartLayout;
using selection::SelectionUpdate;
using selection::WalkReport;

// The status panel whose text stays after a long operation empties its own.
constexpr int NoticePanel = 5;
constexpr int BusyPanel = 4;

// The current theme of the window's view; no current theme raises SubscriptOutOfRange (9).
ThemeRecord& currentTheme(MAPF& w) {
    VELMM1& m1 = w.cx.m1;
    const int16_t t = m1.CurTheme(w.ViewNo);
    if (t < 1) vb::raise(vb::err::SubscriptOutOfRange);
    return m1.ThemeTable(t - 1, w.ViewNo);
}

// The current theme's layer on the window's map, found by its name with exact case; none raises
// SubscriptOutOfRange (9), an image layer TypeMismatch (13).
std::shared_ptr<gis::MapLayer> themeLayer(MAPF& w) {
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(currentTheme(w).ThemeName));
    if (!layer) vb::raise(vb::err::TypeMismatch);
    return layer;
}

// The main window's progress bar for one walk: shown from the start when `shown`, and in every case
// at its maximum and hidden at the end, however the walk ends.
class WalkBar {
public:
    WalkBar(AppContext& cx, bool shown) : bar_(cx.mainWindow ? cx.mainWindow->PBar1 : nullptr), shown_(shown) {
        if (bar_ && shown_) {
            bar_->setValue(0);
            bar_->setVisible(true);
        }
    }
    ~WalkBar() {
        if (!bar_) return;
        bar_->setValue(bar_->maximum());
        bar_->setVisible(false);
    }
    WalkBar(const WalkBar&) = delete;
    WalkBar& operator=(const WalkBar&) = delete;

    selection::Progress progress() const {
        if (!bar_ || !shown_) return {};
        return [bar = bar_](int32_t done, int32_t total) {
            if (bar->maximum() != total) bar->setMaximum(total);
            bar->setValue(done);
        };
    }

private:
    QProgressBar* bar_;
    bool shown_;
};

// Tells the user what a walk stepped over: records that could not be read or were of another kind
// in a message, null shapes (a normal part of many files) in the status bar only.
void tellSkipped(AppContext& cx, const WalkReport& report) {
    const QString text = report.notice();
    if (text.isEmpty()) return;
    if (cx.mainWindow) cx.mainWindow->setStatusPanel(NoticePanel, text);
    if (report.unsound > 0 || report.unexpected > 0) cx.dialogs->MsgBox(text, ui::vbOKOnly | ui::vbExclamation);
}

int16_t kindCode(int16_t shapeKind) { return static_cast<int16_t>(shapeKind + 1); }

// The current theme's flags, found in its files of version `found` (core::setSelFlags). False when
// the files are another version by now (another program wrote them after the walk read them): the
// selection is dropped then and the user told, as before any procedure (mapview::ui::followDisk),
// and nothing is to be drawn from it.
bool takeFlags(MAPF& w, ThemeRecord& t, QString flags, const gis::ShapefileVersion& found) {
    core::setSelFlags(t, std::move(flags), found);
    return !mapview::ui::followDisk(w.cx, w.ViewNo, w.cx.m1.CurTheme(w.ViewNo) - 1);
}

// The selection layer of the theme's kind from the buffer.
void drawSelectionLayer(MAPF& w, int16_t shapeKind) {
    switch (shapeKind) {
    case 0: w.Point_Draw2(); break;
    case 1: w.Line_Draw2(); break;
    case 2: w.Poly_Draw2(); break;
    default: break;
    }
}

// The working copy of the theme's kind from the buffer; the view then digitises that kind (6, which
// no mouse arm acts on, for polygons).
void writeWorkingCopy(MAPF& w, int16_t shapeKind) {
    switch (shapeKind) {
    case 0: w.Point_Draw(); break;
    case 1: w.Line_Draw(); break;
    case 2: w.Poly_Draw(); break;
    default: break;
    }
}

// Where a rectangle or click selection goes once the buffer holds it: the selection layer and its
// table, or (the hidden check box `cut` ticked) the working copy with the selected rows. Either table
// has a row for each feature written, by the record numbers of the features.
void deliverSelection(MAPF& w, const ThemeRecord& t, const QString& path, const std::vector<int32_t>& featureRecords) {
    const int16_t kind = t.ShapeKind;
    if (kind < 0 || kind > 2) return;
    VELMM1& m1 = w.cx.m1;
    if (w.cut == 1) {
        vb::doEvents();
        writeWorkingCopy(w, kind);
        vb::doEvents();
        // DaiRec2's rows, one for each feature of the working copy.
        for (size_t k = 0; k < featureRecords.size(); ++k) m1.DaiRecList(static_cast<int64_t>(k)) = featureRecords[k];
        m1.DaiRecCount = static_cast<int32_t>(featureRecords.size());
        w.DaiRec(path);
        vb::doEvents();
        // The theme is not put under edit: its FilePath is still its own file, and an end of
        // editing would copy the working copy, the selected records alone, over it.
        static constexpr int16_t editMode[] = {1, 2, 6};
        m1.MapEditMode(w.ViewNo) = editMode[kind];
    } else {
        drawSelectionLayer(w, kind);
        vb::doEvents();
        w.DaiRec3(path, kindCode(kind), featureRecords);
        vb::doEvents();
    }
}

// Detl_Make, Detl_Make2, Detl_Make3: the rectangle in SelRect added to the selection, each taken
// part a feature of its own.
void rectangleSelection(MAPF& w, int16_t kind, const char* where) {
    AppContext& cx = w.cx;
    VELMM1& m1 = cx.m1;
    WalkBar bar(cx, kind != 1);
    vb::trapSilently(where, [&] {
        ThemeRecord& t = currentTheme(w);
        const QString path = core::themeShapefile(cx.programFolder, t);
        const selection::SelRectangle rect{m1.SelRect(0), m1.SelRect(1), m1.SelRect(2), m1.SelRect(3)};
        std::vector<int32_t> ids;
        if (kind == 2)
            for (int k = 0; k <= 3; ++k) ids.push_back(m1.IdenIds(k));
        // The walk takes records by numbers found elsewhere too: the corner features the map's layer
        // gave, and the selection it adds to.
        const bool cornersFound = std::any_of(ids.begin(), ids.end(), [](int32_t id) { return id != 0; });
        const gis::ShapefileVersion cornersFrom = cornersFound ? w.foundIn(*themeLayer(w)) : gis::ShapefileVersion{};
        const bool addsToSelection = m1.SelCount > 0;
        GatherOptions o;
        o.shapeKind = kind;
        o.selection = SelectionUpdate::Add;
        o.layout = PartLayout::FeaturePerPart;
        QString flags;
        const WalkReport report = selection::gatherRecords(m1, path, o, selection::rectangleTaker(m1, rect, kind, ids),
                                                           &flags, cx.io, bar.progress());
        gis::ShapefileVersion found = addsToSelection ? core::keptWith(t, report.version) : report.version;
        if (cornersFound) found = core::jointVersion(cornersFrom, found);
        if (!takeFlags(w, t, std::move(flags), found)) return;
        tellSkipped(cx, report);
        if (report.taken == 0) {
            w.LayReDraw2();
            m1.SelList.Erase();
            m1.SelCount = 0;
            return;
        }
        deliverSelection(w, t, path, report.featureRecords);
    });
}

// Detl_MakeJyo and its twins: JyoList (every record when JyoMode is 2) as the whole selection. The
// main window's copies (main given) take each part of a record as a feature of its own and write
// through the main window's writers and DaiRec3; a failure of those before they trap their own ends
// the builder, and the table is not written.
void listSelection(MAPF& w, int16_t kind, VELMF* main, const char* where) {
    AppContext& cx = w.cx;
    VELMM1& m1 = cx.m1;
    WalkBar bar(cx, kind != 1);
    vb::trapSilently(where, [&] {
        ThemeRecord& t = currentTheme(w);
        std::vector<int32_t> numbers;
        for (int32_t k = 0; k < m1.JyoCount; ++k) numbers.push_back(m1.JyoList(k));
        GatherOptions o;
        o.shapeKind = kind;
        o.selection = SelectionUpdate::Replace;
        o.layout = main ? PartLayout::FeaturePerPart : PartLayout::OneFeature;
        const QString path = core::themeShapefile(cx.programFolder, t);
        // The record list numbers the records of the theme's selection, whose flags it came with;
        // every record (JyoMode 2) is a number of no selection.
        const bool everyRecord = m1.JyoMode == 2;
        QString flags;
        const WalkReport report = selection::gatherRecords(m1, path, o, selection::listTaker(numbers, everyRecord),
                                                           &flags, cx.io, bar.progress());
        if (!takeFlags(w, t, std::move(flags), everyRecord ? report.version : core::keptWith(t, report.version))) return;
        tellSkipped(cx, report);
        // A point theme gets its (possibly empty) layer; a line or polygon theme only a taken record's.
        if (kind != 0 && report.taken == 0) return;
        m1.JyoMode = 0;
        if (!main) {
            drawSelectionLayer(w, kind);
            vb::doEvents();
            w.DaiRec3(path, kindCode(kind), report.featureRecords);
            return;
        }
        switch (kind) {
        case 0: main->Point_Draw2(); break;
        case 1: main->Line_Draw2(); break;
        default: main->Poly_Draw2(); break;
        }
        vb::doEvents();
        main->DaiRec3(path, kindCode(kind), report.featureRecords);
    });
}

// The whole theme into the buffer (Detl_MakeALL_*), its marks by the theme's own kind; then, when
// `rewrite`, the writer of the theme's kind: the theme's working copy rewritten from a buffer of its
// own kind (a polygon theme also from its rings read as lines), and a buffer of another kind saved
// as a new shapefile through the save dialog (points for a point theme, lines for a line theme read
// as polygons). A point buffer is never written into a line or polygon theme's working copy: its
// features would all become one.
void wholeTheme(MAPF& w, int16_t kind, bool rewrite, const char* where) {
    AppContext& cx = w.cx;
    VELMM1& m1 = cx.m1;
    WalkBar bar(cx, kind != 1);
    vb::trapSilently(where, [&] {
        ThemeRecord& t = currentTheme(w);
        GatherOptions o;
        o.shapeKind = kind;
        o.markKind = t.ShapeKind;
        o.selection = SelectionUpdate::None;
        if (kind == 1) {
            o.polygonsAsLines = true;
            o.layout = rewrite ? PartLayout::OneFeature : PartLayout::FeaturePerPart;
            o.endEntry = false;
        }
        const WalkReport report = selection::gatherRecords(m1, core::themeShapefile(cx.programFolder, t), o,
                                                           selection::listTaker({}, true), nullptr, cx.io, bar.progress());
        tellSkipped(cx, report);
        if (!rewrite) return;
        switch (t.ShapeKind) {
        case 0:
            if (kind == 0) w.Point_Draw3();
            else w.SHP_WRT_Point();
            break;
        case 1:
            if (kind == 1) w.Line_DrawALL();
            else if (kind == 2) w.SHP_WRT_Line();
            break;
        case 2:
            if (kind != 0) w.Poly_DrawALL();
            break;
        default: break;
        }
    });
}

MAPF* activeMap(VELMF& main) {
    const int16_t v = main.ActiveView();
    if (v < 1 || v > main.cx.m1.ViewWindows.UBound() + 1) return nullptr;
    return main.cx.m1.ViewWindows(v - 1);
}

}  // namespace

// ---- rectangle -------------------------------------------------------------------------------------

void MAPF::Select_hantei(double top, double left, double bottom, double right) {
    vb::trapSilently("Select_hantei", [&] {
        switch (currentTheme(*this).ShapeKind) {
        case 0: Detl_Make3(); break;
        case 1: Detl_Make2(); break;
        case 2:
            Iden_selP(top, left, bottom, right);
            Detl_Make();
            break;
        default: break;
        }
    });
}

// The features under the rectangle's four corners, distinct, in corner order from entry 0.
void MAPF::Iden_selP(double top, double left, double bottom, double right) {
    VELMM1& m1 = cx.m1;
    for (int k = 0; k <= 3; ++k) m1.IdenIds(k) = 0;
    vb::trapSilently("Iden_selP", [&] {
        const auto layer = themeLayer(*this);
        const gis::Point corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        int stored = 0;
        for (const gis::Point& corner : corners) {
            const gis::IdentifyResult r = layer->Identify(corner, Map1->ToMapDistance(1.0));
            if (r.Count() == 0) continue;
            const int32_t id = r.Item(0).toInt();
            bool known = false;
            for (int k = 0; k < stored; ++k) known = known || m1.IdenIds(k) == id;
            if (!known) m1.IdenIds(stored++) = id;
        }
    });
}

void MAPF::Detl_Make() { rectangleSelection(*this, 2, "Detl_Make"); }
void MAPF::Detl_Make2() { rectangleSelection(*this, 1, "Detl_Make2"); }
void MAPF::Detl_Make3() { rectangleSelection(*this, 0, "Detl_Make3"); }

// ---- record list -----------------------------------------------------------------------------------

void MAPF::Detl_MakeJyo() { listSelection(*this, 2, nullptr, "Detl_MakeJyo"); }
void MAPF::Detl_Make2Jyo() { listSelection(*this, 1, nullptr, "Detl_Make2Jyo"); }
void MAPF::Detl_Make3Jyo() { listSelection(*this, 0, nullptr, "Detl_Make3Jyo"); }

void VELMF::Detl_MakeJyo() {
    if (MAPF* w = activeMap(*this)) listSelection(*w, 2, this, "Detl_MakeJyo");
}
void VELMF::Detl_Make2Jyo() {
    if (MAPF* w = activeMap(*this)) listSelection(*w, 1, this, "Detl_Make2Jyo");
}
void VELMF::Detl_Make3Jyo() {
    if (MAPF* w = activeMap(*this)) listSelection(*w, 0, this, "Detl_Make3Jyo");
}

// ---- click -----------------------------------------------------------------------------------------

// The click selection runs only on a theme whose attribute table opens.
void MAPF::Select_hantei2() {
    vb::trapSilently("Select_hantei2", [&] {
        auto rs = dbf::openTable(cx.io, core::themeTable(cx.programFolder, currentTheme(*this)));
        if (!rs->Eof()) rs->MoveLast();
        rs->Close();
        Iden_selP2();
        if (cx.m1.IdenFound != 0) Detl_MakeP();
    });
}

// The feature at SelRect's top-left point.
void MAPF::Iden_selP2() {
    VELMM1& m1 = cx.m1;
    for (int k = 0; k <= 3; ++k) m1.IdenIds(k) = 0;
    vb::trapSilently("Iden_selP2", [&] {
        const auto layer = themeLayer(*this);
        const gis::IdentifyResult r = layer->Identify(gis::Point(m1.SelRect(2), m1.SelRect(0)), Map1->ToMapDistance(1.0));
        if (r.Count() != 0) {
            m1.IdenIds(0) = r.Item(0).toInt();
            m1.IdenFound = -1;
        } else {
            m1.IdenFound = 0;
        }
    });
}

// The record IdenIds(0) as the only selection, each of its parts a feature of its own; SelFlags
// follows it, so the selection layer's table gets that record's row (one for each feature).
void MAPF::Detl_MakeP() {
    VELMM1& m1 = cx.m1;
    WalkBar bar(cx, true);
    vb::trapSilently("Detl_MakeP", [&] {
        ThemeRecord& t = currentTheme(*this);
        GatherOptions o;
        o.shapeKind = t.ShapeKind;
        o.selection = SelectionUpdate::Replace;
        o.layout = PartLayout::FeaturePerPart;
        const QString path = core::themeShapefile(cx.programFolder, t);
        // The record clicked is the one the map's layer gave.
        const gis::ShapefileVersion clickedIn = foundIn(*themeLayer(*this));
        QString flags;
        const WalkReport report = selection::gatherRecords(m1, path, o, selection::listTaker({m1.IdenIds(0)}, false),
                                                           &flags, cx.io, bar.progress());
        if (!takeFlags(*this, t, std::move(flags), core::jointVersion(clickedIn, report.version))) return;
        tellSkipped(cx, report);
        if (report.taken == 0) return;
        deliverSelection(*this, t, path, report.featureRecords);
    });
}

// ---- whole theme -----------------------------------------------------------------------------------

void MAPF::ZUKEI_Select() {
    vb::trapSilently("ZUKEI_Select", [&] {
        switch (currentTheme(*this).ShapeKind) {
        case 0: Detl_MakeALL_PN(); break;
        case 1: Detl_MakeALL_LI(); break;
        case 2: Detl_MakeALL_PL(); break;
        default: break;
        }
    });
}

void MAPF::Detl_MakeALL_PL() { wholeTheme(*this, 2, true, "Detl_MakeALL_PL"); }
void MAPF::Detl_MakeALL_LI(bool rewrite) { wholeTheme(*this, 1, rewrite, "Detl_MakeALL_LI"); }
void MAPF::Detl_MakeALL_PN() { wholeTheme(*this, 0, true, "Detl_MakeALL_PN"); }

// ---- representative points -------------------------------------------------------------------------

void MAPF::DAIHYOU(const QString& path) {
    VELMF* main = cx.mainWindow;
    if (main) main->setStatusPanel(BusyPanel, QStringLiteral("代表点作成中です、しばらくお待ち下さい！"));
    SetBusy(true);
    {
        WalkBar bar(cx, true);
        vb::trapSilently("DAIHYOU", [&] {
            const WalkReport report = selection::representativePoints(cx.m1, path, cx.io, bar.progress());
            tellSkipped(cx, report);
            if (cx.m1.VertexCount != 0) DaiRec(path);
            vb::doEvents();
        });
    }
    if (main) main->setStatusPanel(BusyPanel, QString());
    SetBusy(false);
}
