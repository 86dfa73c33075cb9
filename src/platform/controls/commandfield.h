#pragma once
// A hidden command field (the main window's CMDTXT, each map window's Text1): a text that other
// windows write a keyword into. Writing a text that differs from the current one stores it and runs
// the receiver's change handler before the write returns, on the writer's call stack, so the writer
// sees the command's effects at once. Writing the text that already stands there runs nothing, which
// is why senders write "" first when a keyword must run again.
//
// The field itself knows no keywords: the handler reads Text() and applies its own comparison and
// clearing rules (it may write the field again, for instance to clear it). An error the handler
// raises passes to the writer.
#include <QString>
#include <functional>

namespace ui {

class CommandField {
public:
    using Handler = std::function<void()>;

    CommandField() = default;
    explicit CommandField(Handler onChange) : onChange_(std::move(onChange)) {}
    CommandField(const CommandField&) = delete;
    CommandField& operator=(const CommandField&) = delete;

    const QString& Text() const { return text_; }
    // Stores the text; when it differs (with regard to case) from the current text, runs the change
    // handler before returning. Handlers that keep writing new texts into their own field are stopped
    // with the runtime's "Out of stack space" error (28) past a fixed depth.
    void setText(const QString& text);
    CommandField& operator=(const QString& text) {
        setText(text);
        return *this;
    }

    void setHandler(Handler onChange) { onChange_ = std::move(onChange); }

    // How deep writes from inside the handler may nest before the error.
    static constexpr int MaxDepth = 64;

private:
    QString text_;
    Handler onChange_;
    int depth_ = 0;
};

}  // namespace ui
