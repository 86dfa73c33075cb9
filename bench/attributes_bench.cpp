// The condition search and the field statistics over a 1,000,000-row table, against GDAL in this
// process doing the same on the same file: the filter of ogrinfo -where with the same condition
// counted, and the SQL of ogrinfo -sql "SELECT AVG(f) ..." (goal: 0.5 or less for both), once on the
// open table as the dialogs have it (GDAL's dataset open as well) and once with the table's open
// included on both sides. Also the opening of the attribute window on that table (its copy, its
// open and the grid drawn with its first rows) against GDAL opening the table and reading every
// feature with every field as text, as ogrinfo -al lists them (goal: 0.2 or less). Then the
// statistics dialog of that window ("集計"): its opening, until its list is drawn with its first
// rows, against the attribute window's opening (goal: 2 or less); its computation ("集計開始" on a
// numeric field) against ogrinfo -sql "SELECT MIN(f),MAX(f),AVG(f),SUM(f),COUNT(f) ..." on the open
// table (goal: 1 or less); and the sort of its list by a column of repeated texts and by one of
// distinct texts (a click on the column's header, until the list is drawn again), against the
// attribute window's opening (goal: 2 or less). And the condition search dialog: a search that every record meets, from
// the click on its button until the result line is written and the hit list drawn with its first
// rows, against the attribute window's opening (goal: 2 or less); its main window has no view, so no
// map draws the selection. Each pair of ours and the reference runs in turn. Every run is checked
// (the rows listed, their order, the figures computed); a comparison whose check fails prints what
// was wrong and no figure. At the small size (ratio_reporter.h) the table has 2,000 rows.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "attributes/search.h"
#include "attributes/statistics.h"
#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "attributes/ui/subf8.h"
#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "gdal_reference.h"
#include "platform/dbf/dao.h"
#include "platform/dialogs/scripted.h"
#include "platform/ui/application.h"
#include "platform/ui/listview.h"
#include "platform/vb/text.h"
#include "ratio_reporter.h"

namespace {

const int kRows = benchSize(1000000, 2000);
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
long conditionSearch(const dbf::RecordsetPtr& open, BenchCheck& check) {
    auto rs = open ? open : dbf::openTable(tablePath());
    const auto condition = attributes::SearchCondition::parse(kCondition, attributes::tableFields(*rs));
    const attributes::SearchResult r = attributes::searchTable(*rs, condition, attributes::NewSelection, {});
    if (r.records != kRows) check.fail("the search read " + std::to_string(r.records) + " records");
    if (!open) rs->Close();
    return static_cast<long>(r.hits.size());
}

double fieldAverage(const dbf::RecordsetPtr& open, BenchCheck& check) {
    auto rs = open ? open : dbf::openTable(tablePath());
    const attributes::FieldStatistics s = attributes::fieldStatistics(*rs, rs->Fields().indexOf("VAL"));
    if (s.count != kRows) check.fail("the statistics counted " + std::to_string(s.count) + " rows");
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

// GDAL's statistics of VAL as ogrinfo -sql gives them: MIN, MAX, AVG, SUM, COUNT (of the rows that
// have a value).
std::vector<double> gdalStatistics(const gdalref::Dataset& open) {
    return gdalref::sqlRow(open, "SELECT MIN(VAL), MAX(VAL), AVG(VAL), SUM(VAL), COUNT(VAL) FROM BENCH");
}

// Counts the paint events of a widget: a window has shown what it lists once its list was painted.
struct Paints : QObject {
    int seen = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++seen;
        return QObject::eventFilter(watched, event);
    }
};

// Lets pending events run until the widget has been painted (or a few rounds have passed).
void untilPainted(const Paints& paints) {
    for (int round = 0; round < 50 && paints.seen == 0; ++round) QApplication::processEvents();
}

// View 1, active, with the theme BENCH (table BENCH.dbf) as its only and current theme.
void benchTheme(AppContext& cx) {
    cx.activeViewHook = [] { return int16_t{1}; };
    cx.m1.ThemeCount(1) = 1;
    ThemeRecord& t = cx.m1.ThemeTable(0, 1);
    t.ThemeName = t.WorkName = QStringLiteral("BENCH");
    t.FilePath = workDir().filePath("BENCH.shp");
    cx.m1.CurTheme(1) = 1;
}

// The attribute window of a theme whose table is BENCH.dbf.
struct Window {
    AppContext cx{workDir().path(), std::make_shared<ui::ScriptedDialogs>()};
    Window() {
        benchTheme(cx);
    }
    // The window opened (its copy taken and opened) and shown until its grid is drawn with the first
    // rows of the table; the check fails when it shows anything else.
    SUBF3* open(BenchCheck& check) {
        auto* w = new SUBF3(cx);
        w->resize(800, 400);
        Paints paints;
        w->TDBGrid1->viewport()->installEventFilter(&paints);
        w->show();
        untilPainted(paints);
        w->TDBGrid1->viewport()->removeEventFilter(&paints);
        const ui::DBGridModel& grid = *w->TDBGrid1->gridModel();
        if (grid.rowCount() != kRows)
            check.fail("the attribute window lists " + std::to_string(grid.rowCount()) + " rows");
        else if (paints.seen == 0 || w->TDBGrid1->rowAt(0) != 0)
            check.fail("the attribute window's grid did not draw its first rows");
        else if (grid.data(grid.index(0, 0)).toString() != QStringLiteral("1"))
            check.fail("the grid's first row is not the table's first record");
        return w;
    }
    static void close(SUBF3* w) {
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The seconds of the window's opening, its close left out.
    double opening(BenchCheck& check) {
        SUBF3* w = nullptr;
        const double seconds = secondsOf([&] { w = open(check); });
        close(w);
        return seconds;
    }
};

// The statistics dialog of an attribute window opened and shown until its list is drawn with the
// first rows of the table.
SUBF8* openStatistics(SUBF3& window, BenchCheck& check) {
    SUBF8* s = SUBF8::showFor(window);
    Paints paints;
    QWidget* list = s->LView->currentView()->viewport();
    list->installEventFilter(&paints);
    untilPainted(paints);
    list->removeEventFilter(&paints);
    const int rows = s->LView->ListItems().Count();
    if (rows != kRows)
        check.fail("the statistics dialog lists " + std::to_string(rows) + " rows");
    else if (paints.seen == 0 || s->LView->currentView()->indexAt(QPoint(1, 1)).row() != 0)
        check.fail("the statistics dialog's list did not draw its first rows");
    else if (s->LView->ListItems()(1).Text() != QStringLiteral("000001") || s->LView->ListItems()(1).SubItems(1) != QStringLiteral("1"))
        check.fail("the statistics dialog's first row is not the table's first record");
    return s;
}

void closeStatistics(SUBF8* s) {
    s->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "集計開始" on VAL, its five boxes checked against GDAL's figures: every listed row counts, one
// without a value as 0 (VAL is never negative).
void computeStatistics(SUBF8& s, const std::vector<double>& gdal, BenchCheck& check) {
    s.Command1->click();
    auto box = [&](int i) { return vb::Val(s.Label2[i]->text()); };
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    if (gdal.size() != 5) return check.fail("GDAL gave no statistics");
    const double sum = gdal[3];
    if (box(2) != kRows) check.fail("the statistics counted " + s.Label2[2]->text().toStdString() + " rows");
    else if (!near(box(0), gdal[1]) || !near(box(1), std::min(0.0, gdal[0])))
        check.fail("the statistics' extremes are not GDAL's");
    else if (!near(box(4), sum) || !near(box(3), sum / kRows))
        check.fail("the statistics' sum or mean is not GDAL's");
}

// The text of row `row` (0-based, in the list's order) and column `column` of a dialog's hit list.
QString cellOf(const ui::ListView& list, int row, int column) {
    const QAbstractItemModel* m = list.currentView()->model();
    return m->index(row, column).data().toString();
}

// Whether rows first..last of a hit list are in order of the folded text of `column`, rows of equal
// text in the order of their record numbers' texts (the order the list had when it was sorted by
// the record number column before, where "1000000" comes after "100000"); the first one out of
// order is noted.
void checkSorted(const ui::ListView& list, int column, int first, int last, BenchCheck& check) {
    QString key = cellOf(list, first, column).toCaseFolded();
    QString record = cellOf(list, first, 0);
    for (int row = first + 1; row <= last; ++row) {
        const QString next = cellOf(list, row, column).toCaseFolded();
        const QString nextRecord = cellOf(list, row, 0);
        if (next < key || (next == key && nextRecord <= record))
            return check.fail("the list's row " + std::to_string(row + 1) + " is out of order");
        key = next;
        record = nextRecord;
    }
}

// The statistics list sorted by `column`, as a click on its header sorts it, until the list is drawn
// again; the first rows are checked to be in that order.
void sortStatistics(SUBF8& s, int column, BenchCheck& check) {
    Paints paints;
    QWidget* list = s.LView->currentView()->viewport();
    list->installEventFilter(&paints);
    s.Syu_Sort(column);
    untilPainted(paints);
    list->removeEventFilter(&paints);
    if (paints.seen == 0) check.fail("the sorted list was not drawn");
    checkSorted(*s.LView, column, 0, 999, check);
}

// The condition search dialog of a main window whose active view's current theme is BENCH, with a
// condition that every record meets. The view has no map window, and so many hits are more than the
// selection list holds: they are listed, and the selection is left as it was (with a message).
struct Search {
    AppContext cx{workDir().path(), std::make_shared<ui::ScriptedDialogs>()};
    std::unique_ptr<VELMF> main = std::make_unique<VELMF>(cx);
    SUBF7* dialog = nullptr;
    Search() {
        benchTheme(cx);
        dialog = SUBF7::showFor(*main, false);
        dialog->resize(800, 600);
        dialog->Text1->setText(QStringLiteral("ID > 0"));
        QApplication::processEvents();
    }
    ~Search() {
        dialog->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // "新規の選択フューチャとする" clicked, until the hit list is drawn with its first rows; the check
    // fails unless every record is listed and counted.
    void run(BenchCheck& check) {
        dialog->Command3[0]->click();
        Paints paints;
        QWidget* list = dialog->LView->currentView()->viewport();
        list->installEventFilter(&paints);
        untilPainted(paints);
        list->removeEventFilter(&paints);
        const QString line = QStringLiteral("%1レコード中 %1件を検出しました").arg(kRows);
        if (dialog->Label1->text() != line)
            check.fail("the result line says " + dialog->Label1->text().toStdString());
        else if (dialog->LView->ListItems().Count() != kRows)
            check.fail("the hit list lists " + std::to_string(dialog->LView->ListItems().Count()) + " rows");
        else if (paints.seen == 0 || dialog->LView->currentView()->indexAt(QPoint(1, 1)).row() != 0)
            check.fail("the hit list did not draw its first rows");
        else if (cellOf(*dialog->LView, 0, 0) != QStringLiteral("000001") || cellOf(*dialog->LView, 0, 1) != QStringLiteral("1"))
            check.fail("the hit list's first row is not the table's first record");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);  // the program's own: its steps at a procedure's end run as they do there
    makeTable();
    const int pairs = benchPairs(15);
    {
        Window window;
        BenchCheck check;
        // The window's opening alone, its close left out.
        InTurn i = inTurnTimed(
            [&](int) { return window.opening(check); },
            [](int) { return secondsOf([] { benchmark::DoNotOptimize(gdalref::readEveryFeature(gdalref::Dataset(tablePath()))); }); },
            pairs);
        i.failed = check.problem;
        printInTurn("attribute window open", "GDAL read all", i, 0.2);

        // The statistics dialog over a window that stays open, against the window's own opening.
        BenchCheck dialogCheck;
        SUBF3* w = window.open(dialogCheck);
        i = inTurnTimed(
            [&](int) {
                SUBF8* s = nullptr;
                const double seconds = secondsOf([&] { s = openStatistics(*w, dialogCheck); });
                closeStatistics(s);
                return seconds;
            },
            [&](int) { return window.opening(dialogCheck); },
            pairs);
        i.failed = dialogCheck.problem;
        printInTurn("statistics dialog open", "attribute window open", i, 2.0);

        // "集計開始" on the dialog's open table, against GDAL's SQL on its open dataset.
        BenchCheck computeCheck;
        SUBF8* s = openStatistics(*w, computeCheck);
        s->Combo1->setCurrentText(QStringLiteral("VAL"));
        const gdalref::Dataset dataset(tablePath());
        const std::vector<double> gdal = gdalStatistics(dataset);
        i = inTurn([&](int) { computeStatistics(*s, gdal, computeCheck); },
                   [&](int) { benchmark::DoNotOptimize(gdalStatistics(dataset)); }, pairs);
        i.failed = computeCheck.problem;
        printInTurn("statistics computation", "GDAL MIN/MAX/AVG/SUM/COUNT", i, 1.0);

        // The list sorted by a column from the table's order (the record number column sorted
        // first, untimed), against the attribute window's opening: by NAME, of texts that repeat
        // (5,000 of them), and by NOTE, of texts that differ past their common start ("note "), a
        // third of its cells empty.
        for (const auto& [column, label] : {std::pair{2, "statistics list sort, NAME"}, std::pair{6, "statistics list sort, NOTE"}}) {
            BenchCheck sortCheck;
            i = inTurnTimed(
                [&, column = column](int) {
                    sortStatistics(*s, 0, sortCheck);
                    return secondsOf([&] { sortStatistics(*s, column, sortCheck); });
                },
                [&](int) { return window.opening(sortCheck); }, pairs);
            // Every row in order, once.
            checkSorted(*s->LView, column, 0, kRows - 1, sortCheck);
            i.failed = sortCheck.problem;
            printInTurn(label, "attribute window open", i, 2.0);
        }
        closeStatistics(s);

        // The condition search dialog's search of every record, against the attribute window's
        // opening.
        Search search;
        BenchCheck searchCheck;
        i = inTurnTimed([&](int) { return secondsOf([&] { search.run(searchCheck); }); },
                        [&](int) { return window.opening(searchCheck); },
                        pairs);
        i.failed = searchCheck.problem;
        printInTurn("condition search dialog, every record", "attribute window open", i, 2.0);
        Window::close(w);
    }
    const dbf::RecordsetPtr table = dbf::openTable(tablePath());
    const gdalref::Dataset dataset(tablePath());
    BenchCheck first;
    const long ours = conditionSearch(table, first), gdal = gdalWhere(&dataset);
    std::printf("hits: ours %ld, GDAL %ld\n", ours, gdal);
    if (ours != gdal || !first.problem.empty()) {
        std::printf("condition search: no figure: %s\n",
                    first.problem.empty() ? "its hits are not GDAL's" : first.problem.c_str());
        return 1;
    }
    for (bool withOpen : {false, true}) {
        const dbf::RecordsetPtr t = withOpen ? nullptr : table;
        const gdalref::Dataset* d = withOpen ? nullptr : &dataset;
        BenchCheck searchCheck, statisticsCheck;
        InTurn i = inTurn([&](int) { benchmark::DoNotOptimize(conditionSearch(t, searchCheck)); },
                          [&](int) { benchmark::DoNotOptimize(gdalWhere(d)); }, pairs);
        i.failed = searchCheck.problem;
        printInTurn(withOpen ? "condition search, open" : "condition search", "GDAL", i, 0.5);
        i = inTurn([&](int) { benchmark::DoNotOptimize(fieldAverage(t, statisticsCheck)); },
                   [&](int) { benchmark::DoNotOptimize(gdalAverage(d)); }, pairs);
        i.failed = statisticsCheck.problem;
        printInTurn(withOpen ? "field statistics, open" : "field statistics", "GDAL", i, 0.5);
    }
    table->Close();
    return benchStatus();
}
