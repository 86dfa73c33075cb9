/*
 * Builds the rows of the view and theme sheets: two-column grid rows, borderless value boxes,
 * captions and colour cells. A colour box keeps its colour as a widget property and paints it
 * through a style sheet, and the property is the colour that boxColor reads back. Key presses of a
 * name box reach a handler through an EventHook, an event filter owned by the box.
 */
#include "themes/ui/sheetparts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "core/ui/velmf.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"

namespace sheets {

namespace {
// The property under which setBoxColor stores a box's colour and boxColor reads it back.
constexpr const char* ColorProperty = "vbColor";
}


QPushButton* makeColorBox(QWidget* parent) {
    auto* box = new QPushButton(parent);
    box->setFlat(true);
    box->setFixedSize(14, 14);
    box->setCursor(Qt::PointingHandCursor);
    // A new box starts white, so its property is set before any read.
    setBoxColor(box, 0xFFFFFF);
    return box;
}

void setBoxColor(QPushButton* box, int32_t color) {
    box->setProperty(ColorProperty, color);
    box->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }")
                           .arg(vbColor(color).name()));
}

// A box whose property was never set reads as 0, because an empty QVariant converts to 0.
int32_t boxColor(const QPushButton* box) { return box->property(ColorProperty).toInt(); }

QLineEdit* makeValueEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAutoFillBackground(false);
    return label;
}

int addRow(QGridLayout* grid, QLabel* caption, QWidget* value) {
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    return row;
}

QWidget* colorCell(QWidget* parent, QPushButton* box, QLabel* caption) {
    auto* cell = new QWidget(parent);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    // Reparenting moves the box into the cell. Without a caption, the stretch keeps the box at its
    // fixed size on the left.
    box->setParent(cell);
    line->addWidget(box);
    if (caption) {
        caption->setParent(cell);
        line->addWidget(caption, 1);
    } else {
        line->addStretch(1);
    }
    return cell;
}

QString plainNumber(double value) { return vb::numToText(value); }

void setTextRed(QLineEdit* edit, bool red) {
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, red ? QColor(Qt::red) : QColor(Qt::black));
    edit->setPalette(pal);
}

EventHook::EventHook(QObject* target, std::function<bool(QEvent*)> handler)
    : QObject(target), handler_(std::move(handler)) {
    target->installEventFilter(this);
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    // The handler sees each event first; events it does not swallow go on to the default
    // filtering.
    return handler_(event) || QObject::eventFilter(watched, event);
}

void onKey(QLineEdit* edit, std::function<void(int16_t&)> handler) {
    // The hook is a child of the edit, so it is deleted with it.
    new EventHook(edit, [handler = std::move(handler)](QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and keypad Enter both arrive as 13. Other key codes are cut to their low 15 bits
        // to fit the int16_t.
        int16_t code = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           ? int16_t{13}
                           : static_cast<int16_t>(key->key() & 0x7FFF);
        handler(code);
        // Swallows the key only when the handler has set the code to 0.
        return code == 0;
    });
}

}  // namespace sheets
