// Spatial search on a layer whose file is open and whose index is built, against a whole
// `ogrinfo -so -spat` process on the same file and rectangle (GDAL's summary count under the filter,
// which skips printing the features). A click is a point: ogrinfo gets the point as a rectangle of
// no size.
//
// Each rectangle is selected with SearchShape relation 6 ("intersects"); each click is searched three
// ways: the point as a shape (relation 6), relation 12 (point in polygon) and Identify. Every query is
// timed cold (the first query of a freshly opened layer: no feature's geometry built yet) and warm
// (the same query again on a layer that has answered it before). The table at the end gives our
// times beside ogrinfo's and the ratios; the target is at most 0.2 for each, cold and warm. What a
// rectangle selects is checked against ogrinfo's listing, which tests each geometry exactly.
//
// Layers: the generated million small polygons; Natural Earth 10 m countries; the same countries
// densified to about 4.5 million vertices (bench/map_bench_data.sh lays out both).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "map_bench_common.h"
#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"

namespace {

enum class Op { Select, PointSearch, PointInPolygon, Identify };
const char* opName(Op op) {
    switch (op) {
    case Op::Select: return "select";
    case Op::PointSearch: return "point";
    case Op::PointInPolygon: return "relation12";
    case Op::Identify: return "identify";
    }
    return "";
}

struct Query {
    const char* name;
    gis::Rectangle rect;  // a click: left == right, bottom == top
    bool isClick() const { return rect.Width() == 0 && rect.Height() == 0; }
};

struct Dataset {
    const char* name;
    QString (*path)();
    QString layerName;
    double tolerance;  // Identify's, map units
    std::vector<Query> queries;
};

const std::vector<Dataset>& datasets() {
    static const std::vector<Query> world = {
        {"europe", {-10, 35, 30, 60}},          {"japan", {129, 30, 146, 46}},
        {"arctic-canada", {-125, 65, -60, 83}}, {"world", {-180, -90, 180, 90}},
        {"paris", {2.3, 48.8, 2.4, 48.9}},      {"open-sea", {-30, -10, -20, 0}},
        {"canada", {-100, 55, -100, 55}},       {"tokyo", {139.7, 35.7, 139.7, 35.7}},  // clicks
        {"siberia", {100, 60, 100, 60}},        {"sea", {-25, -5, -25, -5}}};
    static const std::vector<Dataset> all = {
        {"million", mapbench::millionPolygons, QStringLiteral("million"), 5,
         {{"corner", {500000, 4000000, 510000, 4010000}},   // about 10,000 features
          {"window", {540000, 4040000, 541000, 4041000}},   // about 100
          {"strip", {520000, 4060000, 560000, 4062000}},
          {"small", {550050, 4050050, 550060, 4050060}},    // a click-sized box
          {"all", {500000, 4000000, 600000, 4100000}},
          {"in-cell", {550050, 4050050, 550050, 4050050}},  // clicks: in a hexagon, between four
          {"between", {550000, 4050000, 550000, 4050000}}}},
        {"countries", mapbench::countries, QStringLiteral("countries10m"), 0.01, world},
        {"dense", mapbench::denseCountries, QStringLiteral("countries10m_dense"), 0.01, world},
    };
    return all;
}

// Whole-process ogrinfo times, a query each (median of 3 runs after a warm-up).
struct Gdal {
    bool asked = false;
    double seconds = -1;  // negative without GDAL
    long listed = -1;     // features in ogrinfo's listing under the same filter
};
Gdal& gdal(const QString& path, const Dataset& ds, const Query& q) {
    static std::map<std::string, Gdal> cache;
    Gdal& g = cache[path.toStdString() + "/" + q.name];
    if (g.asked) return g;
    g.asked = true;
    const gis::Rectangle& r = q.rect;
    const QStringList spat = {"-spat", QString::number(r.Left(), 'f', 6), QString::number(r.Bottom(), 'f', 6),
                              QString::number(r.Right(), 'f', 6), QString::number(r.Top(), 'f', 6)};
    g.seconds = mapbench::timeTool("ogrinfo", QStringList{"-ro", "-so"} + spat + QStringList{path, ds.layerName}, 3);
    QByteArray listing;
    if (mapbench::timeTool("ogrinfo", QStringList{"-ro", "-q", "-geom=NO", "-fields=NO"} + spat +
                                          QStringList{path, ds.layerName},
                           0, &listing) >= 0)
        g.listed = listing.count("OGRFeature(");
    return g;
}

// One query; the number of features found.
long runOp(const gis::MapLayer& layer, Op op, const Query& q, double tolerance) {
    const gis::Point p = q.rect.Center();
    switch (op) {
    case Op::Select: return layer.SearchShape(q.rect, gis::SearchAreaIntersect)->Count();
    case Op::PointSearch: return layer.SearchShape(p, gis::SearchAreaIntersect)->Count();
    case Op::PointInPolygon: return layer.SearchShape(p, gis::SearchPointInPolygon)->Count();
    case Op::Identify: return layer.Identify(p, tolerance).Count() > 0 ? 1 : 0;
    }
    return 0;
}

// A layer as the first query finds it: the geometry read and the index built (as the first draw
// leaves them), the attribute table read (the first read of a table decodes it whole, which costs
// the million-row table about 0.2 s whatever the query; Identify returns a feature's attributes).
std::unique_ptr<gis::MapLayer> openLayer(const QString& path) {
    auto layer = std::make_unique<gis::MapLayer>();
    layer->setFile(path);
    layer->featuresInBox(layer->Extent());
    if (const gis::AttributeTable* table = layer->data()->attributes())
        benchmark::DoNotOptimize(table->recordCount());
    return layer;
}

struct Row {
    double cold = -1, warm = -1, gdal = -1;
    long found = -1, listed = -1;
};
std::map<std::string, Row>& rows() {
    static std::map<std::string, Row> r;
    return r;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void runQuery(benchmark::State& state, const Dataset& ds, const Query& q, Op op, bool cold) {
    const QString path = ds.path();
    if (path.isEmpty()) {
        state.SkipWithError("data missing: run bench/map_bench_data.sh");
        return;
    }
    Row& row = rows()[std::string(ds.name) + "  " + q.name + "  " + opName(op)];
    const Gdal& g = gdal(path, ds, q);
    row.gdal = g.seconds;
    if (op == Op::Select || op == Op::PointSearch) row.listed = g.listed;
    static std::map<QString, std::unique_ptr<gis::MapLayer>> warmLayers;
    double total = 0;
    if (cold) {
        for (auto _ : state) {
            const auto layer = openLayer(path);  // untimed
            const auto start = std::chrono::steady_clock::now();
            row.found = runOp(*layer, op, q, ds.tolerance);
            const double s = seconds(start);
            state.SetIterationTime(s);
            total += s;
        }
        row.cold = total / static_cast<double>(state.iterations());
    } else {
        auto& layer = warmLayers[path];
        if (!layer) layer = openLayer(path);
        row.found = runOp(*layer, op, q, ds.tolerance);  // the query answered once before
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(runOp(*layer, op, q, ds.tolerance));
            const double s = seconds(start);
            state.SetIterationTime(s);
            total += s;
        }
        row.warm = total / static_cast<double>(state.iterations());
    }
    state.counters["found"] = static_cast<double>(row.found);
    if (g.seconds > 0) state.counters["ratio"] = total / static_cast<double>(state.iterations()) / g.seconds;
}

void printTable() {
    std::printf("\n%-36s %6s %7s %10s %10s %10s %7s %7s\n", "layer  query  operation", "found", "ogrinfo",
                "ogrinfo ms", "cold ms", "warm ms", "cold/", "warm/");
    for (const auto& [name, r] : rows()) {
        auto ratio = [&](double ours) { return ours >= 0 && r.gdal > 0 ? ours / r.gdal : -1.0; };
        const double rc = ratio(r.cold), rw = ratio(r.warm);
        const bool over = rc > 0.2 || rw > 0.2;
        std::printf("%-36s %6ld %7s %10.1f %10.3f %10.3f %7.4f %7.4f%s\n", name.c_str(), r.found,
                    r.listed >= 0 ? std::to_string(r.listed).c_str() : "", r.gdal * 1e3, r.cold * 1e3, r.warm * 1e3,
                    rc, rw, over ? "  over 0.2" : "");
        if (r.listed >= 0 && r.found != r.listed) std::printf("    ^ DIFFERENT from ogrinfo's listing\n");
    }
    std::printf("(target: at most 0.2 of a whole ogrinfo -so -spat process, cold and warm)\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (const Dataset& ds : datasets())
        for (const Query& q : ds.queries) {
            const std::vector<Op> ops = q.isClick() ? std::vector<Op>{Op::PointSearch, Op::PointInPolygon, Op::Identify}
                                                    : std::vector<Op>{Op::Select};
            for (Op op : ops)
                for (bool cold : {true, false}) {
                    const std::string name = std::string("search/") + ds.name + "/" + q.name + "/" + opName(op) +
                                             (cold ? "/cold" : "/warm");
                    auto* b = benchmark::RegisterBenchmark(
                        name.c_str(), [&ds, &q, op, cold](benchmark::State& s) { runQuery(s, ds, q, op, cold); });
                    b->UseManualTime()->Unit(benchmark::kMillisecond);
                    if (cold) b->Iterations(3);
                    else b->MinTime(0.2);
                }
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    benchmark::Shutdown();
    return 0;
}
