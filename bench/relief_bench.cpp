// The DXF conversion on a drawing of 100,000 entities (LINE, LWPOLYLINE and POLYLINE of 2 to 12
// vertices on numbered layers): read and written as a line shapefile with its table, against
// ogr2ogr converting the same drawing into a shapefile. Prints both times and the ratio (target: at
// most 1).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

#include "platform/vb/io.h"
#include "ratio_reporter.h"
#include "relief/dxf.h"

namespace {

constexpr int kEntities = 100000;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString path(const char* name) { return workDir().filePath(QString::fromLatin1(name)); }

void writeDrawing() {
    if (QFile::exists(path("in.dxf"))) return;
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coord(0, 100000);
    std::uniform_int_distribution<int> count(2, 12);
    std::string out = "  0\nSECTION\n  2\nENTITIES\n";
    char num[64];
    auto pair = [&](const char* code, double v) {
        out += code;
        out += '\n';
        out.append(num, static_cast<size_t>(std::snprintf(num, sizeof num, "%.3f", v)));
        out += '\n';
    };
    for (int e = 0; e < kEntities; ++e) {
        const std::string layer = std::to_string(e % 50);
        const double x = coord(random), y = coord(random);
        switch (e % 3) {
        case 0:
            out += "  0\nLINE\n  8\n" + layer + "\n";
            pair(" 10", x), pair(" 20", y), pair(" 11", x + 10), pair(" 21", y + 5);
            break;
        case 1: {
            const int n = count(random);
            out += "  0\nLWPOLYLINE\n  8\n" + layer + "\n 90\n" + std::to_string(n) + "\n 70\n0\n";
            for (int i = 0; i < n; ++i) pair(" 10", x + i), pair(" 20", y + (i % 2));
            break;
        }
        default: {
            const int n = count(random);
            out += "  0\nPOLYLINE\n  8\n" + layer + "\n 66\n1\n 70\n1\n";
            for (int i = 0; i < n; ++i) {
                out += "  0\nVERTEX\n  8\n" + layer + "\n";
                pair(" 10", x + i), pair(" 20", y - i);
            }
            out += "  0\nSEQEND\n";
        }
        }
    }
    out += "  0\nENDSEC\n  0\nEOF\n";
    QFile f(path("in.dxf"));
    if (f.open(QIODevice::WriteOnly)) f.write(out.data(), static_cast<qint64>(out.size()));
}

void BM_DxfToShapes(benchmark::State& state) {
    writeDrawing();
    for (auto _ : state) {
        const relief::DxfDrawing d = relief::readDxf(vb::Io::disk(), path("in.dxf"));
        relief::writeDxfShapes(vb::Io::disk(), d, workDir().path(), path("lines"), QString());
    }
    state.counters["entities"] = kEntities;
}

void BM_Ogr2ogr(benchmark::State& state) {
    writeDrawing();
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) {
        state.SkipWithError("ogr2ogr not installed");
        return;
    }
    for (auto _ : state) {
        QFile::remove(path("ogr.shp"));
        QProcess p;
        p.start("ogr2ogr", {"-f", "ESRI Shapefile", "-overwrite", "-nlt", "LINESTRING", path("ogr.shp"), path("in.dxf")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("ogr2ogr failed");
    }
}

}  // namespace

BENCHMARK(BM_DxfToShapes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double own = reporter.seconds["BM_DxfToShapes/iterations:3"];
    const double ogr = reporter.seconds["BM_Ogr2ogr/iterations:3"];
    if (own > 0 && ogr > 0)
        std::printf("DXF to shapefile, 100,000 entities: %.3f s, ogr2ogr %.3f s, ratio %.2f (target <= 1)\n", own, ogr,
                    own / ogr);
    benchmark::Shutdown();
    return 0;
}
