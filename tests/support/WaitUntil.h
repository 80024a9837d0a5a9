#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

// Runs the event loop until done() holds, at most timeoutMs, and says whether it holds. When
// failed() holds first, the wait ends at once: a step that has already failed (a warning
// reached the user, a download ended badly) is not waited out, and the test fails with the
// message of what went wrong rather than with a time-out.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs,
                      const std::function<bool()>& failed = {}) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if ((failed && failed()) || deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
