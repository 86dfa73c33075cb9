#pragma once
// Command-button arrays (the toolbar rows CMBTN1/2/3, ProBtn, Tool1): one design element at index 0
// and further elements created (Load) and removed (Unload) at run time. Each element is addressed
// by its index, which is also what the array's Click signal carries.
//
// Positions and sizes are in twips, as the system's code sets them. Value is the button's latched
// look: 0 drawn pressed (the active button of a group), 1 drawn raised. A click does not change the
// look by itself; the row's handler sets it.
#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <map>
#include <memory>

namespace ui {

class CommandButton : public QToolButton {
    Q_OBJECT
public:
    CommandButton(int index, QWidget* parent);

    int Index() const { return index_; }

    QIcon Picture() const { return icon(); }
    void setPicture(const QIcon& picture) { setIcon(picture); }
    void setPicture(const QPixmap& picture) { setIcon(QIcon(picture)); }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void Move(int left, int top, int width, int height);

    // The element's own setting, whatever its parent's visibility.
    bool Visible() const { return visible_; }
    void setVisible(bool visible) override;

    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool enabled) { QToolButton::setEnabled(enabled); }

    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text) { setToolTip(text); }

    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& color);

    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    int Value() const { return value_; }
    void setValue(int value);

    // Copies what a newly loaded element takes over from the array's first element.
    void copyLookFrom(const CommandButton& other);

protected:
    // The look follows Value only; a click must not toggle it.
    void nextCheckState() override {}

private:
    void applyGeometry();

    int index_;
    int left_ = 0, top_ = 0, width_ = 400, height_ = 400;
    bool visible_ = true;
    QColor backColor_;
    QString tag_;
    int value_ = 1;
};

class CommandButtonArray : public QObject {
    Q_OBJECT
public:
    // Creates the design element 0 as a child of container. The elements are the container's
    // children; the array deletes those still alive when it goes.
    explicit CommandButtonArray(QWidget* container);
    ~CommandButtonArray() override;

    // The element; raises ControlArrayElementMissing (340) when it does not exist.
    CommandButton& operator()(int index);
    const CommandButton& operator()(int index) const;
    // The element, or nullptr.
    CommandButton* element(int index) const;
    bool exists(int index) const { return element(index) != nullptr; }

    // Load: creates element index, hidden, with the colour, size, top, left and enabled state of the
    // lowest element; raises ObjectAlreadyLoaded (360) when it exists.
    CommandButton& Load(int index);
    // Unload: removes element index; raises ControlArrayElementMissing (340) when it does not exist
    // and CannotUnloadDesignControl (362) for element 0.
    void Unload(int index);

    int Count() const { return static_cast<int>(elements_.size()); }
    int UBound() const { return elements_.rbegin()->first; }

    QWidget* container() const { return container_; }

signals:
    void Click(int index);

private:
    CommandButton* create(int index);

    QWidget* container_;
    std::map<int, QPointer<CommandButton>> elements_;
};

}  // namespace ui
