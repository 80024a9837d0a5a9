#include "TcpReadGate.h"

#include "TcpConnection.h"

#include <algorithm>

namespace {
// The gate opens this long before the last expected byte is due: the timer, set to the nearest
// millisecond, fires up to a millisecond after its time. What is still to come then (a segment
// or a few) is read as it arrives.
constexpr qint64 LateTimerNs = 1'500'000;
// A shorter wait saves no wake-up worth a timer.
constexpr qint64 ShortestWaitNs = 2'000'000;
// Whatever has come is never held longer: far inside the shortest timeout of any reader.
constexpr qint64 LongestWaitMs = 100;
// A block with its framing is far below this; a threshold is never more than the system takes.
constexpr qsizetype HighestThreshold = 4096;
} // namespace

TcpReadGate::TcpReadGate(QObject* parent) : QObject(parent) {
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, &TcpReadGate::open);
    m_clock.start();
}

void TcpReadGate::watch(qintptr descriptor) {
    m_due.stop();
    m_descriptor = descriptor;
    m_threshold = 1; // a new connection's own
    m_expected = 0;
    m_delivering = 0;
    m_anchorNs = -1;
}

void TcpReadGate::noteWrite() {
    m_anchorNs = -1;
    m_readSinceWrite = 0;
}

void TcpReadGate::expect(qsizetype count, qint64 characterNs) {
    m_expected = count;
    m_charNs = characterNs;
    if (m_delivering == 0)
        apply();
}

void TcpReadGate::beginDelivery(qsizetype bytes) {
    m_readSinceWrite += bytes;
    TcpConnection::acknowledgeNow(m_descriptor);
    if (m_anchorNs < 0 && m_threshold == 1) {
        m_anchorNs = m_clock.nsecsElapsed();
        m_anchorBytes = m_readSinceWrite;
    }
    m_expected = 0;
    ++m_delivering;
}

void TcpReadGate::endDelivery() {
    if (--m_delivering == 0)
        apply();
}

void TcpReadGate::open() {
    m_due.stop();
    setThreshold(1);
}

// The expected bytes were sent in answer to our last write and leave the server's port back to
// back, no faster than the line's speed; the server and the network pass each on about as late
// as the first that came after the write. The system reports them once all have come (telnet
// framing only adds bytes), or the gate opens just before the last is due. A sender that is
// slower, or stopped, is no different: less has come, and the gate stays open.
void TcpReadGate::apply() {
    if (m_descriptor < 0 || m_expected <= 1 || m_anchorNs < 0) {
        open();
        return;
    }
    const qint64 lastDueNs =
        m_anchorNs + (m_readSinceWrite - m_anchorBytes + m_expected) * m_charNs;
    const qint64 waitNs = lastDueNs - LateTimerNs - m_clock.nsecsElapsed();
    if (waitNs < ShortestWaitNs) {
        open();
        return;
    }
    setThreshold(int(std::min(m_expected, HighestThreshold)));
    m_due.start(int(std::min((waitNs + 500'000) / 1'000'000, LongestWaitMs)));
}

void TcpReadGate::setThreshold(int bytes) {
    if (bytes == m_threshold || m_descriptor < 0)
        return;
    TcpConnection::setReadThreshold(m_descriptor, bytes);
    m_threshold = bytes;
}
