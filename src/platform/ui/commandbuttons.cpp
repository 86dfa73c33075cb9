/*
 * Implements the command-button elements and the array that holds them by index. Each
 * CommandButton keeps its position and size in twips and, whenever one of them changes, turns them
 * into pixel geometry through vb::px and vb::py and sizes its picture to fit. The array creates
 * element 0 when it is built, relays each element's click as its own Click signal carrying that
 * element's index, and adds or removes further elements through Load and Unload, which raise the
 * platform's error numbers for bad indices. Elements are held through QPointer, so one deleted
 * elsewhere reads as missing.
 */
#include "platform/ui/commandbuttons.h"

#include <cmath>

#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace ui {

namespace {


// Never returns, so the callers below can dereference the element right after the check.
[[noreturn]] void missing(int index) {
    vb::raise(vb::err::ControlArrayElementMissing,
              QStringLiteral("コントロール配列の要素 %1 がありません").arg(index));
}

}  // namespace

CommandButton::CommandButton(int index, QWidget* parent) : QToolButton(parent), index_(index) {
    setCheckable(true);  // the checked look shows Value 0
    setChecked(false);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Gives a new button its default 400 by 400 twips at 0,0 before any setter has run.
    applyGeometry();
}

void CommandButton::applyGeometry() {
    const int w = std::max(0, vb::px(width_));
    const int h = std::max(0, vb::py(height_));
    setGeometry(vb::px(left_), vb::py(top_), w, h);
    // Leave a small margin around the picture, as the toolbar buttons draw it.
    const int side = std::max(0, std::min(w, h) - 6);
    setIconSize(QSize(side, side));
}

void CommandButton::setLeft(int twips) {
    left_ = twips;
    applyGeometry();
}
void CommandButton::setTop(int twips) {
    top_ = twips;
    applyGeometry();
}
void CommandButton::setWidth(int twips) {
    width_ = twips;
    applyGeometry();
}
void CommandButton::setHeight(int twips) {
    height_ = twips;
    applyGeometry();
}
void CommandButton::Move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

void CommandButton::setVisible(bool visible) {
    // Kept apart because isVisible() also turns false when the parent is hidden.
    visible_ = visible;
    QToolButton::setVisible(visible);
}

void CommandButton::setBackColor(const QColor& color) {
    backColor_ = color;
    QPalette pal = palette();
    if (color.isValid()) {
        pal.setColor(QPalette::Button, color);
        pal.setColor(QPalette::Window, color);
    } else {
        // An invalid colour drops the custom palette and, below, stops filling the background.
        pal = QPalette();
    }
    setPalette(pal);
    setAutoFillBackground(color.isValid());
}

void CommandButton::setValue(int value) {
    value_ = value;
    // Only 0 draws the button pressed; any other value draws it raised.
    setChecked(value == 0);
}

void CommandButton::copyLookFrom(const CommandButton& other) {
    // Visibility, picture, tag and Value are not taken over.
    Move(other.left_, other.top_, other.width_, other.height_);
    setBackColor(other.backColor_);
    setEnabled(other.isEnabled());
    setFont(other.font());
}

CommandButtonArray::CommandButtonArray(QWidget* container) : container_(container) { create(0); }

CommandButtonArray::~CommandButtonArray() {
    // A QPointer that reads null (an element the container already deleted) yields nullptr, and
    // deleting that does nothing.
    for (auto& [index, button] : elements_) delete button.data();
}

CommandButton* CommandButtonArray::element(int index) const {
    const auto it = elements_.find(index);
    return it == elements_.end() ? nullptr : it->second.data();
}

CommandButton& CommandButtonArray::operator()(int index) {
    CommandButton* b = element(index);
    if (!b) missing(index);
    return *b;
}

const CommandButton& CommandButtonArray::operator()(int index) const {
    const CommandButton* b = element(index);
    if (!b) missing(index);
    return *b;
}

CommandButton* CommandButtonArray::create(int index) {
    auto* button = new CommandButton(index, container_);
    // The index is captured by value, so each element's clicks carry its own index.
    connect(button, &QAbstractButton::clicked, this, [this, index] { emit Click(index); });
    elements_[index] = button;
    return button;
}

CommandButton& CommandButtonArray::Load(int index) {
    // A negative index raises SubscriptOutOfRange before anything is created.
    if (index < 0) vb::raise(vb::err::SubscriptOutOfRange);
    if (exists(index)) vb::raise(vb::err::ObjectAlreadyLoaded, vb::standardText(vb::err::ObjectAlreadyLoaded));
    const CommandButton* lowest = nullptr;
    // The map is ordered by index, so the first entry still alive is the lowest element.
    for (const auto& [i, b] : elements_) {
        if (b) {
            lowest = b.data();
            break;
        }
    }
    CommandButton* button = create(index);
    if (lowest) button->copyLookFrom(*lowest);
    button->setVisible(false);
    return *button;
}

void CommandButtonArray::Unload(int index) {
    // Element 0 can be refused only while it still exists; once deleted it falls through to the
    // missing-element error.
    if (index == 0 && exists(0)) {
        vb::raise(vb::err::CannotUnloadDesignControl, vb::standardText(vb::err::CannotUnloadDesignControl));
    }
    const auto it = elements_.find(index);
    if (it == elements_.end() || !it->second) missing(index);
    CommandButton* button = it->second.data();
    elements_.erase(it);
    // Unload may come from the element's own click handler; let the click finish first.
    button->hide();
    button->deleteLater();
}

}  // namespace ui
