// What the follow of the selection costs a mouse move over the map, when nothing that it follows
// changed: the main window with a view of the million generated polygons (1600 x 1000, the theme at
// its full extent, offscreen platform), mouse moves delivered to the map window as the window system
// delivers them (queued, then taken by a turn of the event loop, through the application object, which
// runs the steps at a procedure's end after each), with nothing, one and 100,001 records flagged, and
// with a second view of the same theme open beside the first (100,001 flagged in each). At the small
// size (ratio_reporter.h) the grid's 10,000 polygons, 1,001 of them flagged, and 20 moves a pair.
//
// For each case it prints the time of the steps at the procedure's end (the lists and each view's
// highlight made to follow the flags) beside the whole move's handling (the turn of the event loop that
// takes it), with their ratio (goal: at most 0.05); and the counts of the runs: the moves, the
// procedures that ended, each running the steps (goal: as many as the moves, each move's own), and the
// calls that reached the file system through the program's Io (goal: none).
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/velmm1.h"
#include "map_bench_common.h"
#include "map_window_bench.h"
#include "mapview/ui/mapf.h"
#include "platform/map/maplayer.h"
#include "platform/ui/application.h"
#include "platform/vb/io.h"
#include "ratio_reporter.h"
#include "selection/sellayer.h"

namespace {

const int kMovesPerPair = benchSize(500, 20);
const int kRecords = mapbench::gridCount();
// The flags of the larger cases: a tenth of the records and one (100,001 of the million).
const int kMany = kRecords / 10 + 1;

// The program's application object, timing the steps it runs at the end of each procedure.
class TimingApplication : public ui::Application {
public:
    using ui::Application::Application;
    double followSeconds = 0;
    int follows = 0;

protected:
    void procedureEnded(QObject* receiver, int eventType) override {
        QElapsedTimer t;
        t.start();
        ui::Application::procedureEnded(receiver, eventType);
        followSeconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
        ++follows;
    }
};

// Flags of the million records: the first `count` set.
QString firstFlagged(int count) {
    if (count == 0) return {};
    return QString(count, u'1') + QString(kRecords - count, u'0');
}

struct Setup {
    vb::CountingIo io{vb::Io::disk()};
    mapbench::Program program{io};
    Setup() {
        program.addView(1600, 1000);
        show(1);
    }
    void show(int v) {
        program.showTheme(v, 0, QStringLiteral("million"), mapbench::millionPolygons());
        program.window(v).Map1->setExtent(program.window(v).Map1->FullExtent());
    }
    // The theme of view v flagged so; the procedure that set them over (the follow has run).
    void flag(int v, int count) {
        program.m1().ThemeTable(0, v).SelFlags = firstFlagged(count);
        ui::wakeForProcedureEnd();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // View v the active one, as its tab makes it.
    void activate(int v) {
        program.main->SSTab1->setCurrentIndex(v - 1);
        QApplication::processEvents();
    }
};

// A mouse move to pixel p of the view's map, as the window system delivers it: queued, then taken by
// a turn of the event loop, which handles it and then what it left to do (the readout painted).
void moveTo(MAPF& w, QPoint p) {
    QWidget* top = w.Map1->window();
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        top->windowHandle(), w.Map1->mapTo(top, QPointF(p)), w.Map1->mapToGlobal(QPointF(p)), Qt::NoButton,
        Qt::NoButton, QEvent::MouseMove);
    QCoreApplication::processEvents();
}

struct Figures {
    InTurn ratio;
    int64_t moves = 0, follows = 0, calls = 0;
};

// Moves to and fro over the active view's map, `pairs` runs of kMovesPerPair: the steps at the end of
// each move against the whole move, and the file system calls of the moves.
Figures measure(Setup& s, TimingApplication& app, int v, int pairs) {
    MAPF& w = s.program.window(v);
    BenchCheck check;
    int moved = 0;
    const QMetaObject::Connection seen =
        QObject::connect(w.Map1, &gis::MapControl::MouseMove, [&moved](int, int, float, float) { ++moved; });
    std::vector<double> follow, whole, ratio;
    int64_t calls = 0, follows = 0;
    for (int k = 0; k < pairs; ++k) {
        app.followSeconds = 0;
        app.follows = 0;
        moved = 0;
        const int64_t callsBefore = s.io.calls;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kMovesPerPair; ++i) moveTo(w, QPoint(400 + (i % 2) * 7 + k, 300 + (i % 3) * 5));
        const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
        calls += s.io.calls - callsBefore;
        follows += app.follows;
        if (moved != kMovesPerPair) check.fail("the map did not take every move");
        if (app.follows < kMovesPerPair) check.fail("the steps at a procedure's end did not run after every move");
        follow.push_back(app.followSeconds / kMovesPerPair);
        whole.push_back(seconds / kMovesPerPair);
        ratio.push_back(app.followSeconds / seconds);
    }
    QObject::disconnect(seen);
    // The follow did its work: the flagged records are listed and highlighted.
    const ThemeRecord& t = s.program.m1().ThemeTable(0, v);
    const bool any = t.SelFlags.contains(u'1');
    if (selection::HighlightOf(w.Map1->Layers(), t) != (any ? selection::Highlight::Shown : selection::Highlight::None))
        check.fail("the map does not highlight the flags");
    if (s.program.m1().SelCount != t.SelFlags.count(u'1')) check.fail("the selection list does not hold the flags");
    Figures f;
    f.ratio = InTurn{medianOf(follow), medianOf(whole), medianOf(ratio), 0, pairs, check.problem};
    if (!ratio.empty() && f.ratio.ratio > 0) {
        const auto [lo, hi] = std::minmax_element(ratio.begin(), ratio.end());
        f.ratio.spread = (*hi - *lo) / f.ratio.ratio;
    }
    f.moves = int64_t{pairs} * kMovesPerPair;
    f.follows = follows;
    f.calls = calls;
    return f;
}

void print(const std::string& label, const Figures& f) {
    printInTurn(label.c_str(), "move", f.ratio, 0.05, TimeUnit::Microseconds);
    std::printf("%-40s moves %lld, follows %lld (goal: one a move, %s), file system calls %lld (goal 0, %s)\n", "",
                static_cast<long long>(f.moves), static_cast<long long>(f.follows),
                f.follows == f.moves ? "met" : "MISSED", static_cast<long long>(f.calls), f.calls == 0 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const int pairs = benchPairs(15);
    Figures none, one, many, twoViews;
    {
        Setup s;
        s.flag(1, 0);
        none = measure(s, app, 1, pairs);
        s.flag(1, 1);
        one = measure(s, app, 1, pairs);
        s.flag(1, kMany);
        many = measure(s, app, 1, pairs);
        s.program.addView(1600, 1000);
        s.show(2);
        s.flag(2, kMany);
        s.activate(1);
        s.flag(1, kMany);
        twoViews = measure(s, app, 1, pairs);
    }
    std::printf("the steps at a procedure's end (the follow of the selection) on mouse moves over a map of the\n"
                "%d polygons, against the whole move's handling:\n", kRecords);
    print("nothing flagged", none);
    print("one flagged", one);
    print(std::to_string(kMany) + " flagged", many);
    print("two views, " + std::to_string(kMany) + " flagged in each", twoViews);
    std::fflush(stdout);
    return benchStatus();
}
