#pragma once

#include <QtGlobal>

// Holds output to a line speed by an absolute schedule: byte k of a run may go at
// start + k * 10 / baud seconds (8N1: ten bits a byte). Late wake-ups send more bytes at
// once instead of pushing the schedule back, so sleeping never adds up to lost time. A run
// lasts while output is waiting; after the line went idle the next run starts no earlier
// than the end of the last byte.
//
// Output may be handed over in bursts, as a receiver meets a real line: a UART's receive
// FIFO interrupts every few bytes, a USB adapter delivers packets. A burst goes when its last
// byte is due; what waits short of a whole burst goes when its own last byte is due.
class LinePacer {
public:
    explicit LinePacer(int burst = 1) : m_burst(qMax(1, burst)) {}

    // Bytes that may be written at nowUs at this speed.
    qint64 due(qint64 nowUs, int baud);
    // When `count` more bytes will be due (their last one's slot).
    qint64 dueAt(qint64 nowUs, int baud, qint64 count);
    // Of `waiting` bytes, how many to write at nowUs: the whole bursts that are due, or all of
    // them once the last is due.
    qint64 writable(qint64 nowUs, int baud, qint64 waiting);
    // When writable() next gives bytes of `waiting`: the poll timeout, so that nothing wakes
    // between bursts.
    qint64 nextWriteAt(qint64 nowUs, int baud, qint64 waiting);
    void sent(qint64 count) { m_runBytes += count; }
    // Nothing is waiting: the next output starts a new run.
    void idle() { m_idle = true; }
    // When the last byte handed over has left the wire.
    qint64 endUs() const;

private:
    void startRun(qint64 nowUs, int baud);
    qint64 slotUs(qint64 k) const;

    int m_burst;
    bool m_idle = true;
    int m_baud = 0;
    qint64 m_runStartUs = 0;
    qint64 m_runBytes = 0;
};
