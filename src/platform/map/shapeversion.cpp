#include "platform/map/shapeversion.h"

#include <QFileInfo>

#include "platform/vb/paths.h"

namespace gis {

namespace {

// The sibling file of a shapefile with another extension, resolved without regard to case; empty
// when there is none. (QFileInfo only splits the name here; the file is looked at through io.)
QString sibling(const QString& shp, const char* ext, vb::Io& io) {
    const QFileInfo info(shp);
    const QString path = io.resolve(vb::joinPath(info.path(), info.completeBaseName() + QLatin1String(ext)));
    return vb::fileExists(path, io) ? path : QString();
}

}  // namespace

ShapefileFiles shapefileFiles(const QString& path, vb::Io& io) {
    if (path.isEmpty()) return {};
    QString shp = io.resolve(path);
    if (!vb::fileExists(shp, io) && !path.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)) {
        const QString withExt = io.resolve(path + QLatin1String(".shp"));
        if (vb::fileExists(withExt, io)) shp = withExt;
    }
    if (!vb::fileExists(shp, io)) return {};
    return {shp, sibling(shp, ".shx", io), sibling(shp, ".dbf", io)};
}

bool sameVersion(const vb::Io::Stat::Version& a, const vb::Io::Stat::Version& b) {
    return a.known() || b.known() ? a.sameBytes(b) : true;
}

bool ShapefileVersion::operator==(const ShapefileVersion& o) const {
    for (size_t i = 0; i < files.size(); ++i)
        if (!sameVersion(files[i], o.files[i])) return false;
    return true;
}

bool ShapefileVersion::known() const {
    for (const vb::Io::Stat::Version& f : files)
        if (f.known()) return true;
    return false;
}

ShapefileVersion ShapefileVersion::of(const QString& path, vb::Io& io) {
    const ShapefileFiles f = shapefileFiles(path, io);
    ShapefileVersion v;
    const std::array<const QString*, 3> names{&f.shp, &f.shx, &f.dbf};
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i]->isEmpty()) v.files[i] = io.stat(*names[i]).version;
    return v;
}

}  // namespace gis
