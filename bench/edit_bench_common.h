#pragma once
// Shared by the editing benchmarks: a temporary work folder, the vertices of a polygon theme of
// 1,000,000 vertices (20,000 closed rings of 50), the same for every benchmark that makes one, and
// the reference they are measured against: GDAL copying the theme's shapefile into a new one, in
// this process (GDALVectorTranslate), so that the ratio compares the work and not a process start.
// At the small size (ratio_reporter.h) the theme has 200 rings: 10,000 vertices.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <random>
#include <vector>

#include "gdal_reference.h"
#include "ratio_reporter.h"

namespace editbench {

inline const int kFeatures = benchSize(20000, 200);
constexpr int kPerFeature = 50;

inline QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
inline QString path(const QString& name) { return workDir().filePath(name); }

// The vertices of the theme, feature after feature, kPerFeature each: clockwise rings of radius 40
// closed on their first vertex, around random centres in a 100 km square whose lower left corner
// is (left, 4,000,000); coordinates rounded to the millimetre.
struct Rings {
    std::vector<double> x, y;
};
inline Rings rings(double left) {
    Rings r;
    r.x.reserve(size_t(kFeatures) * kPerFeature);
    r.y.reserve(size_t(kFeatures) * kPerFeature);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> centre(0, 100000);
    for (int f = 0; f < kFeatures; ++f) {
        const double cx = left + centre(random), cy = 4000000 + centre(random);
        for (int i = 0; i < kPerFeature; ++i) {
            const double a = -2 * 3.141592653589793 * (i % (kPerFeature - 1)) / (kPerFeature - 1);
            r.x.push_back(std::round((cx + 40 * std::cos(a)) * 1000) / 1000);
            r.y.push_back(std::round((cy + 40 * std::sin(a)) * 1000) / 1000);
        }
    }
    return r;
}

// Removes a shapefile's three files (GDAL's own output of an earlier round).
inline void removeShapefile(const QString& shpBase) {
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) QFile::remove(shpBase + QLatin1String(ext));
}

// GDAL copying the shapefile `source` into a new shapefile `target` (an earlier one removed first,
// as ogr2ogr -overwrite does), all in this process; false when the copy fails (a source GDAL
// cannot open ends the benchmark).
inline bool gdalCopy(const QString& source, const QString& targetBase) {
    removeShapefile(targetBase);
    return gdalref::vectorTranslate(targetBase + QStringLiteral(".shp"), source, {"-f", "ESRI Shapefile"});
}

}  // namespace editbench
