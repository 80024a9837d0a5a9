#pragma once

#include <QObject>
#include <QTimer>

class Clock;
class SessionView;
struct SessionState;

// The connect-time clock: Timer1 shows the time since connecting in the ConnectTime panel,
// once a second while the line is open.
class ConnectClock : public QObject {
    Q_OBJECT
public:
    ConnectClock(SessionState& state, SessionView& view, const Clock& clock,
                 QObject* parent = nullptr);

    void start(); // ConnectStart := now; the panel stays empty until the first tick
    void stop();  // Timer1 off, panel emptied
    QTimer& timer() { return m_timer1; }

public slots:
    void Timer1_Timer();

private:
    SessionState& m_state;
    SessionView& m_view;
    const Clock& m_clock;
    QTimer m_timer1;
};
