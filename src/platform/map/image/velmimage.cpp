// libVelmImage: raster images read through GDAL for the map's image layers (velmimage.h).
#include "platform/map/image/velmimage.h"

#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#define VELMIMAGE_API __attribute__((visibility("default")))

namespace {

// One band read whole, scaled to bw × bh, as bytes. Eight-bit values and the indexes of a colour
// table are taken as they are. A band of wider values (16 bits and the like) is shown as GIS viewers
// show it: stretched from its own range, lowest value to highest (its no-data value left out), onto
// 0..255; a band of one value keeps that value as far as a byte holds it.
bool bandBytes(GDALRasterBandH band, int bw, int bh, bool indexes, std::vector<uint8_t>& plane) {
    const int w = GDALGetRasterBandXSize(band), ht = GDALGetRasterBandYSize(band);
    if (indexes || GDALGetRasterDataType(band) == GDT_Byte)
        return GDALRasterIO(band, GF_Read, 0, 0, w, ht, plane.data(), bw, bh, GDT_Byte, 0, 0) == CE_None;
    std::vector<float> values(plane.size());
    if (GDALRasterIO(band, GF_Read, 0, 0, w, ht, values.data(), bw, bh, GDT_Float32, 0, 0) != CE_None) return false;
    int hasNoData = 0;
    const auto noData = static_cast<float>(GDALGetRasterNoDataValue(band, &hasNoData));
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const float v : values) {
        if (std::isnan(v) || (hasNoData && v == noData)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double scale = hi > lo ? 255.0 / (double(hi) - lo) : 1;
    const double base = hi > lo ? lo : 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        plane[i] = std::isnan(v) ? 0 : static_cast<uint8_t>(std::lround(std::clamp((v - base) * scale, 0.0, 255.0)));
    }
    return true;
}

int readArgb(GDALDatasetH h, int bw, int bh, uint32_t* pixels, ptrdiff_t bytesPerLine) {
    const int bands = GDALGetRasterCount(h);
    auto line = [&](int y) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(pixels) + y * bytesPerLine); };
    std::vector<uint8_t> plane(size_t(bw) * bh);
    auto readBand = [&](int b) {
        GDALRasterBandH band = GDALGetRasterBand(h, b);
        return bandBytes(band, bw, bh, bands < 3 && GDALGetRasterColorTable(band) != nullptr, plane);
    };
    if (bands >= 3) {
        for (int b = 1; b <= std::min(bands, 4); ++b) {
            if (!readBand(b)) return VelmImageUnreadable;
            const int shift = b == 1 ? 16 : b == 2 ? 8 : b == 3 ? 0 : 24;
            for (int y = 0; y < bh; ++y) {
                uint32_t* out = line(y);
                for (int x = 0; x < bw; ++x) {
                    const uint32_t keep = b == 1 ? (bands == 3 ? 0xFF000000u : 0u) : out[x];
                    out[x] = (keep & ~(0xFFu << shift)) | (uint32_t(plane[size_t(y) * bw + x]) << shift);
                }
            }
        }
        return VelmImageRead;
    }
    if (!readBand(1)) return VelmImageUnreadable;
    uint32_t lut[256];
    for (uint32_t i = 0; i < 256; ++i) lut[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
    if (GDALColorTableH ct = GDALGetRasterColorTable(GDALGetRasterBand(h, 1))) {
        const int n = std::min(256, GDALGetColorEntryCount(ct));
        for (int i = 0; i < n; ++i)
            if (const GDALColorEntry* e = GDALGetColorEntry(ct, i))
                lut[i] = uint32_t(e->c4 & 0xFF) << 24 | uint32_t(e->c1 & 0xFF) << 16 | uint32_t(e->c2 & 0xFF) << 8 |
                         uint32_t(e->c3 & 0xFF);
    }
    for (int y = 0; y < bh; ++y) {
        uint32_t* out = line(y);
        for (int x = 0; x < bw; ++x) out[x] = lut[plane[size_t(y) * bw + x]];
    }
    return VelmImageRead;
}

}  // namespace

extern "C" {

VELMIMAGE_API void* VelmImage_Open(const char* path, VelmImageInfo* info) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    // An image GDAL cannot read is the caller's message, not GDAL's.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDatasetH h = GDALOpen(path, GA_ReadOnly);
    CPLPopErrorHandler();
    if (!h) return nullptr;
    info->width = GDALGetRasterXSize(h);
    info->height = GDALGetRasterYSize(h);
    info->bands = GDALGetRasterCount(h);
    info->georeferenced = GDALGetGeoTransform(h, info->geoTransform) == CE_None ? 1 : 0;
    return h;
}

VELMIMAGE_API int VelmImage_Read(void* image, int width, int height, uint32_t* pixels, ptrdiff_t bytesPerLine) {
    try {
        return readArgb(static_cast<GDALDatasetH>(image), width, height, pixels, bytesPerLine);
    } catch (const std::bad_alloc&) {
        return VelmImageOutOfMemory;
    }
}

VELMIMAGE_API void VelmImage_Close(void* image) {
    if (image) GDALClose(static_cast<GDALDatasetH>(image));
}
}

// The library's symbols match the types the program calls them through.
static_assert(std::is_same_v<decltype(&VelmImage_Open), VelmImageOpenFn>);
static_assert(std::is_same_v<decltype(&VelmImage_Read), VelmImageReadFn>);
static_assert(std::is_same_v<decltype(&VelmImage_Close), VelmImageCloseFn>);
