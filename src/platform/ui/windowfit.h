#pragma once
// The first size of a window: wide enough for its caption in the title bar and large enough for the
// controls placed on it. The windows give their sizes in twips as they were laid out for another
// system's fonts and frames; on this one a caption can be cut short by the frame's buttons ("Velms
// Lt V… 示タイプ設定") and a control can lie past the bottom edge, lost to the user until the window
// is enlarged. A window is only ever grown, never shrunk, and its controls stay where they are.
#include <QSize>

class QObject;
class QWidget;

namespace ui {

// The width the window's caption needs: the text in the title bar's font, bold as frames draw it and
// at no less than 11 points, with room for the frame's icon and three buttons (minimise, maximise,
// close) whatever the window asks for, since a window manager may draw them all.
int captionWidth(const QWidget& window);
// The size that holds every control placed on the window at its own place (controls hidden on
// purpose aside), with the margin left of and above the controls repeated on the right and below.
// An empty size for a window whose layout places its controls.
QSize contentsSize(const QWidget& window);
// Widens each label of a window that places its controls whose one line of text is cut, where the
// room beside it is free.
void widenCutLabels(QWidget& window);
// Widens the cut labels, then grows the window to its caption width and its contents size; a fixed
// size stays fixed, at the larger size. A dialog keeps its centre, a sub-window its place.
void fitWindow(QWidget& window);
// From now on each dialog and each sub-window of a work area is fitted as it is first shown, until
// `owner` goes. Installing it again for the same owner changes nothing.
void fitWindowsWhenShown(QObject& owner);

}  // namespace ui
