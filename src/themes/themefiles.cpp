#include "themes/themefiles.h"

#include <set>

#include "core/shprec.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"

namespace themes {

namespace {

QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString fileSize(const QString& path, vb::Io& io) {
    const vb::Io::Stat s = io.stat(path);
    return s.kind == vb::Io::Kind::File ? sizeText(s.size) : QString();
}

// A shapefile line; its kind comes from the shape type in the header.
ThemeFile shapefileEntry(const QString& folder, const QString& name, vb::Io& io) {
    ThemeFile f;
    f.path = vb::joinPath(folder, name);
    f.name = withoutExtension(name);
    switch (core::Shp_Type(f.path, io)) {
    case 1: f.iconKey = QStringLiteral("PN"), f.kind = QStringLiteral("点(ﾎﾟｲﾝﾄ)"); break;
    case 3: f.iconKey = QStringLiteral("LI"), f.kind = QStringLiteral("線(ﾗｲﾝ)"); break;
    case 5: f.iconKey = QStringLiteral("PL"), f.kind = QStringLiteral("多角形(ﾎﾟﾘｺﾞﾝ)"); break;
    default: break;
    }
    f.size = fileSize(f.path, io);
    f.type = QStringLiteral("shp");
    return f;
}

// The image a world file places: the file of the world file's name with the image extension
// (".tif" before ".tiff"), found without regard to case, readable and not empty. The whole name up
// to the world file's extension counts, dots and all, so that a.b.tfw places a.b.tif.
bool imageEntry(const QString& folder, const QString& name, const QStringList& imageTypes, vb::Io& io,
                ThemeFile& out) {
    const QString base = vb::joinPath(folder, withoutExtension(name));
    for (const QString& type : imageTypes) {
        const QString image = base + u'.' + type;
        if (core::File_Chk(image, io) != 1) continue;
        out.path = io.resolve(image);
        out.name = withoutExtension(out.path.section(u'/', -1));
        out.iconKey = QStringLiteral("IM");
        out.kind = QStringLiteral("イメージ");
        out.size = fileSize(out.path, io);
        out.type = type;
        return true;
    }
    return false;
}

}  // namespace

std::vector<ThemeFile> listThemeFiles(const QString& folder, vb::Io& io) {
    std::vector<ThemeFile> out;
    std::set<QString> images;  // each image once, however many world files place it
    for (const QString& name : io.list(folder)) {
        const QString ext = extensionOf(name);
        if (ext.isEmpty() || withoutExtension(name).isEmpty()) continue;
        if (io.stat(vb::joinPath(folder, name)).kind != vb::Io::Kind::File) continue;
        if (ext == QLatin1String("shp")) {
            out.push_back(shapefileEntry(folder, name, io));
            continue;
        }
        QStringList imageTypes;
        if (ext == QLatin1String("bmpw")) imageTypes = {QStringLiteral("bmp")};
        else if (ext == QLatin1String("tfw") || ext == QLatin1String("tifw"))
            imageTypes = {QStringLiteral("tif"), QStringLiteral("tiff")};
        else continue;
        ThemeFile f;
        if (imageEntry(folder, name, imageTypes, io, f) && images.insert(f.path).second) out.push_back(f);
    }
    return out;
}

QString sizeText(int64_t bytes) {
    const QString pattern = QStringLiteral("###,###,##0");
    if (bytes < 1024) return vb::Format(static_cast<double>(bytes), pattern) + QStringLiteral("バイト");
    // Whole kilobytes, a part of one counted as one: a file never reads smaller than it is.
    return vb::Format(static_cast<double>((bytes + 1023) / 1024), pattern) + QStringLiteral("KB");
}

ListSort sortForHeading(int heading, int lastKey, int order) {
    const int key = heading - 1;
    if (key == lastKey) order = order == 0 ? 1 : 0;
    return {key, order};
}

void fillThemeAddQueue(ThemeAddQueueType& queue, const QStringList& paths, int16_t mode) {
    queue.Count = 0;
    if (paths.size() > INT16_MAX) vb::raise(vb::err::Overflow);
    queue.Paths.ReDim(0, paths.size());
    for (const QString& p : paths) queue.Paths(queue.Count++) = p;
    queue.Mode = mode;
}

}  // namespace themes
