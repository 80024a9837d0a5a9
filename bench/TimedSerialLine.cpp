#include "TimedSerialLine.h"

#include "XmodemReceiver.h"

TimedSerialLine::TimedSerialLine(std::vector<qint64>& turnarounds) : m_turnarounds(turnarounds) {
    m_clock.start();
    // Connected before the terminal attaches to the line: it notes the time first.
    connect(this, &Line::received, this, [this] { m_deliveredNs = m_clock.nsecsElapsed(); });
}

void TimedSerialLine::write(const QByteArray& bytes) {
    if (m_deliveredNs >= 0 && bytes.contains(XmodemReceiver::ACK))
        m_turnarounds.push_back(m_clock.nsecsElapsed() - m_deliveredNs);
    SerialLine::write(bytes);
}
