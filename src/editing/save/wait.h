#pragma once
// How long a command waits for another run's save of a set (editing/endedit.h).
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace editing {

// How long a door waits for another run's save of a set to end before it tells that the set is
// being saved, and leaves it (AppContext::saveWait for the program's commands).
inline constexpr std::chrono::milliseconds kSaveWait{5000};

// A command's wait for other runs' saves: it waits once in all, however many of its sets are held.
// Its first wait begins the whole time (kSaveWait); each later wait of the same command waits only
// what is left of it. Copies share one time; the program's (AppContext::saveWait) begins anew with
// every procedure (anew). A set still held when a wait for it ended is not waited for again, by a
// later command either, until a run finds it free: each draw of its theme tries it, and goes on.
class SaveWait {
public:
    SaveWait(std::chrono::milliseconds whole = kSaveWait);  // NOLINT: a whole time is a wait
    // When a wait for the set whose record is `record`, beginning now, ends.
    std::chrono::steady_clock::time_point until(const QString& record) const;
    // What a hold of that set found: the set held by another run at the end of its wait, or free.
    void found(const QString& record, bool held) const;
    // The next wait begins the whole time again.
    void anew() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace editing
