#include "platform/ui/application.h"

#include <QPointer>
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

// Whether the event is one the event loop brings of its own (a procedure starts with it), not one
// that the code running sends. (A paint is the window system's too, but the code that runs asks for
// it with a repaint.)
bool fromTheLoop(const QEvent& e) {
    if (e.spontaneous()) return e.isInputEvent() || e.type() == QEvent::Close;
    return e.type() == QEvent::Timer || e.type() == QEvent::MetaCall;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (depth_ > 0 || !fromTheLoop(*event)) return QApplication::notify(receiver, event);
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
