#include "core/ui/startup.h"

#include <QApplication>
#include <QScreen>

#include "core/appcontext.h"
#include "core/settings.h"
#include "core/ui/splash.h"
#include "core/ui/velmf.h"
#include "platform/vb/screen.h"

// Main: the template check, the settings and the vertex buffer, the splash, the start values, then
// the main window, whose load closes the splash and builds the toolbars.
int runProgram(AppContext& context, const QStringList& arguments) {
    if (!core::Main_Prepare(context, arguments)) return 0;
    auto* splash = new VelmF0(context);
    splash->show();
    vb::doEvents();
    core::Start_Values(context);
    // The dBASE engine needs no settings path here (its tables are read directly).
    VELMF window(context);
    window.Splash = splash;
    window.Main_Load();
    // Maximised: the window also covers the work area of its screen where no window manager acts on
    // the maximised state (a bare X server).
    if (QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
