// The reference of the start-up benchmark: a bare Qt main window with a work area (an MDI area),
// shown maximised over the screen's work area as VelmsLt shows its own, and ended the same way once
// its first frame is painted.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>

#include "platform/ui/exitwhenshown.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    if (QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
    ui::exitWhenShownIfAsked(window);
    window.showMaximized();
    return QApplication::exec();
}
