// The dBASE engine on a 1,000,000-row, 10-field table: reading every value and sorting by two keys,
// against GDAL on the same file (ogrinfo -al -q, and ogr2ogr -sql "... ORDER BY ..."), with the
// ratios printed at the end (target: 0.5 or less for both).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/dbf/dao.h"
#include "ratio_reporter.h"

namespace {

constexpr int kRows = 1000000;
const char* const kSort = "CAT, VAL DESC";

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString tablePath() { return workDir().filePath("BENCH.dbf"); }

// BENCH.dbf: ID, NAME (Japanese text), CODE, VAL, DAY, FLAG, CAT (sort key), AREA, NOTE, X.
void makeTable() {
    if (QFile::exists(tablePath())) return;
    QElapsedTimer t;
    t.start();
    auto db = dbf::DBEngine::OpenDatabase(workDir().path());
    dbf::TableDef tdf{"BENCH.dbf",
                      {{"ID", dbf::dbLong, 0},
                       {"NAME", dbf::dbText, 20},
                       {"CODE", dbf::dbInteger, 0},
                       {"VAL", dbf::dbDouble, 0},
                       {"DAY", dbf::dbDate, 0},
                       {"FLAG", dbf::dbBoolean, 0},
                       {"CAT", dbf::dbText, 8},
                       {"AREA", dbf::dbDouble, 0},
                       {"NOTE", dbf::dbText, 40},
                       {"X", dbf::dbDouble, 0}}};
    db->TableDefs().Append(tdf);
    auto rs = db->OpenRecordset("BENCH#dbf");
    const QString names[] = {QStringLiteral("東京都"), QStringLiteral("大阪府"), QStringLiteral("road"),
                             QStringLiteral("川"), QStringLiteral("station")};
    const QDate day0(2000, 1, 1);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < kRows; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(i + 1);
        rs->Fields(1).setValue(names[next() % 5] + QString::number(i % 1000));
        rs->Fields(2).setValue(static_cast<int>(next() % 20000) - 10000);
        rs->Fields(3).setValue(static_cast<double>(next() % 1000000) / 1000.0);
        rs->Fields(4).setValue(day0.addDays(next() % 9000));
        rs->Fields(5).setValue((next() & 1) != 0);
        rs->Fields(6).setValue(QStringLiteral("C%1").arg(next() % 50));
        rs->Fields(7).setValue(static_cast<double>(next() % 100000) / 7.0);
        if (i % 3) rs->Fields(8).setValue(QStringLiteral("note %1").arg(next()));
        rs->Fields(9).setValue(139.0 + static_cast<double>(next() % 100000) / 100000.0);
        rs->Update();
    }
    rs->Close();
    db->Close();
    std::printf("table of %d rows written by the engine in %.2f s\n", kRows, static_cast<double>(t.elapsed()) / 1000);
}

void readAll(benchmark::State& state) {
    makeTable();
    for (auto _ : state) {
        auto rs = dbf::openTable(tablePath());
        const int n = rs->Fields().Count();
        int64_t cells = 0;
        for (; !rs->Eof(); rs->MoveNext())
            for (int i = 0; i < n; ++i) {
                QVariant v = rs->Fields(i).Value();
                benchmark::DoNotOptimize(v);
                ++cells;
            }
        if (cells != int64_t(kRows) * 10) state.SkipWithError("wrong cell count");
        rs->Close();
    }
}

void sortTwoKeys(benchmark::State& state) {
    makeTable();
    for (auto _ : state) {
        auto r1 = dbf::openTable(tablePath());
        r1->setSort(kSort);
        auto r2 = r1->OpenRecordset();
        // walk the sorted rows reading every value, as ogr2ogr writes every sorted feature out
        const int n = r2->Fields().Count();
        for (; !r2->Eof(); r2->MoveNext())
            for (int i = 0; i < n; ++i) {
                QVariant v = r2->Fields(i).Value();
                benchmark::DoNotOptimize(v);
            }
        r2->Close();
        r1->Close();
    }
}

void runCommand(benchmark::State& state, const std::string& command) {
    makeTable();
    for (auto _ : state) {
        int rc = std::system(command.c_str());
        if (rc != 0) state.SkipWithError(("failed: " + command).c_str());
    }
}

bool haveGdal() { return !QStandardPaths::findExecutable("ogrinfo").isEmpty(); }

std::string gdalRead() {
    return "ogrinfo -al -q -oo ENCODING=CP932 '" + tablePath().toStdString() + "' > /dev/null";
}
std::string gdalSort() {
    return "ogr2ogr -f CSV /vsistdout/ '" + tablePath().toStdString() + "' -sql 'SELECT * FROM BENCH ORDER BY " +
           kSort + "' > /dev/null";
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("dbf/read_all_values", readAll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    benchmark::RegisterBenchmark("dbf/sort_two_keys", sortTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    if (haveGdal()) {
        benchmark::RegisterBenchmark("gdal/ogrinfo_al_q", [](benchmark::State& s) { runCommand(s, gdalRead()); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark("gdal/ogr2ogr_order_by", [](benchmark::State& s) { runCommand(s, gdalSort()); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    auto ratio = [&](const char* ours, const char* gdal, const char* what) {
        if (s.count(ours) && s.count(gdal) && s[gdal] > 0)
            std::printf("%-28s engine %.3f s, GDAL %.3f s, ratio %.2f (target <= 0.50)\n", what, s[ours], s[gdal],
                        s[ours] / s[gdal]);
    };
    std::printf("\n");
    ratio("dbf/read_all_values/iterations:3/real_time", "gdal/ogrinfo_al_q/iterations:1/real_time",
          "read every value:");
    ratio("dbf/sort_two_keys/iterations:3/real_time", "gdal/ogr2ogr_order_by/iterations:1/real_time",
          "sort by two keys:");
    benchmark::Shutdown();
    return 0;
}
