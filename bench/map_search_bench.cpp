// Spatial search on a layer whose file is open and whose index is built, against GDAL in this
// process counting the features under a spatial filter of the same rectangle on the same file, as
// `ogrinfo -so -spat` does (its summary count, which skips printing the features). A click is a
// point: GDAL gets the point as a rectangle of no size.
//
// Each rectangle is selected with SearchShape relation 6 ("intersects"); each click is searched three
// ways: the point as a shape (relation 6), relation 12 (point in polygon) and Identify. Every query is
// timed cold (the first query of a freshly opened layer: no feature's geometry built yet) and warm
// (the same query again on a layer that has answered it before); GDAL's cold query is the first of a
// freshly opened dataset, its warm one a query again on a dataset that has answered it. Ours and
// GDAL's run in turn; the goal is at most 0.2 for each, cold and warm. What a rectangle selects is
// checked against GDAL's listing of the features under the filter, which tests each geometry exactly.
//
// Layers: the generated million small polygons; Natural Earth 10 m countries; the same countries
// densified to about 4.5 million vertices (bench/map_bench_data.sh lays out both). At the small size
// (ratio_reporter.h) the generated stand-ins of map_bench_common.h.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gdal_reference.h"
#include "map_bench_common.h"
#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "ratio_reporter.h"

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
        {"million", mapbench::millionPolygons, 5,
         {{"corner", {500000, 4000000, 510000, 4010000}},   // about 10,000 features
          {"window", {540000, 4040000, 541000, 4041000}},   // about 100
          {"strip", {520000, 4060000, 560000, 4062000}},
          {"small", {550050, 4050050, 550060, 4050060}},    // a click-sized box
          {"all", {500000, 4000000, 600000, 4100000}},
          {"in-cell", {550050, 4050050, 550050, 4050050}},  // clicks: in a hexagon, between four
          {"between", {550000, 4050000, 550000, 4050000}}}},
        {"countries", mapbench::countries, 0.01, world},
        {"dense", mapbench::denseCountries, 0.01, world},
    };
    return all;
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

// Each query of each layer with each of its operations, cold and warm, ours and GDAL's in turn;
// only those whose label ("dense  paris  select") holds `only` when it is given.
void compareAll(const std::string& only) {
    const int pairs = benchPairs(15);
    for (const Dataset& ds : datasets()) {
        const QString path = ds.path();
        if (path.isEmpty()) {
            std::printf("%s: data missing: run bench/map_bench_data.sh\n", ds.name);
            continue;
        }
        const auto warmLayer = openLayer(path);
        const gdalref::Dataset warmSet(path);
        for (const Query& q : ds.queries) {
            const std::vector<Op> ops = q.isClick() ? std::vector<Op>{Op::PointSearch, Op::PointInPolygon, Op::Identify}
                                                    : std::vector<Op>{Op::Select};
            const long listed = gdalref::countInRect(warmSet, q.rect, true);
            for (Op op : ops) {
                const long found = runOp(*warmLayer, op, q, ds.tolerance);  // answered once before the warm runs
                const std::string label = std::string(ds.name) + "  " + q.name + "  " + opName(op);
                if (label.find(only) == std::string::npos) continue;
                const InTurn cold = inTurnTimed(
                    [&](int) {
                        const auto layer = openLayer(path);
                        return secondsOf([&] { benchmark::DoNotOptimize(runOp(*layer, op, q, ds.tolerance)); });
                    },
                    [&](int) {
                        const gdalref::Dataset fresh(path);
                        return secondsOf([&] { benchmark::DoNotOptimize(gdalref::countInRect(fresh, q.rect)); });
                    },
                    pairs);
                const InTurn warm =
                    inTurn([&](int) { benchmark::DoNotOptimize(runOp(*warmLayer, op, q, ds.tolerance)); },
                           [&](int) { benchmark::DoNotOptimize(gdalref::countInRect(warmSet, q.rect)); }, pairs);
                printInTurn((label + "  cold").c_str(), "GDAL", cold, 0.2);
                printInTurn((label + "  warm").c_str(), "GDAL", warm, 0.2);
                const bool checked = op == Op::Select || op == Op::PointSearch;
                std::printf("    found %ld%s%s\n", found,
                            checked ? (", GDAL lists " + std::to_string(listed)).c_str() : "",
                            checked && found != listed ? "  DIFFERENT from GDAL's listing" : "");
                if (checked && found != listed) benchFinding(label + ": not what GDAL lists");
                std::fflush(stdout);
            }
        }
    }
}

}  // namespace

// bench/map_search_bench [part of a label]
int main(int argc, char** argv) {
    compareAll(argc > 1 ? argv[1] : "");
    return benchStatus();
}
