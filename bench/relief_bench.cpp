// The DXF conversion on a drawing of 100,000 entities (LINE, and POLYLINE of 2 to 12 vertices, on
// numbered layers): read and written as a line shapefile with its table, against GDAL
// in this process converting the same drawing into a shapefile as ogr2ogr does, the two in turn
// (goal: at most 1). At the small size (ratio_reporter.h) 1,000 entities.
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

#include "gdal_reference.h"
#include "platform/vb/io.h"
#include "ratio_reporter.h"
#include "relief/dxf.h"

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

}  // namespace

int main() {
    writeDrawing();
    const InTurn i = inTurn(
        [](int) {
            const relief::DxfDrawing d = relief::readDxf(vb::Io::disk(), path("in.dxf"));
            relief::writeDxfShapes(vb::Io::disk(), d, workDir().path(), path("lines"), QString());
        },
        [](int) {
            for (const char* ext : {"shp", "shx", "dbf"}) QFile::remove(path("ogr.") + ext);
            if (!gdalref::vectorTranslate(path("ogr.shp"), path("in.dxf"), {"-f", "ESRI Shapefile", "-nlt", "LINESTRING"}))
                benchFinding("GDAL failed to convert the drawing");
        },
        benchPairs(15));
    printInTurn("DXF to shapefile, 100,000 entities", "GDAL", i, 1.0);
    return benchStatus();
}
