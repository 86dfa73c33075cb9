// The DXF conversion on a drawing of 100,000 entities (LINE, and POLYLINE of 2 to 12 vertices, on
// numbered layers), run as the user runs it in the main window (offscreen platform): the drawing
// chosen in the open dialog, read from its CR LF copy (its lines end in LF alone) and saved through
// the line save dialog as a shapefile with its table of layer codes; against GDAL in this process
// converting the same drawing into a shapefile as ogr2ogr does, the two in turn (goal: at most 1).
// The vertex buffer holds 1,000,000 entries, as the settings file may set it, so that the drawing
// fits. At the small size (ratio_reporter.h) 1,000 entities.
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

#include "core/settings.h"
#include "core/velmm1.h"
#include "gdal_reference.h"
#include "map_window_bench.h"
#include "platform/ui/application.h"
#include "ratio_reporter.h"

namespace {

const int kEntities = benchSize(100000, 1000);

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
        if (e % 2 == 0) {
            out += "  0\nLINE\n  8\n" + layer + "\n";
            pair(" 10", x), pair(" 20", y), pair(" 11", x + 10), pair(" 21", y + 5);
            continue;
        }
        const int n = count(random);
        out += "  0\nPOLYLINE\n  8\n" + layer + "\n 66\n1\n 70\n" + (e % 4 == 1 ? "1" : "0") + "\n";
        for (int i = 0; i < n; ++i) {
            out += "  0\nVERTEX\n  8\n" + layer + "\n";
            pair(" 10", x + i), pair(" 20", y - i);
        }
        out += "  0\nSEQEND\n";
    }
    out += "  0\nENDSEC\n  0\nEOF\n";
    QFile f(path("in.dxf"));
    if (f.open(QIODevice::WriteOnly)) f.write(out.data(), static_cast<qint64>(out.size()));
}

// The features of the shapefile at shp as GDAL reads them.
long gdalFeatures(const QString& shp) {
    const gdalref::Dataset ds(shp);
    return ds.layer() ? static_cast<long>(OGR_L_GetFeatureCount(ds.layer(), TRUE)) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    writeDrawing();
    mapbench::Program program;
    program.addView(800, 600);
    program.m1().VertexCapacity = 1000000;
    core::Alloc_Vertex(*program.cx);
    auto& dialogs = static_cast<ui::ScriptedDialogs&>(*program.cx->dialogs);
    const InTurn i = inTurn(
        [&](int) {
            dialogs.clear();
            dialogs.answerFile(path("in.dxf"));
            dialogs.answerFile(path("lines.shp"));
            program.main->DXFSHAPE();
            if (!dialogs.messages().isEmpty() || !dialogs.allAnswered())
                benchFinding("the conversion said: " + dialogs.messages().join(u'\n').toStdString());
        },
        [](int) {
            for (const char* ext : {"shp", "shx", "dbf"}) QFile::remove(path("ogr.") + ext);
            if (!gdalref::vectorTranslate(path("ogr.shp"), path("in.dxf"), {"-f", "ESRI Shapefile", "-nlt", "LINESTRING"}))
                benchFinding("GDAL failed to convert the drawing");
        },
        benchPairs(15));
    if (gdalFeatures(path("lines.shp")) != kEntities || gdalFeatures(path("ogr.shp")) != kEntities)
        benchFinding("the shapefiles do not hold a line an entity");
    printInTurn("DXF to shapefile, 100,000 entities", "GDAL", i, 1.0);
    return benchStatus();
}
