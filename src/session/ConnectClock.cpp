/*
 * Drives the connect-time display. start stamps connectStart in the shared SessionState from the
 * clock and starts a one-second timer. Each tick shows the time from that stamp to now, through
 * the view.
 */
#include "ConnectClock.h"

#include "Clock.h"
#include "ClockText.h"
#include "SessionState.h"
#include "SessionView.h"

ConnectClock::ConnectClock(SessionState& state, const Clock& clock, QObject* parent)
    : QObject(parent), m_state(state), m_clock(clock) {
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ConnectClock::tick);
}

void ConnectClock::start() {
    m_state.connectStart = m_clock.now();
    m_timer.start();
}

void ConnectClock::stop() {
    m_timer.stop();
}

void ConnectClock::tick() {
    // With no view set, a tick shows nothing.
    if (m_view)
        m_view->showConnectTime(ClockText::connectTime(m_state.connectStart, m_clock.now()));
}
