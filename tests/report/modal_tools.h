// Answering a modal window a call is about to open: the call may first run
// the event loop for a while (a report counts its pages before its print
// dialog opens), so the answer waits for the window itself.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace alvor::report::testing {

// Calls `answer` with the first modal window of type T that becomes active,
// checking every few milliseconds; gives up after `timeoutMs`.
template <class T>
void whenModalOpens(std::function<void(T*)> answer, int timeoutMs = 60000) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer = std::move(answer), timeoutMs] {
        *waited += timer->interval();
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(window);
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

}  // namespace alvor::report::testing
