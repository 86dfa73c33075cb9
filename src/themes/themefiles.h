#pragma once
// What the add-theme dialog lists and queues, without a window: the files of a folder that can
// become themes (shapefiles by the shape type in their header, raster images placed by a world
// file), the sort that a click on a column heading asks for, and the filling of ThemeAddQueue.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/vb/io.h"

struct ThemeAddQueueType;

namespace themes {

// One line of the list: the item text and its three columns.
struct ThemeFile {
    QString name;     // the file name without its extension
    QString iconKey;  // "PN" point, "LI" line, "PL" polygon shapefile, "IM" image; "" another shape type
    QString kind;     // "点(ﾎﾟｲﾝﾄ)", "線(ﾗｲﾝ)", "多角形(ﾎﾟﾘｺﾞﾝ)", "イメージ"; "" another shape type
    QString size;     // the file's length in bytes as "###,###,##0" followed by "KB"; "" when unreadable
    QString type;     // "shp", "bmp", "tif" or "tiff", always lower case
    QString path;     // the file that adding the line adds, spelled as it is in the folder
};

// The entries of the folder that can become themes, in the folder's name order:
// - every file "*.shp" (any case): kind and icon by the shape type in its header (1, 3, 5; a header
//   that cannot be read gives type 0 and an empty kind), size that of the .shp;
// - every world file "*.bmpw" (the image "*.bmp"), "*.tfw" or "*.tifw" (the image "*.tif", else
//   "*.tiff") whose image beside it, of the same name, is readable and not empty: the image is
//   listed, once however many world files place it, with its own name and length.
// Sub-folders, images without a world file (a bitmap placed only by a "*.bpw" among them) and world
// files without their image are not listed.
// A folder that cannot be read gives no entries.
std::vector<ThemeFile> listThemeFiles(const QString& folder, vb::Io& io);

// The length for the size column: under 1,024 bytes the bytes, "###,###,##0" followed by "バイト";
// from there the kilobytes of 1,024 bytes, a part of one counted as a whole, "###,###,##0" followed
// by "KB".
QString sizeText(int64_t bytes);

// The sort that a click on column heading `heading` (from 1) asks for: the column's key
// (heading - 1), in the order flipped when that key is the one of the previous click (lastKey,
// 0 before any click), else in the order the list has.
struct ListSort {
    int key = 0;
    int order = 0;  // 0 ascending, 1 descending
};
ListSort sortForHeading(int heading, int lastKey, int order);

// Puts the paths into the queue from entry 0 on, with the count and the mode (1 plain add,
// 2 digital-map add); the path list keeps one spare entry past the count.
void fillThemeAddQueue(ThemeAddQueueType& queue, const QStringList& paths, int16_t mode);

}  // namespace themes
