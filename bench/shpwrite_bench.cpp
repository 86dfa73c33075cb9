// The shapefile writer on 1,000,000 vertices (20,000 polygons of 50 vertices, every fourth with a
// hole): a generate file converted into the pair and its table, against ogr2ogr making a shapefile
// from a CSV that holds the same geometry as WKT. Prints both times and the ratio (target: at most
// 1), the time to print the generate file from the buffer, and how much the process grew while it
// converted (it should hold the largest feature, not the file).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

#include "core/velmm1.h"
#include "platform/vb/text.h"
#include "shpwrite/convert.h"

namespace {

constexpr int kFeatures = 20000;
constexpr int kPerFeature = 50;  // vertices, hole included

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString path(const char* name) { return workDir().filePath(QString::fromLatin1(name)); }

struct Buffer {
    std::vector<double> x, y;
    int64_t vertices = 0;
};

// Rings around random centres in plane coordinates (metres, three decimals); the outer ring runs
// clockwise and the hole counter-clockwise, each closed.
const Buffer& buffer() {
    static Buffer b = [] {
        Buffer out;
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> centre(0, 100000);
        auto ring = [&](double cx, double cy, double r, int n, bool clockwise) {
            for (int i = 0; i < n; ++i) {
                const double a = 2 * 3.141592653589793 * (i % (n - 1)) / (n - 1) * (clockwise ? -1 : 1);
                out.x.push_back(std::round((cx + r * std::cos(a)) * 1000) / 1000);
                out.y.push_back(std::round((cy + r * std::sin(a)) * 1000) / 1000);
                ++out.vertices;
            }
        };
        for (int f = 0; f < kFeatures; ++f) {
            if (f > 0) out.x.push_back(FeatureMarkX), out.y.push_back(0);
            const double cx = -50000 + centre(random), cy = 4000000 + centre(random);
            if (f % 4 == 0) {
                ring(cx, cy, 40, 30, true);
                out.x.push_back(PartMarkX), out.y.push_back(0);
                ring(cx, cy, 15, 20, false);
            } else {
                ring(cx, cy, 40, kPerFeature, true);
            }
        }
        return out;
    }();
    return b;
}

// The same geometry as WKT in a CSV, the numbers as the generate file has them.
void writeCsv() {
    if (QFile::exists(path("in.csv"))) return;
    const Buffer& b = buffer();
    QFile f(path("in.csv"));
    if (!f.open(QIODevice::WriteOnly)) return;
    std::string out = "id,WKT\n";
    char num[vb::kNumTextMax];
    auto number = [&](double v) { out.append(num, static_cast<size_t>(vb::numToChars(v, num))); };
    int id = 1;
    out += "1,\"POLYGON ((";
    for (size_t i = 0; i < b.x.size(); ++i) {
        if (b.x[i] == FeatureMarkX && b.y[i] == 0) {
            out += "))\"\n" + std::to_string(++id) + ",\"POLYGON ((";
        } else if (b.x[i] == PartMarkX && b.y[i] == 0) {
            out += "),(";
        } else {
            if (out.back() != '(') out += ',';
            number(b.x[i]);
            out += ' ';
            number(b.y[i]);
        }
    }
    out += "))\"\n";
    f.write(out.data(), static_cast<qint64>(out.size()));
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double g_convert = 0, g_ogr = 0;

void BM_PrintGen(benchmark::State& state) {
    const Buffer& b = buffer();
    for (auto _ : state)
        shpwrite::printGen(vb::Io::disk(), path("in.gen"), shpwrite::GenKind::Polygon, b.x.data(), b.y.data(),
                           static_cast<int64_t>(b.x.size()));
    state.counters["vertices"] = static_cast<double>(b.vertices);
}

void BM_ConvertGen(benchmark::State& state) {
    const Buffer& b = buffer();
    shpwrite::printGen(vb::Io::disk(), path("in.gen"), shpwrite::GenKind::Polygon, b.x.data(), b.y.data(),
                       static_cast<int64_t>(b.x.size()));
    const long before = maxRssKb();
    shpwrite::Converted done;
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        done = shpwrite::convertGen(vb::Io::disk(), shpwrite::GenKind::Polygon, path("in.gen"), path("ours"),
                                    shpwrite::TableStep{});
    g_convert = static_cast<double>(t.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
    if (done.scan.coords != b.vertices || done.scan.features != kFeatures) state.SkipWithError("wrong counts");
    state.counters["grew_kB"] = static_cast<double>(maxRssKb() - before);
    state.counters["largest_feature"] = static_cast<double>(done.scan.largestFeature);
    std::printf("conversion: %lld vertices, %lld features, .shp %lld bytes; the process grew by %ld kB while "
                "converting (the vertex buffer alone is %zu kB)\n",
                static_cast<long long>(done.scan.coords), static_cast<long long>(done.scan.features),
                static_cast<long long>(done.scan.shpWords * 2), maxRssKb() - before,
                2 * b.x.size() * sizeof(double) / 1024);
}

void BM_Ogr2ogrFromCsv(benchmark::State& state) {
    const QString exe = QStandardPaths::findExecutable("ogr2ogr");
    if (exe.isEmpty()) {
        state.SkipWithError("ogr2ogr not installed");
        return;
    }
    writeCsv();
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        QProcess p;
        p.start(exe, {"-overwrite", "-f", "ESRI Shapefile", path("gdal.shp"), path("in.csv")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("ogr2ogr failed");
    }
    g_ogr = static_cast<double>(t.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("shpwrite/print_gen_1M", BM_PrintGen)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("shpwrite/convert_gen_1M", BM_ConvertGen)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("gdal/ogr2ogr_csv_wkt_1M", BM_Ogr2ogrFromCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_convert > 0 && g_ogr > 0)
        std::printf("\nconvert %.3f s, ogr2ogr %.3f s, ratio %.2f (target <= 1)\n", g_convert, g_ogr,
                    g_convert / g_ogr);
    benchmark::Shutdown();
    return 0;
}
