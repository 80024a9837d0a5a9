/*
 * Tries each speed in Speeds in order on an open line. tryNext() switches to the speed, starts an
 * AnswerWait and sends a carriage return. Bytes and line events heard during the wait feed a
 * GarbleCheck. When the wait is over, answerOver() either finishes as Found or moves on to the
 * next speed. finish() is the one end of a search: it clears m_running, stops the wait and emits
 * finished().
 */
#include "SpeedSearch.h"

#include "FailureReport.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

#include <QEventLoop>

SpeedSearch::SpeedSearch(TerminalEngine& terminal) : SpeedSearch(terminal, Waits{}) {}

SpeedSearch::SpeedSearch(TerminalEngine& terminal, Waits waits)
    : m_terminal(terminal), m_waits(waits), m_answer(terminal) {
    setObjectName(QStringLiteral("speedSearch"));
    connect(&m_answer, &AnswerWait::over, this, &SpeedSearch::answerOver);
    connect(&terminal, &TerminalEngine::received, this, &SpeedSearch::heard);
    // Events outside a running wait belong to no speed's answer and are ignored.
    connect(&terminal, &TerminalEngine::lineEvent, this, [this](LineEvent event) {
        if (!m_answer.running())
            return;
        m_check.lineEvent(event); // a framing error is as much an answer as a byte
        m_answer.heard();
    });
    // Closing the line ends a running search as Stopped.
    connect(&terminal, &TerminalEngine::connectionChanged, this, [this](bool open) {
        if (!open)
            cancel();
    });
}

// The last speed is split off so the list reads as a sentence, e.g. "9600, 19200, 38400, 57600 or
// 115200".
QString SpeedSearch::speedList() {
    QStringList speeds;
    for (int speed : Speeds)
        speeds << QString::number(speed);
    const QString last = speeds.takeLast();
    return speeds.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// All per-search state is reset, so the same object can search again.
void SpeedSearch::start(const LineSettings& base) {
    m_base = base;
    m_next = 0;
    m_found.reset();
    m_refusal.clear();
    m_anyAnswer = false;
    m_running = true;
    tryNext();
}

SpeedSearch::Outcome SpeedSearch::run(const LineSettings& base) {
    Outcome outcome = Outcome::Stopped;
    QEventLoop loop;
    // The handler is connected before start() because start() may finish at once. That happens
    // when the line is closed or refuses the first speed. The outcome is then already set, and the
    // m_running check below skips exec().
    const auto done = connect(this, &SpeedSearch::finished, &loop, [&](Outcome o) {
        outcome = o;
        loop.quit();
    });
    start(base);
    if (m_running)
        loop.exec();
    // Disconnected so that a later finished() cannot reach this loop and local once run() has
    // returned.
    disconnect(done);
    return outcome;
}

void SpeedSearch::tryNext() {
    if (!m_running)
        return;
    // After the last speed the result is Garbled if any speed answered in unclean text, else
    // Silent. The line stays at the last speed tried.
    if (m_next == Speeds.size())
        return finish(m_anyAnswer ? Outcome::Garbled : Outcome::Silent);
    if (!m_terminal.isOpen())
        return finish(Outcome::Stopped);
    LineSettings settings = m_base;
    settings.speed = Speeds[m_next++];
    if (const auto refused = failureOf([&] { m_terminal.switchLineSettings(settings); })) {
        m_refusal = *refused;
        return finish(Outcome::Stopped);
    }
    m_check.reset();
    m_answer.start({m_waits.quietMs, m_waits.answerMs, m_waits.longestMs});
    // A failed send ends the search as Stopped with no refusal recorded, so failure() gives an
    // empty text for it.
    if (failureOf([&] { m_terminal.sendText(ZorvProtocol::Enter); }))
        finish(Outcome::Stopped);
}

void SpeedSearch::heard(const QByteArray& bytes) {
    if (m_answer.running())
        m_check.feed(bytes);
}

void SpeedSearch::answerOver() {
    if (!m_running)
        return;
    if (m_answer.answered()) {
        if (m_check.verdict() == GarbleCheck::Verdict::Clean) {
            // Taken from the terminal, so the result is the settings actually in force on the
            // line.
            m_found = m_terminal.lineSettings();
            return finish(Outcome::Found);
        }
        m_anyAnswer = true;
    }
    tryNext();
}

void SpeedSearch::cancel() {
    if (m_running)
        finish(Outcome::Stopped);
}

void SpeedSearch::finish(Outcome outcome) {
    m_running = false;
    m_answer.stop();
    emit finished(outcome);
}

QString SpeedSearch::failure(Outcome outcome, const QString& where) const {
    switch (outcome) {
    case Outcome::Silent:
        return QStringLiteral("No answer from the instrument on %1 at %2 baud.")
            .arg(where, speedList());
    case Outcome::Garbled:
        return QStringLiteral("The instrument on %1 answered at none of %2 baud in clean text: "
                              "check its parity, data and stop bits, or give its settings "
                              "with --line.")
            .arg(where, speedList());
    case Outcome::Stopped:
        return m_refusal;
    case Outcome::Found:
        break;
    }
    return QString();
}
