#pragma once
// Where printed pages go: the choice the printer dialog leaves in a common-dialog state (a PDF file,
// else a printer, else the system's default printer), put onto a QPrinter and read back from one.
#include "platform/dialogs/dialogs.h"

class QPrinter;

namespace ui {

// Sets the printer up as the dialog state chose: a PDF written to PrintFile, else the printer
// PrinterName (the system's default when empty); the page, the orientation, the colour mode,
// double-sided printing, the resolution and the copies, each that the state holds. False when a
// printer is asked for and the system has no such printer (nothing can be printed then).
bool setUpPrinter(QPrinter& printer, const CommonDialog& choice);
// After an accepted printer dialog: PrintFile (empty unless it chose a file), PrinterName, the page,
// the orientation, the colour mode, double-sided printing (0 when left to the printer), the
// resolution and the copies.
void readPrinter(const QPrinter& printer, CommonDialog& choice);
// The message of a print that could not start or could not be finished where the dialog state sends it.
QString printFailedMessage(const CommonDialog& choice);

}  // namespace ui
