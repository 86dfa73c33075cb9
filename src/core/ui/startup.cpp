#include "core/ui/startup.h"

#include <QApplication>
#include <QMainWindow>

#include "core/appcontext.h"

int runProgram(AppContext& context, const QStringList& arguments) {
    Q_UNUSED(context);
    Q_UNUSED(arguments);
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Velms Lt Ver1.00"));
    frame.showMaximized();
    return QApplication::exec();
}
