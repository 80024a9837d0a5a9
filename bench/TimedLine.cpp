/*
 * Wraps another Line so that each outgoing write holding an ACK records the nanoseconds since the
 * inner line's last delivery; received, lineEvent and lost are passed on, and timedLines builds
 * one such line per device.
 */
#include "TimedLine.h"

#include "LineForDevice.h"
#include "XmodemReceiver.h"

TimedLine::TimedLine(std::unique_ptr<Line> line, std::vector<qint64>& turnarounds)
    : m_line(std::move(line)), m_turnarounds(turnarounds) {
    m_clock.start();
    // The time is noted before the delivery reaches the terminal.
    connect(m_line.get(), &Line::received, this, [this](const QByteArray& bytes) {
        m_deliveredNs = m_clock.nsecsElapsed();
        emit received(bytes);
    });
    connect(m_line.get(), &Line::lineEvent, this, &Line::lineEvent);
    connect(m_line.get(), &Line::lost, this, &Line::lost);
}

void TimedLine::write(const QByteArray& bytes) {
    // Writes before any delivery record nothing; each ACK-bearing write after one is measured from
    // that same latest delivery.
    if (m_deliveredNs >= 0 && bytes.contains(XmodemReceiver::ACK))
        m_turnarounds.push_back(m_clock.nsecsElapsed() - m_deliveredNs);
    m_line->write(bytes);
}

TerminalEngine::LineFactory timedLines(std::vector<qint64>& turnarounds) {
    return [&turnarounds](const QString& device) -> std::unique_ptr<Line> {
        return std::make_unique<TimedLine>(lineForDevice(device), turnarounds);
    };
}
