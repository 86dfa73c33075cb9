// The open of a project through the main window (VELMF::openProject, as the file menu's open does
// once its dialog is answered), after 新規, and its maps drawn: a project of 100 point themes in one
// view against one of 400 over four views of 100, each theme a shapefile of its own of 5 points, all
// in one folder. At the small size (ratio_reporter.h) 20 themes in one view and 80 over four.
//
// It prints the processor time of the larger open beside the smaller's (the time the program worked,
// whatever else the machine ran), with their ratio (goal: at most 4.6, judged at the full size
// only), and the calls that reached the file system through the program's Io in each open, with
// their ratio: an open costs each theme a like number of calls, whatever the other themes, so four
// times the themes take at most 4.4 times the calls (what an open costs whatever its size makes it
// less than 4). A goal missed fails the run; the calls' at every size.
#include <shapefil.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "map_window_bench.h"
#include "mapview/themelayer.h"
#include "platform/vb/io.h"
#include "project/vpj.h"
#include "ratio_reporter.h"

namespace {

const int kThemesPerView = benchSize(100, 20);
constexpr int kViews = 4;
constexpr double kTimeGoal = 4.6;
constexpr double kCallsGoal = 4.4;

// Theme k's points: five along a short diagonal of its own, the themes across a grid of 20 columns.
QString writePoints(const QString& dir, int k) {
    const QString base = dir + QStringLiteral("/p%1").arg(k, 3, 10, QLatin1Char('0'));
    const QByteArray name = QFile::encodeName(base);
    SHPHandle shp = SHPCreate(name.constData(), SHPT_POINT);
    DBFHandle dbf = DBFCreate(name.constData());
    if (!shp || !dbf) mapbench::Program::fail("the point files cannot be written");
    DBFAddField(dbf, "NAME", FTString, 10, 0);
    const double x0 = (k % 20) * 100.0, y0 = (k / 20) * 100.0;
    for (int i = 0; i < 5; ++i) {
        double x = x0 + i * 10, y = y0 + i * 10;
        SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        const int at = SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        DBFWriteStringAttribute(dbf, at, 0, QStringLiteral("N%1").arg(i + 1).toLatin1().constData());
    }
    SHPClose(shp);
    DBFClose(dbf);
    return base + QStringLiteral(".shp");
}

// A project of `views` views of kThemesPerView themes each, theme k of file k, every one shown;
// returns its path.
QString writeProject(const QString& dir, const QStringList& files, int views) {
    project::Project p;
    p.ProjName = QStringLiteral("点%1").arg(views * kThemesPerView);
    p.ProjPath = dir + QStringLiteral("/%1.VPJ").arg(p.ProjName);
    p.mainWindow = {0, 0, 18000, 12000};
    p.GlobalColors = {0xFFFFFF, 0xFFFF, 255, 0xFF8080};
    int k = 0;
    for (int v = 0; v < views; ++v) {
        project::View view;
        view.window = {v * 300, v * 300, 9000, 7000};
        view.record.ViewName = QStringLiteral("ビュー%1").arg(v + 1);
        view.record.BackColor = 0xFFFFFF;
        view.extent = {2100, -100, -100, 2100};  // top, bottom, left, right
        for (int t = 0; t < kThemesPerView; ++t, ++k) {
            ThemeRecord r;
            r.ThemeName = QStringLiteral("点%1").arg(k + 1);
            r.WorkName = QStringLiteral("p%1").arg(k, 3, 10, QLatin1Char('0'));
            r.FilePath = files[k];
            r.ShapeKind = 0;
            r.SymColor = 0x0000FF;
            r.SymSize = 4;
            r.Shown = 1;
            r.SelLayer = QStringLiteral("TMPS%1").arg(k + 1);
            view.themes.push_back(r);
        }
        p.views.push_back(view);
    }
    project::write(vb::Io::disk(), p.ProjPath, p);
    return p.ProjPath;
}

// The processor time of the whole process so far.
double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Open {
    QString path;
    int views = 0;
    std::vector<double> calls;
};

// The project opened on a new one (新規, not timed) and its maps drawn: the seconds it took, its
// calls counted into o.calls.
double open(mapbench::Program& program, vb::CountingIo& io, Open& o, BenchCheck& check) {
    program.main->New_Proj();
    QApplication::processEvents();
    const int64_t before = io.calls;
    const double start = processorSeconds();
    program.main->openProject(o.path);
    QApplication::processEvents();
    const double seconds = processorSeconds() - start;
    o.calls.push_back(static_cast<double>(io.calls - before));
    // Every view made with its themes, and each theme's layer on its map.
    VELMM1& m1 = program.m1();
    if (m1.ViewCount != o.views) check.fail("the open did not make every view");
    for (int16_t v = 1; v <= m1.ViewCount; ++v) {
        if (m1.ThemeCount(v) != kThemesPerView) check.fail("a view lacks themes");
        const gis::Layers& layers = program.window(v).Map1->Layers();
        for (int s = 0; s < m1.ThemeCount(v); ++s)
            if (!mapview::ThemeLayers::layerOf(layers, m1.ThemeTable(s, v).ThemeName))
                check.fail("a theme's layer is not on its map");
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir data;
    QStringList files;
    for (int k = 0; k < kViews * kThemesPerView; ++k) files << writePoints(data.path(), k);
    Open one{writeProject(data.path(), files, 1), 1, {}};
    Open four{writeProject(data.path(), files, kViews), kViews, {}};

    vb::CountingIo io{vb::Io::disk()};
    mapbench::Program program{io};
    BenchCheck check;
    // Once each first, so that the files are in the system's cache for both.
    open(program, io, one, check);
    open(program, io, four, check);
    InTurn i = inTurnTimed([&](int) { return open(program, io, four, check); },
                           [&](int) { return open(program, io, one, check); }, benchPairs(15));
    i.failed = check.problem;

    const std::string label = std::to_string(kViews * kThemesPerView) + " themes over " + std::to_string(kViews) +
                              " views";
    const std::string reference = std::to_string(kThemesPerView) + " themes";
    std::printf("the open of a project of point themes (5 points each), its maps drawn (processor time):\n");
    printInTurn(label.c_str(), reference.c_str(), i, kTimeGoal);
    if (!benchSmall() && i.failed.empty() && i.ratio > kTimeGoal)
        benchFinding("the larger open took more than its goal's times the smaller's");

    const double few = medianOf(one.calls), many = medianOf(four.calls);
    const double ratio = few > 0 ? many / few : 0;
    std::printf("%-40s file system calls %.0f, with %d themes %.0f, ratio %.2f (goal <= %.2f, %s)\n", "", many,
                kThemesPerView, few, ratio, kCallsGoal, ratio <= kCallsGoal ? "met" : "MISSED");
    if (ratio > kCallsGoal) benchFinding("the file system calls grew faster than the themes");
    std::fflush(stdout);
    return benchStatus();
}
