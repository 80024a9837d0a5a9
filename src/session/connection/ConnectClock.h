#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

class Clock;
class SessionView;

// The connect-time clock: once a second while it runs (Timer1), the ConnectTime panel shows
// the time since the line was opened.
class ConnectClock : public QObject {
    Q_OBJECT
public:
    ConnectClock(const Clock& clock, SessionView& view, QObject* parent = nullptr);

    // From now on; the panel stays empty until the first tick, a second later.
    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }
    // When the line was last opened by the connection toggle.
    QDateTime startedAt() const { return m_start; }
    QTimer& timer() { return m_timer; }
    // The tick: shows the time since connecting.
    void tick();

private:
    const Clock& m_clock;
    SessionView& m_view;
    QTimer m_timer;
    QDateTime m_start;
};
