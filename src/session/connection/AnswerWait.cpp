/*
 * Runs AnswerRule in the event loop: start() resets the rule on a monotonic clock, heard() marks
 * each arrival and re-arms the timer for the rule's next possible change, and check() emits over
 * once the state has left Waiting.
 */
#include "AnswerWait.h"

#include "TerminalEngine.h"

AnswerWait::AnswerWait(TerminalEngine& terminal, QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early: the waits are minimums, and check() looks again.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnswerWait::check);
    connect(&terminal, &TerminalEngine::received, this, [this] { heard(); });
    m_clock.start();
}

void AnswerWait::start(const Limits& limits) {
    m_rule = AnswerRule(limits);
    m_rule.start(m_clock.elapsed());
    m_running = true;
    // Checked at once, so a zero silence limit ends the wait without waiting for the timer.
    check();
}

void AnswerWait::stop() {
    m_running = false;
    m_timer.stop();
}

AnswerWait::State AnswerWait::state() const {
    return m_rule.state(m_clock.elapsed());
}

void AnswerWait::heard() {
    if (!m_running)
        return;
    m_rule.heard(m_clock.elapsed());
    m_timer.start(int(m_rule.nextChangeMs(m_clock.elapsed())));
}

void AnswerWait::check() {
    if (!m_running)
        return;
    const qint64 now = m_clock.elapsed();
    const State state = m_rule.state(now);
    if (state == State::Waiting) {
        // At least 1 ms, so a timer that fires early is never re-armed with zero.
        m_timer.start(int(qMax<qint64>(1, m_rule.nextChangeMs(now))));
        return;
    }
    stop();
    emit over(state);
}
