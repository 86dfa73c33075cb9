// The dBASE engine on tables of 1,000,000 rows, each comparison timed in turn with its reference:
//  - reading every value of a 5-field table (CP932 text, a number with decimals, an integer, a date,
//    more text; 81 bytes a row, 81 MB) through the recordset, against reading the file as cat does
//    (read() in 128 KiB pieces, page cache warm; goal: at most 2x) and against GDAL in process
//    (every field of every feature through the C API; goal: at most 0.5x);
//  - sorting a 10-field table by two keys and reading every value in the sorted order, against
//    GDAL in process (ExecuteSQL "... ORDER BY ...", every field of every feature; goal: 0.5x).
// The Google Benchmark runs time our side alone (for perf); the comparisons are printed at the end
// (DBF_BENCH_NO_COMPARE=1 leaves them out). At the small size (ratio_reporter.h) the tables have
// 2,000 rows.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gdal.h>
#include <ogr_api.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/dao.h"
#include "ratio_reporter.h"

namespace {

const int kRows = benchSize(1000000, 2000);
const char* const kSort = "CAT, VAL DESC";

// The tables are made in a temporary folder, or in DBF_BENCH_DIR (kept there for the next run, e.g.
// of perf; not at the small size).
QString workFolder() {
    static QTemporaryDir temporary;
    static const QString kept = benchSmall() ? QString() : qEnvironmentVariable("DBF_BENCH_DIR");
    if (!kept.isEmpty()) QDir().mkpath(kept);
    return kept.isEmpty() ? temporary.path() : kept;
}
QString wideTable() { return workFolder() + "/BENCH.dbf"; }
QString readTable() { return workFolder() + "/READ5.dbf"; }

uint32_t g_seed = 12345;
uint32_t next() { return g_seed = g_seed * 1664525u + 1013904223u; }

template <typename Fill>
void writeTable(const QString& path, const QList<dbf::FieldDef>& fields, Fill fill) {
    if (QFile::exists(path)) return;
    QElapsedTimer t;
    t.start();
    auto db = dbf::DBEngine::OpenDatabase(workFolder());
    const QString file = QFileInfo(path).fileName();
    db->TableDefs().Append(dbf::TableDef{file, fields});
    auto rs = db->OpenRecordset(file);
    for (int i = 0; i < kRows; ++i) {
        rs->AddNew();
        fill(*rs, i);
        rs->Update();
    }
    rs->Close();
    db->Close();
    std::printf("%s: %d rows written by the engine in %.2f s (%lld bytes)\n", qPrintable(file), kRows,
                static_cast<double>(t.elapsed()) / 1000, static_cast<long long>(QFileInfo(path).size()));
}

// READ5.dbf: NAME C(20) (Japanese, half-width kana and ASCII text, some blank), VAL N(20,8), CODE
// N(11), DAY D(8) (some blank), NOTE C(21) (ASCII, a third blank). 1 + 20 + 20 + 11 + 8 + 21 = 81
// bytes a row.
void makeReadTable() {
    const QString names[] = {QStringLiteral("東京都"), QStringLiteral("大阪府"), QStringLiteral("road"),
                             QStringLiteral("川"), QStringLiteral("ｽﾃｰｼｮﾝ"), QStringLiteral("station")};
    const QDate day0(1990, 1, 1);
    writeTable(readTable(),
               {{"NAME", dbf::dbText, 20},
                {"VAL", dbf::dbDouble, 0},
                {"CODE", dbf::dbLong, 0},
                {"DAY", dbf::dbDate, 0},
                {"NOTE", dbf::dbText, 21}},
               [&](dbf::Recordset& rs, int i) {
                   if (i % 11) rs.Fields(0).setValue(names[next() % 6] + QString::number(i % 1000));
                   rs.Fields(1).setValue(static_cast<double>(static_cast<int>(next() % 20000000) - 10000000) / 1000.0);
                   rs.Fields(2).setValue(static_cast<int>(next() % 2000000) - 1000000);
                   if (i % 13) rs.Fields(3).setValue(day0.addDays(next() % 12000));
                   if (i % 3) rs.Fields(4).setValue(QStringLiteral("note %1").arg(next() % 100000000));
               });
}

// BENCH.dbf: ID, NAME (Japanese text), CODE, VAL, DAY, FLAG, CAT (sort key), AREA, NOTE, X.
void makeWideTable() {
    const QString names[] = {QStringLiteral("東京都"), QStringLiteral("大阪府"), QStringLiteral("road"),
                             QStringLiteral("川"), QStringLiteral("station")};
    const QDate day0(2000, 1, 1);
    writeTable(wideTable(),
               {{"ID", dbf::dbLong, 0},
                {"NAME", dbf::dbText, 20},
                {"CODE", dbf::dbInteger, 0},
                {"VAL", dbf::dbDouble, 0},
                {"DAY", dbf::dbDate, 0},
                {"FLAG", dbf::dbBoolean, 0},
                {"CAT", dbf::dbText, 8},
                {"AREA", dbf::dbDouble, 0},
                {"NOTE", dbf::dbText, 40},
                {"X", dbf::dbDouble, 0}},
               [&](dbf::Recordset& rs, int i) {
                   rs.Fields(0).setValue(i + 1);
                   rs.Fields(1).setValue(names[next() % 5] + QString::number(i % 1000));
                   rs.Fields(2).setValue(static_cast<int>(next() % 20000) - 10000);
                   rs.Fields(3).setValue(static_cast<double>(next() % 1000000) / 1000.0);
                   rs.Fields(4).setValue(day0.addDays(next() % 9000));
                   rs.Fields(5).setValue((next() & 1) != 0);
                   rs.Fields(6).setValue(QStringLiteral("C%1").arg(next() % 50));
                   rs.Fields(7).setValue(static_cast<double>(next() % 100000) / 7.0);
                   if (i % 3) rs.Fields(8).setValue(QStringLiteral("note %1").arg(next()));
                   rs.Fields(9).setValue(139.0 + static_cast<double>(next() % 100000) / 100000.0);
               });
}

// Every value of every row of a recordset, in its order; the number of values.
int64_t readValues(dbf::Recordset& rs) {
    const int n = rs.Fields().Count();
    int64_t cells = 0;
    for (; !rs.Eof(); rs.MoveNext())
        for (int i = 0; i < n; ++i) {
            QVariant v = rs.Fields(i).Value();
            benchmark::DoNotOptimize(v);
            ++cells;
        }
    return cells;
}

int64_t engineRead() {
    auto rs = dbf::openTable(readTable());
    const int64_t cells = readValues(*rs);
    rs->Close();
    return cells;
}

int64_t engineSort() {
    auto r1 = dbf::openTable(wideTable());
    r1->setSort(kSort);
    auto r2 = r1->OpenRecordset();
    const int64_t cells = readValues(*r2);
    r2->Close();
    r1->Close();
    return cells;
}

// The file read as cat reads it: one buffer of 128 KiB, read() until the end.
int64_t catRead(const QString& path) {
    static std::vector<char> buffer(128 * 1024);
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0) return -1;
    int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        total += n;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return total;
}

// Every field of every feature of a layer, through the getter of its type; the number of values.
int64_t readFeatures(OGRLayerH layer) {
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    const int n = OGR_FD_GetFieldCount(defn);
    std::vector<OGRFieldType> types;
    for (int i = 0; i < n; ++i) types.push_back(OGR_Fld_GetType(OGR_FD_GetFieldDefn(defn, i)));
    int64_t cells = 0;
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        for (int i = 0; i < n; ++i, ++cells) {
            if (!OGR_F_IsFieldSetAndNotNull(f, i)) continue;
            switch (types[static_cast<size_t>(i)]) {
            case OFTInteger: benchmark::DoNotOptimize(OGR_F_GetFieldAsInteger(f, i)); break;
            case OFTInteger64: benchmark::DoNotOptimize(OGR_F_GetFieldAsInteger64(f, i)); break;
            case OFTReal: benchmark::DoNotOptimize(OGR_F_GetFieldAsDouble(f, i)); break;
            case OFTDate: {
                int y = 0, m = 0, d = 0, h = 0, mi = 0, tz = 0;
                float s = 0;
                OGR_F_GetFieldAsDateTimeEx(f, i, &y, &m, &d, &h, &mi, &s, &tz);
                benchmark::DoNotOptimize(y + m + d);
                break;
            }
            default: benchmark::DoNotOptimize(OGR_F_GetFieldAsString(f, i)); break;
            }
        }
        OGR_F_Destroy(f);
    }
    return cells;
}

GDALDatasetH gdalOpen(const QString& path) {
    const char* options[] = {"ENCODING=CP932", nullptr};
    return GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, options, nullptr);
}

int64_t gdalRead() {
    GDALDatasetH ds = gdalOpen(readTable());
    if (!ds) return -1;
    const int64_t cells = readFeatures(GDALDatasetGetLayer(ds, 0));
    GDALClose(ds);
    return cells;
}

int64_t gdalSort() {
    GDALDatasetH ds = gdalOpen(wideTable());
    if (!ds) return -1;
    const std::string sql = std::string("SELECT * FROM BENCH ORDER BY ") + kSort;
    OGRLayerH sorted = GDALDatasetExecuteSQL(ds, sql.c_str(), nullptr, nullptr);
    const int64_t cells = sorted ? readFeatures(sorted) : -1;
    if (sorted) GDALDatasetReleaseResultSet(ds, sorted);
    GDALClose(ds);
    return cells;
}

void timed(benchmark::State& state, int64_t (*work)(), int64_t cells) {
    for (auto _ : state)
        if (work() != cells) state.SkipWithError("wrong number of values");
}

// One side of a comparison, checked: a count that is not the table's stops the benchmark.
std::function<void(int)> checked(int64_t (*work)(), int64_t expected, const char* what) {
    return [=](int) {
        const int64_t got = work();
        if (got != expected) {
            std::fprintf(stderr, "%s gave %lld, not %lld\n", what, static_cast<long long>(got),
                         static_cast<long long>(expected));
            std::exit(1);
        }
    };
}

}  // namespace

int main(int argc, char** argv) {
    GDALAllRegister();
    makeReadTable();
    makeWideTable();
    const int64_t fileBytes = QFileInfo(readTable()).size();
    benchmark::RegisterBenchmark("dbf/read_every_value_5_fields",
                                 [](benchmark::State& s) { timed(s, engineRead, int64_t(kRows) * 5); })
        ->Unit(benchmark::kMillisecond)->Iterations(benchIterations(5))->UseRealTime();
    benchmark::RegisterBenchmark("dbf/sort_two_keys",
                                 [](benchmark::State& s) { timed(s, engineSort, int64_t(kRows) * 10); })
        ->Unit(benchmark::kMillisecond)->Iterations(benchIterations(3))->UseRealTime();
    benchmark::Initialize(&argc, argv);
    runRows();
    if (std::getenv("DBF_BENCH_NO_COMPARE")) return benchStatus();

    std::printf("\n");
    catRead(readTable());  // the page cache warm before anything is timed
    const InTurn vsCat = inTurn(checked(engineRead, int64_t(kRows) * 5, "engine read"),
                                checked([] { return catRead(readTable()); }, fileBytes, "file read"), benchPairs(31));
    printInTurn("read every value (81 MB, 5 fields):", "cat read()", vsCat, 2.0);
    std::printf("%-40s ours %.0f MB/s, cat read() %.0f MB/s\n", "", fileBytes / vsCat.ours / 1e6,
                fileBytes / vsCat.reference / 1e6);
    const InTurn vsGdal = inTurn(checked(engineRead, int64_t(kRows) * 5, "engine read"),
                                 checked(gdalRead, int64_t(kRows) * 5, "GDAL read"), benchPairs(15));
    printInTurn("read every value (81 MB, 5 fields):", "GDAL", vsGdal, 0.5);
    const InTurn sort = inTurn(checked(engineSort, int64_t(kRows) * 10, "engine sort"),
                               checked(gdalSort, int64_t(kRows) * 10, "GDAL sort"), benchPairs(15));
    printInTurn("sort by two keys, read every value:", "GDAL", sort, 0.5);
    benchmark::Shutdown();
    return benchStatus();
}
