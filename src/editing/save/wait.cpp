// How long a command waits for other runs' saves (wait.h).
#include "editing/save/wait.h"

#include <optional>

namespace editing {

// Shared by every copy: `began` is set by the first `until` call, and `held` lists records found
// held once a wait ended.
struct SaveWait::State {
    std::chrono::milliseconds whole;
    std::optional<std::chrono::steady_clock::time_point> began;
    QStringList held;
};

SaveWait::SaveWait(std::chrono::milliseconds whole) : state_(std::make_shared<State>(State{whole, {}, {}})) {}

// A record in `held` ends its wait now; otherwise all calls end at `began + whole`, so with 5000
// ms a call 2 s in gets 3 s.
std::chrono::steady_clock::time_point SaveWait::until(const QString& record) const {
    const auto now = std::chrono::steady_clock::now();
    if (state_->held.contains(record)) return now;
    if (!state_->began) state_->began = now;
    return *state_->began + state_->whole;
}

// Free drops the record; held adds it once, without duplicates.
void SaveWait::found(const QString& record, bool held) const {
    if (!held) state_->held.removeAll(record);
    else if (!state_->held.contains(record)) state_->held << record;
}

// Only the start time resets; `held` is kept.
void SaveWait::anew() const { state_->began.reset(); }

}  // namespace editing
