#include "platform/map/imagelayer.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <new>

#include "platform/map/image/velmimage.h"
#include "platform/map/render.h"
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

// The folder of the running program: the image library is looked for there alone.
QString programFolder() { return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath(); }

}  // namespace

ImageReader loadImageReader(const QString& folder, const QString& image) {
    const QString file = folder + QLatin1Char('/') + QLatin1String(velmimage::kModuleName);
    // Loaded once for the process and kept: GDAL is never unloaded.
    void* module = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    ImageReader r;
    if (module) {
        r.open = reinterpret_cast<VelmImageOpenFn>(dlsym(module, velmimage::kOpen));
        r.read = reinterpret_cast<VelmImageReadFn>(dlsym(module, velmimage::kRead));
        r.close = reinterpret_cast<VelmImageCloseFn>(dlsym(module, velmimage::kClose));
    }
    if (!r.open || !r.read || !r.close)
        unreadable(image, QStringLiteral("画像を読むライブラリ %1 がプログラムのフォルダ %2 にないか、読み込めません")
                              .arg(QLatin1String(velmimage::kModuleName), vb::displayPath(folder)));
    return r;
}

void ImageLayer::setFile(const QString& path) {
    // The read fills and converts pixels with wide vector registers (Qt's fill, GDAL's reader): they
    // are left clean, as every drawing call of the map leaves them.
    const VectorStateGuard clean;
    vb::Io& io = *io_;
    const QString resolved = io.resolve(path);
    if (path.isEmpty() || !vb::fileExists(resolved, io))
        vb::raise(vb::err::FileNotFound, path + QStringLiteral("：") + vb::osCauseText(ENOENT));
    const QFileInfo info(resolved);
    const ImageReader reader = loadImageReader(programFolder(), path);

    // GDAL reads the raster from the disk by its own means (it cannot read through our Io); it gets
    // the name's bytes as stored.
    VelmImageInfo about{};
    const std::unique_ptr<void, VelmImageCloseFn> ds(reader.open(vb::nativeName(resolved).constData(), &about), reader.close);
    if (!ds) unreadable(path, QStringLiteral("読める形式の画像ではありません"));
    const int w = about.width, ht = about.height;
    if (w <= 0 || ht <= 0 || about.bands <= 0) unreadable(path, QStringLiteral("画素がありません"));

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
        const double* gt = about.geoTransform;
        if (about.georeferenced && (gt[1] * gt[5] - gt[2] * gt[4]) != 0)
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
    img.fill(Qt::transparent);
    switch (reader.read(ds.get(), bw, bh, reinterpret_cast<uint32_t*>(img.bits()), img.bytesPerLine())) {
    case VelmImageRead: break;
    case VelmImageOutOfMemory: throw std::bad_alloc();
    default: unreadable(path, QStringLiteral("画素を読めません"));
    }

    // The transform is for the full-size pixel grid; scale it to the pixels read.
    pixelToMap_ = QTransform::fromScale(double(w) / bw, double(ht) / bh) * t;
    extent_ = Rectangle(box.left(), box.top(), box.right(), box.bottom());
    image_ = std::move(img);
    file_ = vb::displayPath(resolved);
    if (Name().isEmpty()) setName(QFileInfo(file_).completeBaseName());
}

}  // namespace gis
