#include "support/themefiles_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "support/ogrshape.h"

namespace themetest {

namespace {

void run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

void putLE32(QByteArray& b, int at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool haveGdal() {
    return !QStandardPaths::findExecutable("ogr2ogr").isEmpty() &&
           !QStandardPaths::findExecutable("gdal_translate").isEmpty();
}

QByteArray tinyBmp(int w, int h) {
    const int row = (w * 3 + 3) / 4 * 4;
    QByteArray b(54 + row * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    putLE32(b, 2, int32_t(b.size()));
    putLE32(b, 10, 54);        // pixel data offset
    putLE32(b, 14, 40);        // info header size
    putLE32(b, 18, w);
    putLE32(b, 22, h);         // positive: bottom-up rows
    b[26] = 1;                 // planes
    b[28] = 24;                // bits per pixel
    putLE32(b, 34, row * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int at = 54 + y * row + x * 3;
            b[at] = char(200);     // blue
            b[at + 1] = char(120); // green
            b[at + 2] = char(40);  // red
        }
    return b;
}

const ThemeFolder& ThemeFolder::shared() {
    static const ThemeFolder folder;
    return folder;
}

void ThemeFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(bytes);
}

void ThemeFolder::shapefile(const QString& base, const QString& nlt, const QStringList& wkts, bool japanese) const {
    QByteArray text = japanese ? QByteArray("id,名前,WKT\n") : QByteArray("id,WKT\n");
    int id = 1;
    for (const QString& w : wkts) {
        text += QByteArray::number(id) + ',';
        if (japanese) text += QStringLiteral("道%1号,").arg(id).toUtf8();
        text += '"' + w.toUtf8() + "\"\n";
        ++id;
    }
    QStringList extra{"-nlt", nlt};
    if (japanese) extra << "-lco" << "ENCODING=CP932";
    EXPECT_TRUE(vtest::ogrShapefile(file(base + ".shp"), text, extra));
}

void ThemeFolder::tiff(const QString& name) const {
    QTemporaryDir work;
    const QString bmp = work.path() + "/source.bmp";
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tinyBmp(4, 3));
    f.close();
    run("gdal_translate", {"-q", "-of", "GTiff", bmp, file(name)});
}

void ThemeFolder::worldFile(const QString& name) const { write(name, "1.0\n0.0\n0.0\n-1.0\n1000.5\n1999.5\n"); }

// The folder:
//   pts.shp (points), lns.shp (lines), pols.shp (polygons), ptz.shp (points with Z, type 11),
//   mpts.shp (multipoints, type 8), 道路.shp (lines, CP932 table), ROADS.SHP/.SHX/.DBF (a copy of
//   lns in upper case), broken.shp (10 bytes: no readable header), a folder dir.shp;
//   photo.tif + photo.tfw; only2.tiff + only2.tfw (no .tif); scan.bmp + scan.bmpw; old.bmp + old.bpw (not listed);
//   a.b.tif + a.b.tfw beside another image a.tif; IMG.TIF + IMG.TFW; twin.tif with twin.tfw and
//   twin.tifw; lonely.bmp (no world file); empty.bmp (0 bytes) + empty.bmpw; orphan.tfw (no image);
//   README.txt and noext; a sub-folder sub with wells.shp (a copy of pts.shp).
ThemeFolder::ThemeFolder() {
    shapefile("pts", "POINT", {"POINT (1 1)", "POINT (2 2)", "POINT (3 1)"});
    shapefile("lns", "LINESTRING", {"LINESTRING (0 0, 5 5)", "LINESTRING (1 0, 1 4, 3 4)"});
    shapefile("pols", "POLYGON", {"POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0))"});
    shapefile("ptz", "POINT25D", {"POINT Z (1 2 3)"});
    shapefile("mpts", "MULTIPOINT", {"MULTIPOINT ((1 1), (2 2))"});
    shapefile("道路", "LINESTRING", {"LINESTRING (0 0, 1 1)", "LINESTRING (2 2, 3 3)"}, true);
    for (const char* ext : {"shp", "shx", "dbf"})
        QFile::copy(file(QStringLiteral("lns.") + ext), file(QStringLiteral("ROADS.") + QString(ext).toUpper()));
    write("broken.shp", QByteArray(10, '\x27'));
    QDir(path()).mkdir("dir.shp");
    QDir(path()).mkdir("sub");
    QFile::copy(file("pts.shp"), file("sub/wells.shp"));

    tiff("photo.tif");
    worldFile("photo.tfw");
    QFile::copy(file("photo.tif"), file("only2.tiff"));
    worldFile("only2.tfw");
    write("scan.bmp", tinyBmp(5, 2));
    worldFile("scan.bmpw");
    write("old.bmp", tinyBmp(2, 2));
    worldFile("old.bpw");
    QFile::copy(file("photo.tif"), file("a.b.tif"));
    worldFile("a.b.tfw");
    write("a.tif", QByteArray(7, 'x'));
    QFile::copy(file("photo.tif"), file("IMG.TIF"));
    worldFile("IMG.TFW");
    QFile::copy(file("photo.tif"), file("twin.tif"));
    worldFile("twin.tfw");
    worldFile("twin.tifw");
    write("lonely.bmp", tinyBmp(1, 1));
    write("empty.bmp", QByteArray());
    worldFile("empty.bmpw");
    worldFile("orphan.tfw");
    write("README.txt", "not a theme\n");
    write("noext", "no extension\n");
}

}  // namespace themetest
