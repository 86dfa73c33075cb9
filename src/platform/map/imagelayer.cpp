#include "platform/map/imagelayer.h"

#include <QFileInfo>
#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/map/shapefile.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace gis {

namespace {

// Images larger than this are read at a reduced size (about 64 million pixels, 256 MB as ARGB).
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

[[noreturn]] void unreadable(const QString& path, const QString& why) {
    vb::raise(vb::err::PathFileAccess, QStringLiteral("画像 %1 を読めません：%2").arg(path, why));
}

// The world file beside an image: .bmpw/.bpw for a bitmap, .tfw/.tifw/.tiffw for a TIFF, resolved
// without regard to case; empty when there is none. (QFileInfo only splits the name.)
QString worldFileOf(const QFileInfo& image, vb::Io& io) {
    const QString ext = image.suffix().toLower();
    QStringList candidates;
    if (ext == QLatin1String("bmp")) candidates = {QStringLiteral("bmpw"), QStringLiteral("bpw")};
    else if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        candidates = {QStringLiteral("tfw"), QStringLiteral("tifw"), QStringLiteral("tiffw")};
    else candidates = {ext + QLatin1Char('w'), QStringLiteral("wld")};
    for (const QString& c : candidates) {
        const QString p = io.resolve(vb::joinPath(image.path(), image.completeBaseName() + QLatin1Char('.') + c));
        if (vb::fileExists(p, io)) return p;
    }
    return {};
}

// Six numbers, one a line: x pixel size, two rotation terms, y pixel size (negative for north up),
// and the map position of the centre of the upper-left pixel.
bool readWorldFile(const QString& path, vb::Io& io, double v[6]) {
    const std::optional<QByteArray> bytes = vb::readFile(path, 4096, io);
    if (!bytes) return false;
    const QList<QByteArray> words = bytes->simplified().split(' ');
    if (words.size() < 6) return false;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = words[i].toDouble(&ok);
        if (!ok || !std::isfinite(v[i])) return false;
    }
    return v[0] != 0 || v[1] != 0 ? (v[0] * v[3] - v[1] * v[2]) != 0 : false;
}

struct DatasetCloser {
    void operator()(void* ds) const {
        if (ds) GDALClose(static_cast<GDALDatasetH>(ds));
    }
};

}  // namespace

void ImageLayer::setFile(const QString& path) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });

    vb::Io& io = *io_;
    const QString resolved = io.resolve(path);
    if (path.isEmpty() || !vb::fileExists(resolved, io))
        vb::raise(vb::err::FileNotFound, path + QStringLiteral("：") + vb::osCauseText(ENOENT));
    const QFileInfo info(resolved);

    // GDAL reads the raster from the disk by its own means (it cannot read through our Io); it gets
    // the name's bytes as stored.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    std::unique_ptr<void, DatasetCloser> ds(GDALOpen(vb::nativeName(resolved).constData(), GA_ReadOnly));
    CPLPopErrorHandler();
    if (!ds) unreadable(path, QStringLiteral("読める形式の画像ではありません"));
    auto* h = static_cast<GDALDatasetH>(ds.get());
    const int w = GDALGetRasterXSize(h), ht = GDALGetRasterYSize(h), bands = GDALGetRasterCount(h);
    if (w <= 0 || ht <= 0 || bands <= 0) unreadable(path, QStringLiteral("画素がありません"));

    // Placement: the world file; else the image's own georeferencing; else one unit a pixel with
    // the lower-left corner at the origin.
    double wf[6];
    QTransform t;
    const QString world = worldFileOf(info, io);
    if (!world.isEmpty()) {
        if (!readWorldFile(world, io, wf)) unreadable(world, QStringLiteral("ワールドファイルを読めないか、6つの数が書かれていません"));
        const double a = wf[0], d = wf[1], b = wf[2], e = wf[3], c = wf[4], f = wf[5];
        t = QTransform(a, d, b, e, c - a / 2 - b / 2, f - d / 2 - e / 2);
    } else {
        double gt[6];
        if (GDALGetGeoTransform(h, gt) == CE_None && (gt[1] * gt[5] - gt[2] * gt[4]) != 0)
            t = QTransform(gt[1], gt[4], gt[2], gt[5], gt[0], gt[3]);
        else
            t = QTransform(1, 0, 0, -1, 0, ht);
    }

    // A placement far out (a world file of 1e308) would overflow every view that showed it.
    const QRectF box = t.mapRect(QRectF(0, 0, w, ht));
    const double reach = std::max({std::abs(box.left()), std::abs(box.right()), std::abs(box.top()), std::abs(box.bottom())});
    if (!(reach <= kMaxCoordinate))  // also for NaN
        unreadable(world.isEmpty() ? path : world, QStringLiteral("画像が地図に表示できる座標の範囲を超えています"));

    // Read at a size that fits the pixel budget.
    const double scale = std::min(1.0, std::sqrt(kMaxPixels / (double(w) * ht)));
    const int bw = std::max(1, int(w * scale)), bh = std::max(1, int(ht * scale));
    QImage img(bw, bh, QImage::Format_ARGB32);
    if (img.isNull()) unreadable(path, QStringLiteral("メモリが足りません"));
    std::vector<uint8_t> plane(size_t(bw) * bh);
    auto readBand = [&](int b) {
        GDALRasterBandH band = GDALGetRasterBand(h, b);
        return GDALRasterIO(band, GF_Read, 0, 0, w, ht, plane.data(), bw, bh, GDT_Byte, 0, 0) == CE_None;
    };
    img.fill(Qt::transparent);
    GDALRasterBandH first = GDALGetRasterBand(h, 1);
    GDALColorTableH ct = GDALGetRasterColorTable(first);
    if (bands >= 3) {
        for (int b = 1; b <= std::min(bands, 4); ++b) {
            if (!readBand(b)) unreadable(path, QStringLiteral("画素を読めません"));
            const int shift = b == 1 ? 16 : b == 2 ? 8 : b == 3 ? 0 : 24;
            for (int y = 0; y < bh; ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < bw; ++x) {
                    const QRgb keep = b == 1 ? (bands == 3 ? 0xFF000000u : 0u) : line[x];
                    line[x] = (keep & ~(0xFFu << shift)) | (QRgb(plane[size_t(y) * bw + x]) << shift);
                }
            }
        }
        if (bands == 3)
            for (int y = 0; y < bh; ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < bw; ++x) line[x] |= 0xFF000000u;
            }
    } else {
        if (!readBand(1)) unreadable(path, QStringLiteral("画素を読めません"));
        QRgb lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = qRgb(i, i, i);
        if (ct) {
            const int n = std::min(256, GDALGetColorEntryCount(ct));
            for (int i = 0; i < n; ++i) {
                const GDALColorEntry* e = GDALGetColorEntry(ct, i);
                if (e) lut[i] = qRgba(e->c1, e->c2, e->c3, e->c4);
            }
        }
        for (int y = 0; y < bh; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < bw; ++x) line[x] = lut[plane[size_t(y) * bw + x]];
        }
    }

    // The transform is for the full-size pixel grid; scale it to the pixels read.
    pixelToMap_ = QTransform::fromScale(double(w) / bw, double(ht) / bh) * t;
    extent_ = Rectangle(box.left(), box.top(), box.right(), box.bottom());
    image_ = std::move(img);
    file_ = vb::displayPath(resolved);
    if (name_.isEmpty()) name_ = QFileInfo(file_).completeBaseName();
}

}  // namespace gis
