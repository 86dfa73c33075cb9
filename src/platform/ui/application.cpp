#include "platform/ui/application.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>
#include <vector>

#include "platform/vb/screen.h"

namespace ui {

namespace {

std::vector<AtProcedureEnd*>& steps() {
    static std::vector<AtProcedureEnd*> list;
    return list;
}
bool wakePosted = false;

// Whether a timer or a queued call to the object is the program's: one to the application, to a
// window or widget or an object that one of them owns, to a timer (QTimer; Qt's single-shot timers,
// which it starts for a delayed QTimer::singleShot, belong to its event dispatcher), or to the
// thread (a zero-delay single shot given without a receiver). Qt's own timers that stand apart
// from all of these (the animation timer, which restarts itself with a queued call after a mouse
// move while any style animation runs) run none of the program's code.
bool programs(const QObject* receiver) {
    if (!receiver) return false;
    if (qobject_cast<const QTimer*>(receiver)) return true;
    const QObject* root = receiver;
    while (root->parent()) root = root->parent();
    return root == QCoreApplication::instance() || root->isWidgetType() || root->isWindowType() ||
           qobject_cast<const QThread*>(root) || qobject_cast<const QAbstractEventDispatcher*>(root);
}

// Whether the event is one the event loop brings of its own (a procedure starts with it), not one
// that the code running sends. (A paint is the window system's too, but the code that runs asks for
// it with a repaint.)
bool fromTheLoop(const QObject* receiver, const QEvent& e) {
    if (e.spontaneous()) return e.isInputEvent() || e.type() == QEvent::Close;
    return (e.type() == QEvent::Timer || e.type() == QEvent::MetaCall) && programs(receiver);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (depth_ > 0 || !fromTheLoop(receiver, *event)) return QApplication::notify(receiver, event);
    const int type = event->type();
    const QPointer<QObject> to(receiver);
    bool done = false;
    ++depth_;
    try {
        done = QApplication::notify(receiver, event);
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
    procedureEnded(to.data(), type);
    return done;
}

void Application::procedureEnded(QObject*, int) {
    if (vb::yielding()) return;
    // A step may close a window, and so end another step, or open one: each runs from a copy of the
    // list while it is still listed. (The copy stays off the heap: this runs after every event.)
    const QVarLengthArray<AtProcedureEnd*, 16> now(steps().begin(), steps().end());
    for (AtProcedureEnd* s : now)
        if (std::find(steps().begin(), steps().end(), s) != steps().end()) s->step_();
}

AtProcedureEnd::AtProcedureEnd(std::function<void()> step) : step_(std::move(step)) { steps().push_back(this); }

AtProcedureEnd::~AtProcedureEnd() { std::erase(steps(), this); }

void wakeForProcedureEnd() {
    QCoreApplication* app = QCoreApplication::instance();
    if (wakePosted || !app) return;
    wakePosted = true;
    QMetaObject::invokeMethod(app, [] { wakePosted = false; }, Qt::QueuedConnection);
}

}  // namespace ui
