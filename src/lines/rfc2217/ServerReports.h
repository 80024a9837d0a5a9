#pragma once

#include "LineEvent.h"

#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

// What a device server reports of its port in its COM-PORT-OPTION answers: the speed it set,
// where the modem lines stand, and line faults, the changes told as line events. No I/O.
class ServerReports {
public:
    // Takes one answer's payload; while the line opens (`open` false) it only notes where
    // things stand. The first modem report only tells where the lines stand, too.
    QList<LineEvent> take(QByteArrayView payload, bool open);
    // Forgets what the server said, as when the line opens again.
    void reset() { *this = ServerReports(); }
    // Before a speed is asked for: the next SET-BAUDRATE answer is awaited.
    void awaitSpeed() { m_speed = 0; }
    // The speed the server last said it set, 0 before it answered.
    quint32 speed() const { return m_speed; }
    // CTS, DSR, CD and RI as Line::ModemSignal flags; -1 before the first report.
    int modemSignals() const { return m_signals; }

private:
    quint32 m_speed = 0;
    int m_signals = -1;
};
