// The condition search and the field statistics over a 1,000,000-row table, against GDAL on the
// same file: ogrinfo -where with the same condition, and ogrinfo -sql "SELECT AVG(f) ...", with the
// ratios printed at the end (target: 0.5 or less for both), once on the open table as the dialogs
// have it and once with the table's open included, as GDAL's runs include theirs. Also the opening
// of the attribute window on that table (its copy, its open and the grid's first rows) against
// ogrinfo -al -q reading every feature (target: 0.2 or less).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "attributes/search.h"
#include "attributes/statistics.h"
#include "attributes/ui/subf3.h"
#include "core/appcontext.h"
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

int ourHits = -1;

// The dialogs work on a table that their window opened at its load; the runs "with open" open it
// first, as GDAL has to.
void conditionSearch(benchmark::State& state, bool withOpen) {
    makeTable();
    dbf::RecordsetPtr open = withOpen ? nullptr : dbf::openTable(tablePath());
    for (auto _ : state) {
        auto rs = withOpen ? dbf::openTable(tablePath()) : open;
        const auto condition = attributes::SearchCondition::parse(kCondition, attributes::tableFields(*rs));
        const attributes::SearchResult r = attributes::searchTable(*rs, condition, attributes::NewSelection, {});
        if (r.records != kRows) state.SkipWithError("wrong record count");
        ourHits = static_cast<int>(r.hits.size());
        if (withOpen) rs->Close();
    }
}

void fieldStatistics(benchmark::State& state, bool withOpen) {
    makeTable();
    dbf::RecordsetPtr open = withOpen ? nullptr : dbf::openTable(tablePath());
    for (auto _ : state) {
        auto rs = withOpen ? dbf::openTable(tablePath()) : open;
        const attributes::FieldStatistics s = attributes::fieldStatistics(*rs, rs->Fields().indexOf("VAL"));
        if (s.count != kRows) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(s);
        if (withOpen) rs->Close();
    }
}

bool haveGdal() { return !QStandardPaths::findExecutable("ogrinfo").isEmpty(); }

int gdalHits = -1;

void gdalWhere(benchmark::State& state) {
    makeTable();
    for (auto _ : state) {
        // -so: GDAL evaluates the filter on every row to count the features, and prints no rows.
        QProcess p;
        p.start("ogrinfo", {"-ro", "-so", "-al", "-where", kWhere, tablePath()});
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const qsizetype at = out.indexOf("Feature Count: ");
        if (p.exitCode() != 0 || at < 0) state.SkipWithError("ogrinfo failed");
        else gdalHits = out.mid(at + 15).section(u'\n', 0, 0).toInt();
    }
}

void gdalAverage(benchmark::State& state) {
    makeTable();
    const std::string command =
        "ogrinfo -ro -q -sql 'SELECT AVG(VAL) FROM BENCH' '" + tablePath().toStdString() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogrinfo failed");
}

// The attribute window of a theme whose table is BENCH.dbf, opened and closed.
void openWindow(benchmark::State& state) {
    makeTable();
    AppContext cx(workDir().path(), std::make_shared<ui::ScriptedDialogs>());
    cx.activeViewHook = [] { return int16_t{1}; };
    ThemeRecord& t = cx.m1.ThemeTable(0, 1);
    t.ThemeName = t.WorkName = QStringLiteral("BENCH");
    t.FilePath = workDir().filePath("BENCH.shp");
    cx.m1.CurTheme(1) = 1;
    for (auto _ : state) {
        auto* w = new SUBF3(cx);
        w->resize(800, 400);
        w->show();
        QApplication::processEvents();  // the grid draws its first rows
        if (w->TDBGrid1->gridModel()->rowCount() != kRows) state.SkipWithError("wrong row count");
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void gdalReadAll(benchmark::State& state) {
    makeTable();
    const std::string command = "ogrinfo -ro -al -q '" + tablePath().toStdString() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogrinfo failed");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("attributes/open_window", openWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    for (bool withOpen : {false, true}) {
        const std::string suffix = withOpen ? "_with_open" : "";
        benchmark::RegisterBenchmark(("attributes/condition_search" + suffix).c_str(),
                                     [withOpen](benchmark::State& s) { conditionSearch(s, withOpen); })
            ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
        benchmark::RegisterBenchmark(("attributes/field_statistics" + suffix).c_str(),
                                     [withOpen](benchmark::State& s) { fieldStatistics(s, withOpen); })
            ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    }
    if (haveGdal()) {
        benchmark::RegisterBenchmark("gdal/ogrinfo_where", gdalWhere)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
        benchmark::RegisterBenchmark("gdal/ogrinfo_avg", gdalAverage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
        benchmark::RegisterBenchmark("gdal/ogrinfo_all", gdalReadAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    auto ratio = [&](const char* ours, const char* gdal, const char* what) {
        if (s.count(ours) && s.count(gdal) && s[gdal] > 0)
            std::printf("%-24s ours %.3f s, GDAL %.3f s, ratio %.2f (target <= 0.50)\n", what, s[ours], s[gdal],
                        s[ours] / s[gdal]);
    };
    std::printf("\n");
    if (ourHits >= 0 && gdalHits >= 0) std::printf("hits: ours %d, GDAL %d\n", ourHits, gdalHits);
    for (const char* suffix : {"", "_with_open"}) {
        const std::string search = std::string("attributes/condition_search") + suffix + "/iterations:5/real_time";
        const std::string stats = std::string("attributes/field_statistics") + suffix + "/iterations:5/real_time";
        ratio(search.c_str(), "gdal/ogrinfo_where/iterations:3/real_time",
              *suffix ? "condition search, open:" : "condition search:");
        ratio(stats.c_str(), "gdal/ogrinfo_avg/iterations:3/real_time",
              *suffix ? "field statistics, open:" : "field statistics:");
    }
    if (s.count("attributes/open_window/iterations:3/real_time") && s.count("gdal/ogrinfo_all/iterations:1/real_time")) {
        const double ours = s["attributes/open_window/iterations:3/real_time"];
        const double gdal = s["gdal/ogrinfo_all/iterations:1/real_time"];
        std::printf("%-24s ours %.3f s, GDAL %.3f s, ratio %.2f (target <= 0.20)\n", "attribute window open:", ours,
                    gdal, ours / gdal);
    }
    benchmark::Shutdown();
    return 0;
}
