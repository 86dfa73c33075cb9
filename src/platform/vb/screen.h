#pragma once
// Twips (1/1440 inch) and pixels on the screen's logical DPI (15 twips a pixel at 96 DPI), and the
// runtime's yield call.
namespace vb {

double twipsPerPixelX();
double twipsPerPixelY();
double pixelsToTwipsX(double px);
double pixelsToTwipsY(double px);
double twipsToPixelsX(double twips);
double twipsToPixelsY(double twips);

// DoEvents: lets pending events run.
void doEvents();

}  // namespace vb
