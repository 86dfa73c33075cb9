#pragma once
// A raster image on the map (BMP or TIFF), placed by its world file (.bmpw/.bpw for BMP,
// .tfw/.tifw for TIFF; six lines: pixel size in x, rotation terms, pixel size in y, and the map
// position of the upper-left pixel's centre). Read through GDAL in the library libVelmImage beside
// the program (platform/map/image/velmimage.h), loaded with the first image.
#include <QImage>
#include <QString>
#include <QTransform>

#include "platform/map/image/velmimage.h"
#include "platform/map/maplayer.h"

namespace gis {

// The reading functions of libVelmImage.
struct ImageReader {
    VelmImageOpenFn open = nullptr;
    VelmImageReadFn read = nullptr;
    VelmImageCloseFn close = nullptr;
};

// libVelmImage from folder, by its fixed name. Raises PathFileAccess (75), naming image, when the
// library is not there or is not the image library.
ImageReader loadImageReader(const QString& folder, const QString& image);

class ImageLayer : public Layer {
public:
    // The image and its world file are found, and the world file read, through io (the disk unless a
    // test gives another). GDAL reads the pixels from the disk itself.
    explicit ImageLayer(vb::Io& io = vb::Io::disk()) : io_(&io) {}
    int LayerType() const override { return ImageLayerType; }
    // Opens the image (name resolved without regard to case). Raises FileNotFound (53) when it is
    // missing and PathFileAccess (75) when it or its world file cannot be read, or when the image
    // would lie beyond the coordinates a map shows (kMaxCoordinate), or when the image library is
    // missing from the program's folder; the layer is then unchanged.
    // Name becomes the file's base name when it is empty.
    void setFile(const QString& path);
    QString File() const override { return file_; }
    Rectangle Extent() const override { return extent_; }

    // The pixels (ARGB32) and the transform from pixel corners (0,0)-(w,h) to map units.
    const QImage& image() const { return image_; }
    const QTransform& pixelToMap() const { return pixelToMap_; }

private:
    vb::Io* io_;
    QString file_;
    QImage image_;
    QTransform pixelToMap_;
    Rectangle extent_{0, 0, -1, -1};
};

}  // namespace gis
