/*
 * Turns a baud rate and a clock into byte counts and wake-up times. due and dueAt open a new run
 * when the line was idle or the speed changed. writable and nextWriteAt round these to whole
 * bursts, and callers report each write through sent().
 */
#include "LinePacer.h"

qint64 LinePacer::slotUs(qint64 k) const {
    return m_runStartUs + k * 10'000'000 / m_baud;
}

qint64 LinePacer::endUs() const {
    return m_baud > 0 ? slotUs(m_runBytes) : 0;
}

void LinePacer::startRun(qint64 nowUs, int baud) {
    m_runStartUs = qMax(nowUs, endUs());
    m_runBytes = 0;
    m_baud = baud;
    m_idle = false;
}

qint64 LinePacer::due(qint64 nowUs, int baud) {
    if (m_idle || baud != m_baud)
        startRun(nowUs, baud);
    if (nowUs < m_runStartUs)
        return 0;
    // The +1 is there because byte 0 is due at the run start. At 9600 baud, 2083 us in gives
    // 2083*9600/10^7 = 1, plus 1 = 2 bytes due.
    const qint64 bytesByNow = (nowUs - m_runStartUs) * baud / 10'000'000 + 1;
    return qMax<qint64>(0, bytesByNow - m_runBytes);
}

qint64 LinePacer::dueAt(qint64 nowUs, int baud, qint64 count) {
    if (m_idle || baud != m_baud)
        startRun(nowUs, baud);
    // slot of byte (runBytes + count - 1), rounded up so that it is really due then
    const qint64 k = m_runBytes + qMax<qint64>(1, count) - 1;
    return m_runStartUs + (k * 10'000'000 + baud - 1) / baud;
}

qint64 LinePacer::writable(qint64 nowUs, int baud, qint64 waiting) {
    const qint64 n = due(nowUs, baud);
    return n >= waiting ? waiting : n - n % m_burst;
}

qint64 LinePacer::nextWriteAt(qint64 nowUs, int baud, qint64 waiting) {
    return dueAt(nowUs, baud, qMin<qint64>(m_burst, waiting));
}
