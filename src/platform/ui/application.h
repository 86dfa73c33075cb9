#pragma once
// The program's application object. It knows when a procedure is over: once the event that the
// event loop delivered (the user's input, a window closed, a timer or a queued call of the
// program's, not one of Qt's own animation timer) has been handled, outside any other such event
// and outside a yield. Steps that must see the program at rest (the
// selection made to show its flags) run there, and only there: a procedure that draws and then goes
// on never finds them run behind it.
#include <QApplication>
#include <functional>

namespace ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    // After the outermost event from the loop, its procedure returned. The program's own steps run
    // here unless a yield is under way (a procedure that yields outside any event, as at start).
    virtual void procedureEnded(QObject* receiver, int eventType);

private:
    int depth_ = 0;
};

// Runs its step at the end of every procedure for as long as it lives (a member of the window whose
// step it is, so that the step goes before the window's own parts do).
class AtProcedureEnd {
public:
    explicit AtProcedureEnd(std::function<void()> step);
    ~AtProcedureEnd();
    AtProcedureEnd(const AtProcedureEnd&) = delete;
    AtProcedureEnd& operator=(const AtProcedureEnd&) = delete;

private:
    friend class Application;
    std::function<void()> step_;
};
// A procedure end is wanted soon: something changed outside any event (a draw on the way to the
// first one, a test's call) and must not wait for the user's next input.
void wakeForProcedureEnd();

}  // namespace ui
