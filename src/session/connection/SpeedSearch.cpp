#include "SpeedSearch.h"

#include "FailureReport.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

namespace {
constexpr int TickMs = 50;

QString speedList() {
    QStringList speeds;
    for (int speed : SpeedSearch::Speeds)
        speeds << QString::number(speed);
    const QString last = speeds.takeLast();
    return speeds.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}
} // namespace

SpeedSearch::SpeedSearch(TerminalEngine& terminal) : SpeedSearch(terminal, Waits{}) {}

SpeedSearch::SpeedSearch(TerminalEngine& terminal, Waits waits)
    : m_terminal(terminal), m_waits(waits) {
    setObjectName(QStringLiteral("speedSearch"));
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &SpeedSearch::tick);
    connect(&terminal, &TerminalEngine::received, this, &SpeedSearch::heard);
    connect(&terminal, &TerminalEngine::lineEvent, this, [this](LineEvent event) {
        if (m_listening)
            m_check.lineEvent(event);
    });
    connect(&terminal, &TerminalEngine::connectionChanged, this, [this](bool open) {
        if (!open)
            cancel();
    });
}

SpeedSearch::Outcome SpeedSearch::run(const LineSettings& base) {
    m_found.reset();
    m_stopped = false;
    m_refusal.clear();
    bool anyAnswer = false;
    for (int speed : Speeds) {
        LineSettings settings = base;
        settings.speed = speed;
        switch (tryOne(settings)) {
        case Answer::Clean:
            m_found = settings;
            return Outcome::Found;
        case Answer::Garbled:
            anyAnswer = true;
            break;
        case Answer::Silent:
            break;
        case Answer::Stopped:
            return Outcome::Stopped;
        }
    }
    return anyAnswer ? Outcome::Garbled : Outcome::Silent;
}

SpeedSearch::Answer SpeedSearch::tryOne(const LineSettings& settings) {
    if (m_stopped || !m_terminal.isOpen())
        return Answer::Stopped;
    if (const auto refused = failureOf([&] { m_terminal.switchLineSettings(settings); })) {
        m_refusal = *refused;
        return Answer::Stopped;
    }
    m_check.reset();
    m_lastByteMs = -1;
    m_listening = true;
    m_since.start();
    if (failureOf([&] { m_terminal.sendText(ZorvProtocol::Enter); })) {
        m_listening = false;
        return Answer::Stopped;
    }
    QEventLoop wait;
    m_wait = &wait;
    m_tick.start();
    if (!m_stopped)
        wait.exec();
    m_tick.stop();
    m_wait = nullptr;
    m_listening = false;
    if (m_stopped)
        return Answer::Stopped;
    if (m_lastByteMs < 0 && m_check.sample() == 0)
        return Answer::Silent;
    return m_check.verdict() == GarbleCheck::Verdict::Clean ? Answer::Clean : Answer::Garbled;
}

void SpeedSearch::heard(const QByteArray& bytes) {
    if (!m_listening)
        return;
    m_check.feed(bytes);
    m_lastByteMs = m_since.elapsed();
}

void SpeedSearch::tick() {
    if (!m_wait)
        return;
    const qint64 now = m_since.elapsed();
    const bool answered = m_lastByteMs >= 0 || m_check.sample() > 0;
    const bool over =
        answered ? now - qMax<qint64>(m_lastByteMs, 0) >= m_waits.quietMs : now >= m_waits.answerMs;
    if (over || now >= m_waits.longestMs)
        m_wait->quit();
}

void SpeedSearch::cancel() {
    m_stopped = true;
    if (m_wait)
        m_wait->quit();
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
