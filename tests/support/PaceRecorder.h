#pragma once

#include "MemoryWire.h"
#include "TerminalEngine.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The timing the program asks of the line, in order: every pause it asks for and, on an
// in-memory wire, each write with the pauses asked for since the write before. These are
// requests, not how late a loaded machine honoured them, so checks on them never flake; a
// test keeps one check of real time (a lower bound) to catch a pause that does not wait.
//
//     PaceRecorder pace(terminal, &wire);
//     sender.sendWakeSequence();
//     QCOMPARE(pace.trace(), (QStringList{PaceRecorder::step(0, "\x03"),
//                                         PaceRecorder::step(10, "\x03")}));
class PaceRecorder : public QObject {
public:
    explicit PaceRecorder(TerminalEngine& terminal, MemoryWire* wire = nullptr) {
        connect(&terminal, &TerminalEngine::pauseStarted, this, [this](int ms) {
            m_pauses << ms;
            m_sinceWrite += ms;
        });
        if (wire)
            connect(wire, &MemoryWire::written, this, [this](const QByteArray& bytes) {
                m_trace << step(m_sinceWrite, bytes);
                m_sinceWrite = 0;
            });
    }

    // A write as the trace shows it: "30 ms, then S".
    static QString step(int pausedMs, const QByteArray& bytes) {
        QString shown;
        for (char c : bytes)
            shown += c >= ' ' && c < 0x7f
                         ? QString(QLatin1Char(c))
                         : QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QChar(u'0'));
        return QStringLiteral("%1 ms, then %2").arg(pausedMs).arg(shown);
    }

    QList<int> pauses() const { return m_pauses; }
    QStringList trace() const { return m_trace; }
    int pausedSinceLastWrite() const { return m_sinceWrite; }
    void clear() {
        m_pauses.clear();
        m_trace.clear();
        m_sinceWrite = 0;
    }

private:
    QList<int> m_pauses;
    QStringList m_trace;
    int m_sinceWrite = 0;
};
