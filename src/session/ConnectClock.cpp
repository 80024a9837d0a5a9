#include "ConnectClock.h"

#include "Clock.h"
#include "ClockText.h"
#include "SessionState.h"
#include "SessionView.h"

ConnectClock::ConnectClock(SessionState& state, SessionView& view, const Clock& clock,
                           QObject* parent)
    : QObject(parent), m_state(state), m_view(view), m_clock(clock) {
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &ConnectClock::Timer1_Timer);
}

void ConnectClock::start() {
    m_state.ConnectStart = m_clock.now();
    m_timer1.start();
}

void ConnectClock::stop() {
    m_timer1.stop();
    m_view.setConnectTimePanel(QString());
}

void ConnectClock::Timer1_Timer() {
    m_view.setConnectTimePanel(ClockText::connectTime(m_state.ConnectStart, m_clock.now()));
}
