// VelmsLt: builds the application context beside the executable and runs the program.
#include "core/appcontext.h"
#include "core/ui/startup.h"
#include "platform/ui/application.h"
#include "platform/ui/qtdialogs.h"

int main(int argc, char* argv[]) {
    ui::Application app(argc, argv);
    AppContext context(QCoreApplication::applicationDirPath(), std::make_shared<ui::QtDialogs>());
    return runProgram(context, QCoreApplication::arguments());
}
