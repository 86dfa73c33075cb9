#include "platform/vb/screen.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vb {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kDefaultDpi = 96.0;  // when no screen is known: 15 twips a pixel

// The primary screen's logical DPI, or 96 without a GUI application or screen.
double logicalDpi(bool x) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return kDefaultDpi;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return kDefaultDpi;
    const double dpi = x ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace

double twipsPerPixelX() { return kTwipsPerInch / logicalDpi(true); }
double twipsPerPixelY() { return kTwipsPerInch / logicalDpi(false); }
double pixelsToTwipsX(double px) { return px * twipsPerPixelX(); }
double pixelsToTwipsY(double px) { return px * twipsPerPixelY(); }
double twipsToPixelsX(double twips) { return twips / twipsPerPixelX(); }
double twipsToPixelsY(double twips) { return twips / twipsPerPixelY(); }
int px(double twips) { return static_cast<int>(std::lround(twipsToPixelsX(twips))); }
int py(double twips) { return static_cast<int>(std::lround(twipsToPixelsY(twips))); }

namespace {
int yieldDepth = 0;
}  // namespace

void doEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    struct Depth {
        Depth() { ++yieldDepth; }
        ~Depth() { --yieldDepth; }
    } depth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The input held back stays queued where the window system left it; the event loop looks there
    // again only when woken (on X11, by the next event of the display), so it is woken now: what the
    // user did runs as soon as the procedure returns, not when the mouse next moves.
    if (QAbstractEventDispatcher* dispatcher = app->eventDispatcher()) dispatcher->wakeUp();
}

bool yielding() { return yieldDepth > 0; }

}  // namespace vb
