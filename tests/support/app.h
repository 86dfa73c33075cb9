#pragma once
// The application object of a test program. Pixmaps, fonts and widgets need one; every test program
// that links the test support gets one before its first test (offscreen unless QT_QPA_PLATFORM says
// otherwise) and loses it after its last: a QApplication in the programs that test windows, a
// QGuiApplication in the headless ones, which link no Qt Widgets. ensureApp() is for code that runs
// earlier.
class QCoreApplication;

namespace vtest {

QCoreApplication& ensureApp();

// (Window tests.) The procedure that a test drove by a direct call is over: the event loop takes
// over, as after the user's input, and the program's steps at a procedure's end run (and the
// selection state is checked).
void procedureOver();

}  // namespace vtest
