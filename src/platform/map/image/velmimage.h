#pragma once
// The face of libVelmImage, the library beside the program that reads raster images through GDAL.
// The program loads it by this fixed name from its own folder when the first image is added, so
// GDAL, its codecs and their dependencies are loaded only by a run that shows an image. Plain C
// types only: the program and the library meet through dlsym.
#include <cstddef>
#include <cstdint>

extern "C" {

struct VelmImageInfo {
    int width;
    int height;
    int bands;
    // 1 when the image carries its own georeferencing in geoTransform (GDAL's six terms).
    int georeferenced;
    double geoTransform[6];
};

enum VelmImageStatus { VelmImageRead = 0, VelmImageUnreadable = 1, VelmImageOutOfMemory = 2 };

// Opens the image at path (the name's bytes as stored); null when GDAL cannot read it.
using VelmImageOpenFn = void* (*)(const char* path, VelmImageInfo* info);
// Reads the whole image scaled to width × height into ARGB pixels (0xAARRGGBB, not premultiplied),
// bytesPerLine apart: one band is grey or its colour table's entries, two read the first as grey,
// three are RGB made opaque, four RGBA.
using VelmImageReadFn = int (*)(void* image, int width, int height, uint32_t* pixels, ptrdiff_t bytesPerLine);
using VelmImageCloseFn = void (*)(void* image);
}

namespace velmimage {
inline constexpr char kModuleName[] = "libVelmImage.so";
inline constexpr char kOpen[] = "VelmImage_Open";
inline constexpr char kRead[] = "VelmImage_Read";
inline constexpr char kClose[] = "VelmImage_Close";
}  // namespace velmimage
