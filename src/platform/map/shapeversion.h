#pragma once
// Which files a shapefile is read from, and what they are at one moment. A shapefile's records are
// numbered within one version of its files: record k of another version may be another feature.
#include <QString>
#include <array>

#include "platform/vb/io.h"

namespace gis {

// The files a layer of the shapefile at `path` reads: the .shp (path itself, or path + ".shp" when
// path names no file and does not end in ".shp"), and the .shx and .dbf of its name beside it, each
// spelled as stored (names matched without regard to case). An empty name for a file that is not
// there.
struct ShapefileFiles {
    QString shp, shx, dbf;
};
ShapefileFiles shapefileFiles(const QString& path, vb::Io& io);

// Whether two versions of a file hold the same bytes (vb::Io::Stat::Version::sameBytes: the medium
// mounted again between them is no change), or both are unknown: a file that is not there, or an Io
// that tells no versions.
bool sameVersion(const vb::Io::Stat::Version& a, const vb::Io::Stat::Version& b);

// The version of each of a shapefile's .shp, .shx and .dbf.
struct ShapefileVersion {
    std::array<vb::Io::Stat::Version, 3> files{};

    // Each of the three files the same version in both (sameVersion).
    bool operator==(const ShapefileVersion& o) const;
    // Whether the version of any of the three is known.
    bool known() const;

    // The files that a layer of the shapefile at `path` reads (shapefileFiles), as they are now.
    static ShapefileVersion of(const QString& path, vb::Io& io);
};

}  // namespace gis
