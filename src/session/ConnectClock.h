#pragma once

#include <QObject>
#include <QTimer>

class Clock;
class SessionView;
struct SessionState;

// The connect-time clock: once a second while it runs (Timer1), the ConnectTime panel shows
// the time since the line was opened.
class ConnectClock : public QObject {
    Q_OBJECT
public:
    ConnectClock(SessionState& state, const Clock& clock, QObject* parent = nullptr);

    void setView(SessionView* view) { m_view = view; }
    // ConnectStart := now; the panel stays empty until the first tick, a second later.
    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }
    QTimer& timer() { return m_timer; }
    // The tick: shows the time since connecting.
    void tick();

private:
    SessionState& m_state;
    const Clock& m_clock;
    SessionView* m_view = nullptr;
    QTimer m_timer;
};
