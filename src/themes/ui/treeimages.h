#pragma once
// The theme tree's node images and the numbering of its nodes.
#include <QIcon>
#include <QString>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;
struct ThemeRecord;

namespace themes::ui {

// Where a node keeps its image key and its tag (the theme's WorkName).
inline constexpr int NodeImageRole = Qt::UserRole + 1;
inline constexpr int NodeTagRole = Qt::UserRole;

// "none" for a hidden theme; else the kind ("point", "line", "poly", "image"), with "r" appended
// while a point, line or polygon theme is under shape edit.
QString nodeImageKey(const ThemeRecord& theme);
// The image drawn for a key ("theme" for the root).
QIcon nodeImage(const QString& key);
// Node 1 is the root, node n >= 2 the theme of slot n - 2; 0 for no node.
int16_t nodeNumber(const QTreeWidget& tree, const QTreeWidgetItem* item);
QTreeWidgetItem* nodeAt(const QTreeWidget& tree, int16_t n);

}  // namespace themes::ui
