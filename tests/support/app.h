#pragma once
// The QApplication of a test program. Widgets, pixmaps and fonts need one; every test program that
// links the test support gets one before its first test (offscreen unless QT_QPA_PLATFORM says
// otherwise) and loses it after its last. ensureApp() is for code that runs earlier.
class QApplication;

namespace vtest {

QApplication& ensureApp();

}  // namespace vtest
