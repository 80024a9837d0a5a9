#pragma once

#include <QtGlobal>

// Holds output to a line speed by an absolute schedule: byte k of a run may go at
// start + k * 10 / baud seconds (8N1: ten bits a byte). Late wake-ups send more bytes at
// once instead of pushing the schedule back, so sleeping never adds up to lost time. A run
// lasts while output is waiting; after the line went idle the next run starts no earlier
// than the end of the last byte.
class LinePacer {
public:
    // Bytes that may be written at nowUs at this speed.
    qint64 due(qint64 nowUs, int baud);
    // When `count` more bytes will be due (their last one's slot), for the poll timeout.
    qint64 dueAt(qint64 nowUs, int baud, qint64 count);
    void sent(qint64 count) { m_runBytes += count; }
    // Nothing is waiting: the next output starts a new run.
    void idle() { m_idle = true; }
    // When the last byte handed over has left the wire.
    qint64 endUs() const;

private:
    void startRun(qint64 nowUs, int baud);
    qint64 slotUs(qint64 k) const;

    bool m_idle = true;
    int m_baud = 0;
    qint64 m_runStartUs = 0;
    qint64 m_runBytes = 0;
};
