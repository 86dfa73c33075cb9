// The range of a numeric field that the gradation panel's equal steps start from, over a
// 1,000,000-row table, against GDAL in this process running the SQL of
// ogrinfo -sql "SELECT MIN(f), MAX(f) FROM t" on the same file, the two in turn (goal: 0.5 or less).
// At the small size (ratio_reporter.h) the table has 2,000 rows.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "gdal_reference.h"
#include "platform/dbf/dao.h"
#include "platform/vb/io.h"
#include "themes/gradation.h"
#include "ratio_reporter.h"

namespace {

const int kRows = benchSize(1000000, 2000);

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

// Our range, then GDAL's, each found in a fresh read of the file; both must agree.
themes::FieldRange ourRange() {
    return themes::fieldRange(vb::Io::disk(), themePath(), QStringLiteral("ELEV"));
}
std::vector<double> gdalRange() {
    const gdalref::Dataset ds(tablePath());
    return gdalref::sqlRow(ds, "SELECT MIN(ELEV), MAX(ELEV) FROM HEIGHTS");
}

}  // namespace

int main() {
    makeTable();
    const themes::FieldRange r = ourRange();
    const std::vector<double> g = gdalRange();
    if (r.values != kRows - kRows / 50 || g.size() != 2 || g[0] != r.minimum || g[1] != r.maximum) {
        std::fprintf(stderr, "the two ranges differ\n");
        return 1;
    }
    const InTurn i = inTurn([](int) { benchmark::DoNotOptimize(ourRange()); },
                            [](int) { benchmark::DoNotOptimize(gdalRange()); }, benchPairs(15));
    printInTurn("minimum and maximum of a field", "GDAL", i, 0.5);
    return benchStatus();
}
