#pragma once
// What the view sheet and the theme sheet share: the two-column rows, the colour boxes and the
// key hook of their name boxes.
#include <QObject>

class QEvent;
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/vb/screen.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sheets {

// Twips to whole pixels on the screen's logical DPI, across and down.
using vb::px;
using vb::py;

// A colour box: a small flat button whose background is the colour it stands for (32-bit, red in
// the low byte); the colour is kept on the button.
QPushButton* makeColorBox(QWidget* parent);
void setBoxColor(QPushButton* box, int32_t color);
int32_t boxColor(const QPushButton* box);

// A borderless text box of a value column.
QLineEdit* makeValueEdit(QWidget* parent);
// A row caption of the left column.
QLabel* makeCaption(const QString& text, QWidget* parent);
// Puts caption and value into the next row of the sheet's grid; the row's number.
int addRow(QGridLayout* grid, QLabel* caption, QWidget* value);
// The colour box and its caption side by side, as one value cell.
QWidget* colorCell(QWidget* parent, QPushButton* box, QLabel* caption);

// The numbers a fill writes: plain decimal text. The numbers a colour pick writes: blank-led.
QString plainNumber(double value);

// Text colour of a name box: red while an edit waits for Enter, black after.
void setTextRed(QLineEdit* edit, bool red);

// Hands the events of a widget to a function; one that returns true swallows the event. The hook
// lives as long as the widget.
class EventHook : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QEvent*)> handler_;
};

// Hands every key press of a text box to a handler with the key's code (Enter as 13); a handler
// that sets the code to 0 swallows the key.
void onKey(QLineEdit* edit, std::function<void(int16_t&)> handler);

}  // namespace sheets

class VELMF;
namespace sheets {
// The rows of each sheet, with their handlers connected (viewsheet.cpp, themesheet.cpp).
void buildViewSheet(VELMF& f);
void buildThemeSheet(VELMF& f);
}  // namespace sheets
