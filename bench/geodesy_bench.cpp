// 1,000,000 points of UTM zone 54 through Velm::IdoToUtm and through PROJ's proj_trans_generic
// (+proj=utm +zone=54 +ellps=bessel), the two in turn (goal: at least twice PROJ's throughput, a
// time ratio of 0.5 or less), and the largest difference between the two (goal: within 1 mm). A
// Google Benchmark run times IdoToUtm late-bound through the registry, creating an object per
// conversion as the program's scale readout does. At the small size (ratio_reporter.h) 10,000 points.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <QString>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <random>
#include <vector>

#include "geodesy/velm.h"
#include "platform/com/com.h"
#include "ratio_reporter.h"

namespace {

const std::size_t kPoints = benchSize<std::size_t>(1000000, 10000);

struct Points {
    std::vector<double> lat, lon;
    Points() {
        std::mt19937_64 rng(54);
        std::uniform_real_distribution<double> la(24.0, 46.0), lo(138.0, 143.999);
        lat.resize(kPoints);
        lon.resize(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i) lat[i] = la(rng), lon[i] = lo(rng);
    }
};
const Points& points() {
    static const Points p;
    return p;
}

// IdoToUtm over every point.
void idoToUtm(std::vector<double>& north, std::vector<double>& east) {
    const Points& p = points();
    velmgeo::Velm velm;
    for (std::size_t i = 0; i < kPoints; ++i) {
        double la = p.lat[i], lo = p.lon[i];
        int16_t zone = 0;
        velm.IdoToUtm(la, lo, north[i], east[i], zone);
    }
}

// PROJ's UTM zone 54 on the Bessel ellipsoid.
struct Proj {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, "+proj=utm +zone=54 +ellps=bessel");
    ~Proj() {
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    // The points in radians into x and y, untimed: PROJ takes them so.
    static void radians(std::vector<double>& x, std::vector<double>& y) {
        const Points& p = points();
        for (std::size_t i = 0; i < kPoints; ++i) x[i] = proj_torad(p.lon[i]), y[i] = proj_torad(p.lat[i]);
    }
    // x and y (radians) projected in place; the seconds it took.
    double forward(std::vector<double>& x, std::vector<double>& y) const {
        return secondsOf([&] {
            proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                               nullptr, 0, 0, nullptr, 0, 0);
        });
    }
};

void BM_IdoToUtmByName(benchmark::State& state) {
    const Points& p = points();
    const QString folder = QStringLiteral(VELMS_PROGRAM_DIR_FOR_BENCH);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto velm = com::CreateObject(QStringLiteral("VelmGeo.Velm"), folder);
        com::Args args{QVariant(p.lat[i]), QVariant(p.lon[i]), QVariant(0.0), QVariant(0.0), QVariant(short(0))};
        benchmark::DoNotOptimize(velm->invoke(QStringLiteral("IdoToUtm"), args));
        i = (i + 1) % kPoints;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_IdoToUtmByName)->Unit(benchmark::kMicrosecond);

// Largest difference between the two over all points, metres (not timed).
double largestDifference() {
    const Proj proj;
    std::vector<double> x(kPoints), y(kPoints), north(kPoints), east(kPoints);
    Proj::radians(x, y);
    proj.forward(x, y);
    idoToUtm(north, east);
    double worst = 0;
    for (std::size_t i = 0; i < kPoints; ++i) worst = std::max({worst, std::fabs(north[i] - y[i]), std::fabs(east[i] - x[i])});
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    const Proj proj;
    std::vector<double> x(kPoints), y(kPoints), north(kPoints), east(kPoints);
    const InTurn i = inTurnTimed(
        [&](int) {
            return secondsOf([&] {
                idoToUtm(north, east);
                benchmark::DoNotOptimize(north.data());
                benchmark::ClobberMemory();
            });
        },
        [&](int) {
            Proj::radians(x, y);
            return proj.forward(x, y);
        },
        benchPairs(15));
    printInTurn("1,000,000 points to UTM zone 54", "PROJ", i, 0.5);
    const double worst = largestDifference();
    std::printf("largest difference from PROJ over the points: %.3g m (goal <= 0.001 %s)\n", worst,
                worst <= 0.001 ? "met" : "MISSED");
    benchmark::Initialize(&argc, argv);
    runRows();
    benchmark::Shutdown();
    return benchStatus();
}
