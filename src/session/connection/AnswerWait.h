#pragma once

#include "AnswerRule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TerminalEngine;

// The one timed wait for the instrument's answer: AnswerRule on a timer that wakes only when
// the state may change, hearing what the terminal receives. It runs in the event loop: nothing
// waits nested inside the handler that reads, through which alone the answer can come.
class AnswerWait : public QObject {
    Q_OBJECT
public:
    using Limits = AnswerRule::Limits;
    using State = AnswerRule::State;
    static constexpr qint64 QuietMs = AnswerRule::QuietMs;

    explicit AnswerWait(TerminalEngine& terminal, QObject* parent = nullptr);

    // From now on, what the terminal receives is the answer.
    void start(const Limits& limits);
    void stop();
    bool running() const { return m_running; }
    bool answered() const { return m_rule.answered(); }
    State state() const;
    // Something came back that is no byte on the screen (a line fault, say): it counts as the
    // terminal's bytes do.
    void heard();

signals:
    // The wait is over: Answered, Silent or Endless.
    void over(AnswerWait::State state);

private:
    void check();

    AnswerRule m_rule{{}};
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_running = false;
};
