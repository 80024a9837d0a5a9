#pragma once

#include <QtGlobal>

// When the instrument has answered: something came back, and then the line stayed quiet for
// a moment. No text decides it, so that any prompt, or none, will do. Also when the wait is
// over without that: nothing came back at all, or the instrument went on talking too long.
// Pure: the caller gives the time, and asks again when nextChangeMs() says (AnswerWait does,
// on a timer, hearing the terminal).
class AnswerRule {
public:
    // The quiet after an answer that shows the instrument has said all.
    static constexpr qint64 QuietMs = 500;

    struct Limits {
        qint64 quietMs = QuietMs;
        qint64 silentMs = 0;  // nothing came back within this: no answer
        qint64 longestMs = 0; // an answer, but the line never went quiet within this
    };
    enum class State { Waiting, Answered, Silent, Endless };

    explicit AnswerRule(Limits limits) : m_limits(limits) {}

    void start(qint64 nowMs) {
        m_startMs = nowMs;
        m_lastHeardMs = -1;
    }
    // Some bytes came back (how many does not matter).
    void heard(qint64 nowMs) { m_lastHeardMs = nowMs; }
    bool answered() const { return m_lastHeardMs >= 0; }

    State state(qint64 nowMs) const {
        if (!answered())
            return nowMs - m_startMs >= m_limits.silentMs ? State::Silent : State::Waiting;
        if (nowMs - m_lastHeardMs >= m_limits.quietMs)
            return State::Answered;
        return nowMs - m_startMs >= m_limits.longestMs ? State::Endless : State::Waiting;
    }
    // How long until state() may change, from now; 0 when the wait is over.
    qint64 nextChangeMs(qint64 nowMs) const {
        const qint64 at =
            answered() ? qMin(m_lastHeardMs + m_limits.quietMs, m_startMs + m_limits.longestMs)
                       : m_startMs + m_limits.silentMs;
        return qMax<qint64>(0, at - nowMs);
    }
    const Limits& limits() const { return m_limits; }

private:
    Limits m_limits;
    qint64 m_startMs = 0;
    qint64 m_lastHeardMs = -1;
};
