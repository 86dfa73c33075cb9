#pragma once
// For timing the start-up from outside, not a user feature: with VELMS_EXIT_WHEN_SHOWN set in the
// environment, the process ends as soon as the window's first frame has been painted and handed to
// the display, before anything else happens (no settings are written, nothing is torn down). Header
// only, so a bare Qt program timed against ours ends at the same moment without linking our code.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <cstdlib>

namespace ui {

class ExitWhenShown : public QObject {
public:
    explicit ExitWhenShown(QWidget& window) : QObject(&window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The first paint of any widget of the window (children that cover the window are painted
        // without it): the frame is painted in one pass and flushed after it, so the queued exit runs
        // once the whole frame has gone to the display.
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &window_)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { std::_Exit(0); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

inline void exitWhenShownIfAsked(QWidget& window) {
    if (qEnvironmentVariableIsSet("VELMS_EXIT_WHEN_SHOWN"))
        QCoreApplication::instance()->installEventFilter(new ExitWhenShown(window));
}

}  // namespace ui
