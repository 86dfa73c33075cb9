/*
 * Stores each written text and runs the change handler only when the text changed. A depth count
 * stops handlers that keep rewriting their own field with error 28 at MaxDepth.
 */
#include "platform/controls/commandfield.h"

#include "platform/vb/error.h"

namespace ui {

namespace {
constexpr int OutOfStackSpace = 28;

struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};
}  // namespace

void CommandField::setText(const QString& text) {
    if (text == text_) return;
    // The check comes before the store, so at the limit the old text stays.
    if (depth_ >= MaxDepth) vb::raise(OutOfStackSpace, QStringLiteral("スタック領域が足りません"));
    text_ = text;
    if (!onChange_) return;
    DepthGuard guard(depth_);
    const Handler handler = onChange_;  // the handler may replace itself while it runs
    handler();
}

}  // namespace ui
