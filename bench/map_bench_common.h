#pragma once
// Shared by the map benchmarks: where the data lives, the generated million-polygon layer, and
// timing GDAL's command-line tools on the same files.
#include <shapefil.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace mapbench {

// $VELMS_BENCH_DATA, else data/ beside the benchmark program.
inline QString dataDir() {
    const QByteArray env = qgetenv("VELMS_BENCH_DATA");
    QString dir = env.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget() : QString::fromLocal8Bit(env);
    if (env.isEmpty()) dir = QFileInfo(dir).path() + QStringLiteral("/data");
    QDir().mkpath(dir);
    return dir;
}

// A million polygons on a 1000 × 1000 grid of square cells of side `cell` from (x0, y0): irregular
// hexagons of varying size inside their cells, deterministic. Written once with shapelib as
// <name>.shp in the data folder, with an ID table.
inline QString gridPolygons(const QString& name, double x0, double y0, double cell) {
    const QString base = dataDir() + QLatin1Char('/') + name;
    if (QFile::exists(base + QStringLiteral(".shp")) && QFile::exists(base + QStringLiteral(".dbf"))) return base + ".shp";
    std::fprintf(stderr, "generating %s.shp (1,000,000 polygons)...\n", qPrintable(base));
    SHPHandle shp = SHPCreate(QFile::encodeName(base).constData(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreate(QFile::encodeName(base).constData());
    DBFAddField(dbf, "ID", FTInteger, 9, 0);
    uint64_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return double(seed >> 11) / double(1ull << 53);
    };
    const double unit = cell / 100;  // the hexagons are laid out for cells of 100
    int id = 0;
    for (int row = 0; row < 1000; ++row)
        for (int col = 0; col < 1000; ++col) {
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
    SHPClose(shp);
    DBFClose(dbf);
    return base + ".shp";
}

// The million polygons of the map benchmarks: 100 m cells in UTM-like coordinates.
inline QString millionPolygons() { return gridPolygons(QStringLiteral("million"), 500000, 4000000, 100); }

inline QString countries() {
    const QString path = dataDir() + QStringLiteral("/countries10m.shp");
    return QFile::exists(path) ? path : QString();
}

// The same countries densified to a vertex every 0.005 degrees at most: few features, millions of
// vertices.
inline QString denseCountries() {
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
