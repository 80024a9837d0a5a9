#pragma once

#include "TerminalEngine.h"

#include <QElapsedTimer>
#include <QObject>

// Whether the instrument's dialogue has stalled: neither side has spoken (a text from the
// instrument, a pause of the program's paced sender) for three seconds. The simulator answers
// in milliseconds and the program within a quarter of a second, so a dialogue waiting for an
// answer that never comes is told in seconds rather than at a step's full time-out. Not for an
// XMODEM transfer, whose bytes do not reach the screen.
class QuietLine {
public:
    static constexpr qint64 StalledMs = 3000;

    explicit QuietLine(TerminalEngine& terminal) {
        QObject::connect(&terminal, &TerminalEngine::received, &terminal,
                         [this] { m_spoken.start(); });
        QObject::connect(&terminal, &TerminalEngine::pauseStarted, &terminal,
                         [this] { m_spoken.start(); });
        m_spoken.start();
    }

    bool stalled() const { return m_spoken.hasExpired(StalledMs); }
    qint64 quietMs() const { return m_spoken.elapsed(); }

private:
    QElapsedTimer m_spoken;
};
