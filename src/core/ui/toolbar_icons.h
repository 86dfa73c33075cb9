#pragma once
// The pictures of the toolbar buttons: a small drawing of each button's action (a magnifier with a
// plus for zooming in, a hand for moving the map, a pencil for shape edit, …). They are drawn at the
// size asked for, so they stay sharp on any screen.
#include <QIcon>

#include "core/toolbar_layout.h"

// The picture of image `image` (1-based) of an image list; an image without a button is blank.
QIcon toolbarIcon(core::ToolbarImageList list, int image);
// The picture of project toolbar button `index` (0..7).
QIcon projectIcon(int index);
// The program's icon: the frame of the main window, its map and attribute windows and its dialogs
// show it.
QIcon programIcon();
