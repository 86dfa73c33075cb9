#pragma once
// Input through the window system: a click queued as the display queues it, delivered only when an
// event loop takes the window system's events (a yield that lets the user's input run, or the
// program's own loop), not sent to the widget at once as the synthetic events of QTest are. What a
// procedure does with the user's input that arrives while it runs shows only with input like this.
// Uses Qt's platform interface: for the programs of the window tests only.
#include <QCoreApplication>
#include <QPointF>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace vtest {

// A press and release of `button` at pixel p of the widget, queued for the widget's top-level window.
inline void queueClick(QWidget* widget, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window) return;
    const QPointF local = widget->mapTo(top, QPointF(p));
    const QPointF global = widget->mapToGlobal(QPointF(p));
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, button, button, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::NoButton, button,
                                                    QEvent::MouseButtonRelease);
}

// A mouse move to pixel p of the widget, no button held, delivered at once as the window system
// delivers it: the application takes it as the user's input, a procedure of its own.
inline void moveNow(QWidget* widget, QPoint p) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window) return;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, widget->mapTo(top, QPointF(p)), widget->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
        QEvent::MouseMove);
}

// Lets the held input run, as the program's event loop does once the procedure is over.
inline void eventLoopTurns() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace vtest
