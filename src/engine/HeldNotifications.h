#pragma once

#include <QObject>
#include <deque>
#include <functional>

// The engine's notifications (a prompt found, a line event, a lost line, a failed capture) in
// the order they were found, held while a pause runs. When nothing holds them they run at
// once. Held ones run once the outermost hold has ended and control is back in an event loop,
// so a handler never runs nested inside a pause and two commands never interleave on the line.
// A handler's message box is no hold: what comes while one is open runs at once, nested, so
// that an alert left open cannot hold up the instrument's dialogue. A handler that fails
// (throws) leaves the rest waiting; they run from the event loop.
class HeldNotifications : public QObject {
public:
    using Notification = std::function<void()>;

    explicit HeldNotifications(QObject* parent = nullptr) : QObject(parent) {}

    // Holds notifications while it lives (a pause, or a verb that reads the line).
    class Hold {
    public:
        explicit Hold(HeldNotifications& held) : m_held(held) { ++m_held.m_depth; }
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        HeldNotifications& m_held;
    };

    bool held() const { return m_depth > 0; }
    // Queues the notification and runs what waits, unless held.
    void notify(Notification notification);
    // Queues it without running anything: all that one chunk of bytes raised is queued before
    // the first handler runs, so that none is lost when a handler fails.
    void queue(Notification notification) { m_pending.push_back(std::move(notification)); }
    // Runs what waits now, unless held.
    void deliverIfIdle();
    // Runs what waits from the event loop: for a caller that must finish first.
    void scheduleDelivery();

private:
    void deliver();

    int m_depth = 0;
    bool m_deliveryScheduled = false;
    std::deque<Notification> m_pending;
};
