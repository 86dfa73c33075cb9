#pragma once
// Shared by the editing benchmarks: a temporary work folder, the vertices of a polygon theme of
// 1,000,000 vertices (20,000 closed rings of 50), the same for every benchmark that makes one, and
// the reference they are measured against, ogr2ogr copying the theme.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace editbench {

constexpr int kFeatures = 20000;
constexpr int kPerFeature = 50;

inline QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
inline QString path(const QString& name) { return workDir().filePath(name); }

// The vertices of the theme, feature after feature, kPerFeature each: clockwise rings of radius 40
// closed on their first vertex, around random centres in a 100 km square whose lower left corner
// is (left, 4,000,000); coordinates rounded to the millimetre.
struct Rings {
    std::vector<double> x, y;
};
inline Rings rings(double left) {
    Rings r;
    r.x.reserve(size_t(kFeatures) * kPerFeature);
    r.y.reserve(size_t(kFeatures) * kPerFeature);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> centre(0, 100000);
    for (int f = 0; f < kFeatures; ++f) {
        const double cx = left + centre(random), cy = 4000000 + centre(random);
        for (int i = 0; i < kPerFeature; ++i) {
            const double a = -2 * 3.141592653589793 * (i % (kPerFeature - 1)) / (kPerFeature - 1);
            r.x.push_back(std::round((cx + 40 * std::cos(a)) * 1000) / 1000);
            r.y.push_back(std::round((cy + 40 * std::sin(a)) * 1000) / 1000);
        }
    }
    return r;
}

// ogr2ogr copying the shapefile `shp` into the work folder, once an iteration; `made` says whether
// the benchmark could make the shapefile. The seconds of one copy go to `seconds`.
inline void ogr2ogrCopy(benchmark::State& state, bool made, const QString& shp, double& seconds) {
    const QString exe = QStandardPaths::findExecutable("ogr2ogr");
    if (exe.isEmpty() || !made) {
        state.SkipWithError("no theme files (ogr2ogr missing or failing)");
        return;
    }
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        QProcess p;
        p.start(exe, {"-overwrite", "-f", "ESRI Shapefile", path("gdal.shp"), shp});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("ogr2ogr failed");
    }
    seconds = static_cast<double>(t.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
}

// Runs the registered benchmarks, then prints the seconds of `what` (one of them) against those of
// the ogr2ogr copy, and their ratio with its target.
inline int runAgainstCopy(int argc, char** argv, const char* what, const double& ours, const double& ogr, double target) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (ours > 0 && ogr > 0)
        std::printf("\n%s %.3f s, ogr2ogr copy %.3f s, ratio %.2f (target <= %g)\n", what, ours, ogr, ours / ogr, target);
    benchmark::Shutdown();
    return 0;
}

}  // namespace editbench
