/*
 * Keeps the moment of connecting and, once a second, shows the time since then through the view.
 */
#include "ConnectClock.h"

#include "Clock.h"
#include "ClockText.h"
#include "SessionView.h"

ConnectClock::ConnectClock(const Clock& clock, SessionView& view, QObject* parent)
    : QObject(parent), m_clock(clock), m_view(view) {
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ConnectClock::tick);
}

void ConnectClock::start() {
    // Each start resets the moment, so a reconnect counts again from zero.
    m_start = m_clock.now();
    m_timer.start();
}

void ConnectClock::stop() {
    m_timer.stop();
}

void ConnectClock::tick() {
    m_view.showConnectTime(ClockText::connectTime(m_start, m_clock.now()));
}
