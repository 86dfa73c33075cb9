// 1,000,000 points of UTM zone 54 through Velm::IdoToUtm and through PROJ's proj_trans_generic
// (+proj=utm +zone=54 +ellps=bessel), in the same run; prints the throughput ratio and the largest
// difference between the two. A third benchmark runs IdoToUtm late-bound through the registry,
// creating an object per conversion as the program's scale readout does.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <QString>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geodesy/velm.h"
#include "platform/com/com.h"

namespace {

constexpr std::size_t kPoints = 1000000;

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

void BM_IdoToUtm(benchmark::State& state) {
    const Points& p = points();
    std::vector<double> north(kPoints), east(kPoints);
    velmgeo::Velm velm;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPoints; ++i) {
            double la = p.lat[i], lo = p.lon[i];
            int16_t zone = 0;
            velm.IdoToUtm(la, lo, north[i], east[i], zone);
        }
        benchmark::DoNotOptimize(north.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_ProjTransGeneric(benchmark::State& state) {
    const Points& p = points();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, "+proj=utm +zone=54 +ellps=bessel");
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < kPoints; ++i) x[i] = proj_torad(p.lon[i]), y[i] = proj_torad(p.lat[i]);
        state.ResumeTiming();
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, nullptr,
                           0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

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

BENCHMARK(BM_IdoToUtm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProjTransGeneric)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IdoToUtmByName)->Unit(benchmark::kMicrosecond);

// Keeps the seconds per point of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.iterations > 0) seconds_[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    double time(const std::string& name) const {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
};

// Largest difference between the two over all points, metres (not timed).
double largestDifference() {
    const Points& p = points();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, "+proj=utm +zone=54 +ellps=bessel");
    std::vector<double> x(kPoints), y(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) x[i] = proj_torad(p.lon[i]), y[i] = proj_torad(p.lat[i]);
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, nullptr, 0,
                       0, nullptr, 0, 0);
    velmgeo::Velm velm;
    double worst = 0;
    for (std::size_t i = 0; i < kPoints; ++i) {
        double la = p.lat[i], lo = p.lon[i], n = 0, e = 0;
        int16_t zone = 0;
        velm.IdoToUtm(la, lo, n, e, zone);
        worst = std::max({worst, std::fabs(n - y[i]), std::fabs(e - x[i])});
    }
    proj_destroy(pj);
    proj_context_destroy(ctx);
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.time("BM_IdoToUtm/min_time:2.000");
    const double proj = reporter.time("BM_ProjTransGeneric/min_time:2.000");
    if (ours > 0 && proj > 0) {
        std::printf("\n%zu points: IdoToUtm %.1f ms, proj_trans_generic %.1f ms\n", kPoints, ours, proj);
        std::printf("IdoToUtm throughput / PROJ throughput = %.2f\n", proj / ours);
    }
    std::printf("largest difference from PROJ over the points: %.3g m\n", largestDifference());
    benchmark::Shutdown();
    return 0;
}
