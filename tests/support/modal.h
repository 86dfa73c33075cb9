#pragma once
// Answers a modal dialog of the program while it waits in its own event loop.
#include <QApplication>
#include <QTimer>

#include <functional>

namespace vtest {

// Answers every modal dialog of type T that comes up while it lives, with `act` (which must close
// it); counts the answers.
template <class T>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(T&)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (busy_) return;
            T* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            busy_ = true;
            ++count;
            act_(*d);
            busy_ = false;
        });
        timer_.start(5);
    }
    int count = 0;

private:
    std::function<void(T&)> act_;
    QTimer timer_;
    bool busy_ = false;
};

}  // namespace vtest
