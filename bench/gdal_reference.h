#pragma once
// GDAL run in this process as the reference of the benchmarks, through its C API: the same work as
// the command-line tools a user would reach for (ogrinfo, ogr2ogr) without their process start, so a
// ratio measures the work alone.
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/map/shapes.h"
#include "ratio_reporter.h"

namespace gdalref {

// A vector dataset opened read-only, closed when it goes. Drivers are registered at the first one.
class Dataset {
public:
    explicit Dataset(const QString& path) {
        // Its warnings (field names laundered for dBASE and the like) stay quiet: the results are checked.
        static const bool registered = (GDALAllRegister(), CPLSetErrorHandler(CPLQuietErrorHandler), true);
        (void)registered;
        h_ = GDALOpenEx(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                        nullptr);
        if (!h_) {
            std::fprintf(stderr, "GDAL cannot open %s\n", qPrintable(path));
            std::exit(1);
        }
    }
    ~Dataset() { GDALClose(h_); }
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    GDALDatasetH handle() const { return h_; }
    OGRLayerH layer(int i = 0) const { return GDALDatasetGetLayer(h_, i); }

private:
    GDALDatasetH h_ = nullptr;
};

// Every feature of every layer read, each field taken as text, as `ogrinfo -al` lists them; the
// number of features.
inline long readEveryFeature(const Dataset& ds) {
    long n = 0;
    size_t chars = 0;
    for (int i = 0; i < GDALDatasetGetLayerCount(ds.handle()); ++i) {
        OGRLayerH layer = ds.layer(i);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            for (int k = 0; k < OGR_F_GetFieldCount(f); ++k)
                if (OGR_F_IsFieldSetAndNotNull(f, k)) chars += std::strlen(OGR_F_GetFieldAsString(f, k));
            OGR_F_Destroy(f);
            ++n;
        }
    }
    if (chars == 0 && n > 0) std::fprintf(stderr, "GDAL read no field text\n");
    return n;
}

// The features of the first layer that `where` (OGR SQL) holds for, counted as `ogrinfo -so -where`
// counts them.
inline long countWhere(const Dataset& ds, const char* where) {
    OGRLayerH layer = ds.layer();
    OGR_L_SetAttributeFilter(layer, where);
    const long n = static_cast<long>(OGR_L_GetFeatureCount(layer, TRUE));
    OGR_L_SetAttributeFilter(layer, nullptr);
    return n;
}

// The features of the first layer that meet the rectangle r (a point when it has no size), counted
// as `ogrinfo -so -spat` counts them; with `each`, by reading them one by one, as its listing does.
inline long countInRect(const Dataset& ds, const gis::Rectangle& r, bool each = false) {
    OGRLayerH layer = ds.layer();
    OGR_L_SetSpatialFilterRect(layer, r.Left(), r.Bottom(), r.Right(), r.Top());
    long n = 0;
    if (each) {
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            OGR_F_Destroy(f);
            ++n;
        }
    } else {
        n = static_cast<long>(OGR_L_GetFeatureCount(layer, TRUE));
    }
    OGR_L_SetSpatialFilter(layer, nullptr);
    return n;
}

// The first row of an OGR SQL query's result, each value as a number.
inline std::vector<double> sqlRow(const Dataset& ds, const char* sql) {
    std::vector<double> row;
    OGRLayerH result = GDALDatasetExecuteSQL(ds.handle(), sql, nullptr, nullptr);
    if (!result) return row;
    if (OGRFeatureH f = OGR_L_GetNextFeature(result)) {
        for (int k = 0; k < OGR_F_GetFieldCount(f); ++k) row.push_back(OGR_F_GetFieldAsDouble(f, k));
        OGR_F_Destroy(f);
    }
    GDALDatasetReleaseResultSet(ds.handle(), result);
    return row;
}

// `ogr2ogr args... destination source` in this process; false when GDAL fails.
inline bool vectorTranslate(const QString& destination, const QString& source, const QStringList& args) {
    std::vector<QByteArray> bytes;
    for (const QString& a : args) bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
    if (!options) return false;
    const Dataset src(source);
    GDALDatasetH from = src.handle();
    int usageError = 0;
    GDALDatasetH out =
        GDALVectorTranslate(QFile::encodeName(destination).constData(), nullptr, 1, &from, options, &usageError);
    GDALVectorTranslateOptionsFree(options);
    if (out) GDALClose(out);
    return out != nullptr && !usageError;
}

// The seconds of GDAL's `write` of the shapefile at `base` (without extension), whose files are then
// put on the device untimed. GDAL leaves its bytes for the system to write back later, where our
// writers sync theirs; unsynced, they would be written back by the sync of ours that runs next (the
// file system commits them with it), and GDAL's work would be timed as ours.
inline double secondsWritten(const std::function<void()>& write, const QString& base) {
    const double seconds = secondsOf(write);
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        const int fd = ::open(QFile::encodeName(base + QLatin1String(ext)).constData(), O_RDONLY);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
    return seconds;
}

}  // namespace gdalref
