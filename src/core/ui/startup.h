#pragma once
#include <QStringList>

struct AppContext;

// Runs the program on the context: start-up, the main window and the event loop. Returns the exit code.
int runProgram(AppContext& context, const QStringList& arguments);
