#pragma once
// Shared by the map benchmarks: where the data lives, the generated million-polygon layer, and
// timing GDAL's command-line tools on the same files. At the small size (ratio_reporter.h) the grid
// has 10,000 polygons over the same area, and generated countries stand in for Natural Earth's.
#include <shapefil.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ratio_reporter.h"

namespace mapbench {

// $VELMS_BENCH_DATA, else data/ beside the benchmark program; at the small size a temporary folder
// of the run's own, so that runs side by side share nothing and leave nothing.
inline QString dataDir() {
    if (benchSmall()) {
        static const QTemporaryDir small;
        return small.path();
    }
    const QByteArray env = qgetenv("VELMS_BENCH_DATA");
    QString dir = env.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget() : QString::fromLocal8Bit(env);
    if (env.isEmpty()) dir = QFileInfo(dir).path() + QStringLiteral("/data");
    QDir().mkpath(dir);
    return dir;
}

// The cells of a side of the generated grid: 1000 (a million polygons), 100 at the small size.
inline int gridSide() { return benchSize(1000, 100); }
// The polygons of the grid.
inline int gridCount() { return gridSide() * gridSide(); }
// The side of a cell of the grid laid out for cells of `cell` at the full size: at the small size
// the fewer cells are as much larger, so that the grid covers the same area.
inline double gridCell(double cell) { return cell * 1000 / gridSide(); }

// A deterministic stream of numbers in [0, 1).
class Random {
public:
    explicit Random(uint64_t seed) : seed_(seed) {}
    double operator()() {
        seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
        return double(seed_ >> 11) / double(1ull << 53);
    }

private:
    uint64_t seed_;
};

// The layer <name>.shp of the data folder, written once by write(shp, dbf) with shapelib when its
// files are not there yet.
template <typename Write>
QString generated(const QString& name, Write write) {
    const QString base = dataDir() + QLatin1Char('/') + name;
    if (QFile::exists(base + QStringLiteral(".shp")) && QFile::exists(base + QStringLiteral(".dbf"))) return base + ".shp";
    SHPHandle shp = SHPCreate(QFile::encodeName(base).constData(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreate(QFile::encodeName(base).constData());
    write(shp, dbf);
    SHPClose(shp);
    DBFClose(dbf);
    return base + ".shp";
}

// A million polygons on a 1000 × 1000 grid of square cells of side `cell` from (x0, y0) (at the
// small size gridSide() × gridSide() cells of gridCell(cell)): irregular hexagons of varying size
// inside their cells, deterministic, with an ID table.
inline QString gridPolygons(const QString& name, double x0, double y0, double fullCell) {
    return generated(name, [&](SHPHandle shp, DBFHandle dbf) {
        const int side = gridSide();
        const double cell = gridCell(fullCell);
        std::fprintf(stderr, "generating %s/%s.shp (%d polygons)...\n", qPrintable(dataDir()), qPrintable(name),
                     gridCount());
        DBFAddField(dbf, "ID", FTInteger, 9, 0);
        Random rnd(12345);
        const double unit = cell / 100;  // the hexagons are laid out for cells of 100
        int id = 0;
        for (int row = 0; row < side; ++row)
            for (int col = 0; col < side; ++col) {
                const double cx = x0 + col * cell + cell / 2, cy = y0 + row * cell + cell / 2;
                const double r = (20 + 30 * rnd()) * unit;
                double x[7], y[7];
                for (int k = 0; k < 6; ++k) {
                    const double a = -k * M_PI / 3 + 0.3 * rnd();  // clockwise, as shapefile outer rings go
                    const double rr = r * (0.7 + 0.3 * rnd());
                    x[k] = cx + rr * std::cos(a);
                    y[k] = cy + rr * std::sin(a);
                }
                x[6] = x[0];
                y[6] = y[0];
                SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 7, x, y, nullptr);
                SHPWriteObject(shp, -1, o);
                SHPDestroyObject(o);
                DBFWriteIntegerAttribute(dbf, id, 0, id + 1);
                ++id;
            }
    });
}

// The million polygons of the map benchmarks: 100 m cells in UTM-like coordinates.
inline QString millionPolygons() { return gridPolygons(QStringLiteral("million"), 500000, 4000000, 100); }

// The stand-in for the countries at the small size: 72 irregular polygons on a 12 × 6 grid over
// the world in degrees, every third with an island as a second part, their rings of `perRing`
// vertices, each named in the field "name" ("Land 1" ...), deterministic.
inline QString standInCountries(const QString& name, int perRing) {
    return generated(name, [&](SHPHandle shp, DBFHandle dbf) {
        DBFAddField(dbf, "name", FTString, 40, 0);
        Random rnd(54321);
        std::vector<double> x, y;
        std::vector<int> starts;
        // A closed clockwise ring about (cx, cy) of radius about r.
        auto ring = [&](double cx, double cy, double r) {
            starts.push_back(static_cast<int>(x.size()));
            const double wobble = 0.2 + 0.2 * rnd();
            for (int k = 0; k < perRing; ++k) {
                const double a = -2 * M_PI * k / perRing;
                const double rr = r * (1 - wobble * std::sin(5 * a) * std::sin(3 * a));
                x.push_back(cx + rr * std::cos(a));
                y.push_back(cy + rr * std::sin(a));
            }
            x.push_back(x[static_cast<size_t>(starts.back())]);
            y.push_back(y[static_cast<size_t>(starts.back())]);
        };
        int id = 0;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 12; ++col) {
                const double cx = -165 + 30 * col + 4 * (rnd() - 0.5), cy = -75 + 30 * row + 4 * (rnd() - 0.5);
                x.clear();
                y.clear();
                starts.clear();
                ring(cx, cy, 9 + 4 * rnd());
                if (id % 3 == 0) ring(cx + 11, cy - 11, 2);
                SHPObject* o = SHPCreateObject(SHPT_POLYGON, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                               static_cast<int>(x.size()), x.data(), y.data(), nullptr, nullptr);
                SHPWriteObject(shp, -1, o);
                SHPDestroyObject(o);
                DBFWriteStringAttribute(dbf, id, 0, QStringLiteral("Land %1").arg(id + 1).toLatin1().constData());
                ++id;
            }
    });
}

// The Natural Earth 10 m countries (bench/map_bench_data.sh lays them out); at the small size the
// stand-in.
inline QString countries() {
    if (benchSmall()) return standInCountries(QStringLiteral("countries"), 40);
    const QString path = dataDir() + QStringLiteral("/countries10m.shp");
    return QFile::exists(path) ? path : QString();
}

// The same countries densified to a vertex every 0.005 degrees at most: few features, millions of
// vertices; at the small size the stand-in with more vertices to a ring.
inline QString denseCountries() {
    if (benchSmall()) return standInCountries(QStringLiteral("countries_dense"), 1000);
    const QString path = dataDir() + QStringLiteral("/countries10m_dense.shp");
    return QFile::exists(path) ? path : QString();
}

// Median wall time in seconds of a GDAL tool run (process start included, as a user sees it);
// the output is handed back from the last run. Negative when the tool is absent or fails.
inline double timeTool(const char* tool, const QStringList& args, int runs, QByteArray* output = nullptr) {
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (exe.isEmpty()) return -1;
    std::vector<double> times;
    for (int i = 0; i < runs + 1; ++i) {  // the first run warms the caches and is not counted
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(exe, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
        if (i > 0) times.push_back(t.nsecsElapsed() / 1e9);
        if (output) *output = p.readAllStandardOutput();
    }
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// "Feature Count: N" of an ogrinfo summary.
inline long featureCount(const QByteArray& out) {
    const int at = out.indexOf("Feature Count: ");
    return at < 0 ? -1 : out.mid(at + 15, out.indexOf('\n', at) - at - 15).trimmed().toLong();
}

}  // namespace mapbench
