#pragma once
// A folder of files that can become themes, made for the test: shapefiles written by GDAL's
// ogr2ogr from WKT (points, lines, polygons, points with Z, multipoints, one with a Japanese name and
// a CP932 table), a BMP written byte by byte, TIFFs converted from it by gdal_translate, world files
// beside them (also beside a dotted name), and the things that must not be listed.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace themetest {

// ogr2ogr and gdal_translate are on the path.
bool haveGdal();

// A 24-bit bottom-up BMP of w x h pixels in one colour.
QByteArray tinyBmp(int w, int h);

class ThemeFolder {
public:
    // One folder for every test of the program that only reads it (making it takes a while).
    static const ThemeFolder& shared();

    // Makes the folder's files (see the .cpp for the list); fails the running test when a tool fails.
    ThemeFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return path() + u'/' + name; }
    void write(const QString& name, const QByteArray& bytes) const;

    // A shapefile base.shp (with .shx and .dbf) of the geometries in WKT; nlt is ogr2ogr's -nlt.
    // With a Japanese name column the table is written in CP932.
    void shapefile(const QString& base, const QString& nlt, const QStringList& wkts, bool japanese = false) const;
    // A TIFF converted from a BMP by gdal_translate.
    void tiff(const QString& name) const;
    // A world file: one-metre pixels, upper-left pixel centre at (1000, 2000).
    void worldFile(const QString& name) const;

private:
    QTemporaryDir dir_;
};

}  // namespace themetest
