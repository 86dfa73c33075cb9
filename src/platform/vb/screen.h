#pragma once
// Twips (1/1440 inch) and pixels on the screen's logical DPI (15 twips a pixel at 96 DPI), and the
// runtime's yield call. Without a GUI application or screen, 96 DPI is assumed.
namespace vb {

double twipsPerPixelX();
double twipsPerPixelY();
double pixelsToTwipsX(double px);
double pixelsToTwipsY(double px);
double twipsToPixelsX(double twips);
double twipsToPixelsY(double twips);
// The same rounded to whole pixels, across and down: where a window places its controls.
int px(double twips);
int py(double twips);

// DoEvents: lets pending events run (nothing without an application object): painting, timers,
// the window system's own notices, but not the user's input (presses, keys, wheel turns, a tab,
// node or menu clicked, a window closed), which waits and runs once the procedure that yields has
// returned to the program's event loop. A procedure that yields is never acted on in its middle, by
// its own window or any other: what it began for is what it ends on. No procedure of the program
// waits in a yield for the user; one that must (a modal dialog) runs an event loop of its own.
void doEvents();

// Whether pending events are being let run by doEvents right now (at any depth): what runs then has
// come in the middle of the procedure that called it, whose files and buffers may be half written.
// The program has one event loop, so this is the process's, not a context's.
bool yielding();

}  // namespace vb
