// The condition search and the field statistics over a 1,000,000-row table, against GDAL in this
// process doing the same on the same file: the filter of ogrinfo -where with the same condition
// counted, and the SQL of ogrinfo -sql "SELECT AVG(f) ..." (goal: 0.5 or less for both), once on the
// open table as the dialogs have it (GDAL's dataset open as well) and once with the table's open
// included on both sides. Also the opening of the attribute window on that table (its copy, its
// open and the grid's first rows) against GDAL opening the table and reading every feature with
// every field as text, as ogrinfo -al lists them (goal: 0.2 or less). Each pair of ours and GDAL's
// runs in turn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "attributes/search.h"
#include "attributes/statistics.h"
#include "attributes/ui/subf3.h"
#include "core/appcontext.h"
#include "gdal_reference.h"
#include "platform/dialogs/scripted.h"
#include "platform/dbf/dao.h"
#include "ratio_reporter.h"

namespace {

constexpr int kRows = 1000000;
// The same condition in both languages (ours groups from the left).
const char* const kCondition = "KIND < -9000 OR VAL > 500 AND CAT = C7";
const char* const kWhere = "(KIND < -9000 OR VAL > 500) AND CAT = 'C7'";

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString tablePath() { return workDir().filePath("BENCH.dbf"); }

// BENCH.dbf: ID, NAME (Japanese text), KIND, VAL, CAT, NOTE.
void makeTable() {
    if (QFile::exists(tablePath())) return;
    QElapsedTimer t;
    t.start();
    auto db = dbf::DBEngine::OpenDatabase(workDir().path());
    db->TableDefs().Append(dbf::TableDef{"BENCH.dbf",
                                         {{"ID", dbf::dbLong, 0},
                                          {"NAME", dbf::dbText, 20},
                                          {"KIND", dbf::dbInteger, 0},
                                          {"VAL", dbf::dbDouble, 0},
                                          {"CAT", dbf::dbText, 8},
                                          {"NOTE", dbf::dbText, 40}}});
    auto rs = db->OpenRecordset("BENCH#dbf");
    const QString names[] = {QStringLiteral("東京都"), QStringLiteral("大阪府"), QStringLiteral("road"),
                             QStringLiteral("川"), QStringLiteral("station")};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < kRows; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(i + 1);
        rs->Fields(1).setValue(names[next() % 5] + QString::number(i % 1000));
        rs->Fields(2).setValue(static_cast<int>(next() % 20000) - 10000);
        if (i % 50) rs->Fields(3).setValue(static_cast<double>(next() % 1000000) / 1000.0);
        rs->Fields(4).setValue(QStringLiteral("C%1").arg(next() % 50));
        if (i % 3) rs->Fields(5).setValue(QStringLiteral("note %1").arg(next()));
        rs->Update();
    }
    rs->Close();
    db->Close();
    std::printf("table of %d rows written by the engine in %.2f s\n", kRows, static_cast<double>(t.elapsed()) / 1000);
}

// The dialogs work on a table that their window opened at its load; `open` is that table, or null
// for the runs that open it first, as GDAL has to.
long conditionSearch(const dbf::RecordsetPtr& open) {
    auto rs = open ? open : dbf::openTable(tablePath());
    const auto condition = attributes::SearchCondition::parse(kCondition, attributes::tableFields(*rs));
    const attributes::SearchResult r = attributes::searchTable(*rs, condition, attributes::NewSelection, {});
    if (r.records != kRows) std::fprintf(stderr, "wrong record count\n");
    if (!open) rs->Close();
    return static_cast<long>(r.hits.size());
}

double fieldAverage(const dbf::RecordsetPtr& open) {
    auto rs = open ? open : dbf::openTable(tablePath());
    const attributes::FieldStatistics s = attributes::fieldStatistics(*rs, rs->Fields().indexOf("VAL"));
    if (s.count != kRows) std::fprintf(stderr, "wrong count\n");
    if (!open) rs->Close();
    return s.mean.value_or(-1);
}

// GDAL's the same way: on `open`, or on the table opened first.
long gdalWhere(const gdalref::Dataset* open) {
    const std::unique_ptr<gdalref::Dataset> own(open ? nullptr : new gdalref::Dataset(tablePath()));
    return gdalref::countWhere(open ? *open : *own, kWhere);
}

double gdalAverage(const gdalref::Dataset* open) {
    const std::unique_ptr<gdalref::Dataset> own(open ? nullptr : new gdalref::Dataset(tablePath()));
    const std::vector<double> row = gdalref::sqlRow(open ? *open : *own, "SELECT AVG(VAL) FROM BENCH");
    return row.empty() ? -1 : row[0];
}

// The attribute window of a theme whose table is BENCH.dbf, opened and closed.
struct Window {
    AppContext cx{workDir().path(), std::make_shared<ui::ScriptedDialogs>()};
    Window() {
        cx.activeViewHook = [] { return int16_t{1}; };
        ThemeRecord& t = cx.m1.ThemeTable(0, 1);
        t.ThemeName = t.WorkName = QStringLiteral("BENCH");
        t.FilePath = workDir().filePath("BENCH.shp");
        cx.m1.CurTheme(1) = 1;
    }
    void openAndClose() {
        auto* w = new SUBF3(cx);
        w->resize(800, 400);
        w->show();
        QApplication::processEvents();  // the grid draws its first rows
        if (w->TDBGrid1->gridModel()->rowCount() != kRows) std::fprintf(stderr, "wrong row count\n");
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    makeTable();
    const int pairs = benchPairs(15);
    {
        Window window;
        const InTurn i = inTurn([&](int) { window.openAndClose(); },
                                [](int) { benchmark::DoNotOptimize(gdalref::readEveryFeature(gdalref::Dataset(tablePath()))); },
                                pairs);
        printInTurn("attribute window open", "GDAL read all", i, 0.2);
    }
    const dbf::RecordsetPtr table = dbf::openTable(tablePath());
    const gdalref::Dataset dataset(tablePath());
    const long ours = conditionSearch(table), gdal = gdalWhere(&dataset);
    std::printf("hits: ours %ld, GDAL %ld\n", ours, gdal);
    if (ours != gdal) return 1;
    for (bool withOpen : {false, true}) {
        const dbf::RecordsetPtr t = withOpen ? nullptr : table;
        const gdalref::Dataset* d = withOpen ? nullptr : &dataset;
        printInTurn(withOpen ? "condition search, open" : "condition search", "GDAL",
                    inTurn([&](int) { benchmark::DoNotOptimize(conditionSearch(t)); },
                           [&](int) { benchmark::DoNotOptimize(gdalWhere(d)); }, pairs),
                    0.5);
        printInTurn(withOpen ? "field statistics, open" : "field statistics", "GDAL",
                    inTurn([&](int) { benchmark::DoNotOptimize(fieldAverage(t)); },
                           [&](int) { benchmark::DoNotOptimize(gdalAverage(d)); }, pairs),
                    0.5);
    }
    table->Close();
    return 0;
}
