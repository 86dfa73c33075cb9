#pragma once
#include <QStringList>

struct AppContext;
class QCoreApplication;

// Runs the program on the context: start-up, the main window and the event loop. Returns the exit code.
int runProgram(AppContext& context, const QStringList& arguments);

// The program speaks Japanese only, whatever the environment's language: Qt's own dialogs and
// buttons (colour, file, font, printer, message boxes) get Qt's Japanese translations, with the
// program's own words for the printer and colour dialogs' entries those lack or leave in English
// (paper names among them), and Qt's locale is Japanese.
// Numbers keep "." as the decimal sign in every C library call. Returns false when Qt's Japanese
// translations are not installed (the dialogs then stay in English). Installing twice adds nothing.
bool useJapanese(QCoreApplication& app);
