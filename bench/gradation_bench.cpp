// The range of a numeric field that the gradation panel's equal steps start from, over a
// 1,000,000-row table, against GDAL's ogrinfo -sql "SELECT MIN(f), MAX(f) FROM t" on the same file,
// with the ratio printed at the end (target: 0.5 or less).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dbf/dao.h"
#include "platform/vb/io.h"
#include "themes/gradation.h"
#include "ratio_reporter.h"

namespace {

constexpr int kRows = 1000000;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString tablePath() { return workDir().filePath("HEIGHTS.dbf"); }
// The theme's file: the table is found beside it under the same name.
QString themePath() { return workDir().filePath("HEIGHTS.shp"); }

// HEIGHTS.dbf as a digital map's attribute table might hold it: an id, a name, an elevation, an
// area and a code.
void makeTable() {
    if (QFile::exists(tablePath())) return;
    QElapsedTimer t;
    t.start();
    auto db = dbf::DBEngine::OpenDatabase(workDir().path());
    dbf::TableDef tdf{"HEIGHTS.dbf",
                      {{"ID", dbf::dbLong, 0},
                       {"NAME", dbf::dbText, 20},
                       {"ELEV", dbf::dbDouble, 0},
                       {"AREA", dbf::dbDouble, 0},
                       {"CODE", dbf::dbInteger, 0}}};
    db->TableDefs().Append(tdf);
    auto rs = db->OpenRecordset("HEIGHTS#dbf");
    uint32_t seed = 2718;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < kRows; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(i + 1);
        rs->Fields(1).setValue(QStringLiteral("標高点%1").arg(i % 5000));
        if (i % 50) rs->Fields(2).setValue(static_cast<double>(next() % 4000000) / 1000.0 - 100.0);
        rs->Fields(3).setValue(static_cast<double>(next() % 100000) / 7.0);
        rs->Fields(4).setValue(static_cast<int>(next() % 30));
        rs->Update();
    }
    rs->Close();
    db->Close();
    std::printf("table of %d rows written by the engine in %.2f s\n", kRows, static_cast<double>(t.elapsed()) / 1000);
}

void fieldRange(benchmark::State& state) {
    makeTable();
    for (auto _ : state) {
        const themes::FieldRange r = themes::fieldRange(vb::Io::disk(), themePath(), QStringLiteral("ELEV"));
        if (r.values != kRows - kRows / 50) state.SkipWithError("wrong value count");
        benchmark::DoNotOptimize(r);
    }
}

void gdalMinMax(benchmark::State& state) {
    makeTable();
    const std::string command = "ogrinfo -ro -q -sql 'SELECT MIN(ELEV), MAX(ELEV) FROM HEIGHTS' '" +
                                tablePath().toStdString() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogrinfo failed");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("gradation/field_range", fieldRange)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    const bool gdal = !QStandardPaths::findExecutable("ogrinfo").isEmpty();
    if (gdal)
        benchmark::RegisterBenchmark("gdal/ogrinfo_min_max", gdalMinMax)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    const std::string ours = "gradation/field_range/iterations:5/real_time";
    const std::string theirs = "gdal/ogrinfo_min_max/iterations:3/real_time";
    if (s.count(ours) && s.count(theirs) && s[theirs] > 0)
        std::printf("\nminimum and maximum of a field: ours %.3f s, GDAL %.3f s, ratio %.2f (target <= 0.50)\n",
                    s[ours], s[theirs], s[ours] / s[theirs]);
    benchmark::Shutdown();
    return 0;
}
