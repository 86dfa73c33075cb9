#pragma once
// The pictures of the toolbar buttons: a short glyph on a plain face.
#include <QIcon>

#include "core/toolbar_layout.h"

QIcon toolbarIcon(core::ToolbarImageList list, int image);
QIcon projectIcon(int index);
