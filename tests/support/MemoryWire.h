#pragma once

#include "FlowControl.h"
#include "LineEvent.h"
#include "LineSettings.h"
#include "TerminalEngine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class MemoryLine;

// The far end of an in-memory serial line, for tests. It outlives every line that a terminal
// opens on it, records every byte written with its time, and lets the test play the device.
//
//     MemoryWire wire;                       // declare before the terminal
//     TerminalEngine terminal(wire.factory());
//     terminal.open("COM1", "/dev/ttyUSB0");
//     terminal.sendText("STATUS\r");
//     QCOMPARE(wire.sent(), QByteArray("STATUS\r"));
//     wire.receive("OK\r\n");                 // arrives at once (signals run synchronously)
//     wire.receiveLater(50, "SNOOZING");      // arrives 50 ms from now, e.g. during a pause
//     QVERIFY(wire.writes()[1].ms - wire.writes()[0].ms >= 30);
//
// Faults: failOpen(text), refuseSettings(text), stallOutput(true), loseDevice(reason),
// lineEvent(event), setModemSignals(bits).
class MemoryWire : public QObject {
    Q_OBJECT
public:
    struct Write {
        QByteArray bytes;
        qint64 ms; // monotonic, from the wire's creation
    };

    explicit MemoryWire(QObject* parent = nullptr);
    ~MemoryWire() override;

    // For the terminal's constructor: each open makes a new MemoryLine on this wire.
    TerminalEngine::LineFactory factory();

    // ---- what the program did
    QList<Write> writes() const { return m_writes; } // one entry per write handed over
    QByteArray sent() const;                         // all bytes handed over, in order
    void clearSent() { m_writes.clear(); }
    qint64 now() const { return m_clock.elapsed(); }
    bool isOpen() const;
    QString device() const { return m_device; }          // device of the last open
    LineSettings settings() const { return m_settings; } // settings in force
    QList<LineSettings> settingsHistory() const { return m_settingsHistory; }
    FlowControl flowControl() const { return m_flow; }
    int openCount() const { return m_openCount; }
    int drainCount() const { return m_drainCount; }
    int discardCount() const { return m_discardCount; }

    // ---- playing the device
    void receive(const QByteArray& bytes);              // delivered now
    void receiveLater(int ms, const QByteArray& bytes); // delivered from the event loop
    // While stalled, written bytes wait unsent: pendingOutput grows, discard drops them.
    // Unstalling hands the waiting bytes over.
    void stallOutput(bool stalled);
    qint64 waiting() const { return m_waiting.size(); }
    void failOpen(const QString& error) { m_openError = error; }           // "" opens again
    void refuseSettings(const QString& error) { m_settingsError = error; } // "" accepts
    void loseDevice(const QString& reason); // closes the line, which reports lost
    void lineEvent(LineEvent event);        // a fault or signal change
    void setModemSignals(int bits);         // emits the events of the lines that changed

signals:
    // Bytes handed over to the device, as they go: lets a test play the instrument's answers.
    void written(const QByteArray& bytes);

private:
    friend class MemoryLine;
    void handOver(const QByteArray& bytes);

    QElapsedTimer m_clock;
    QPointer<MemoryLine> m_line;
    QList<Write> m_writes;
    QByteArray m_waiting;
    bool m_stalled = false;
    QString m_device;
    LineSettings m_settings;
    QList<LineSettings> m_settingsHistory;
    FlowControl m_flow = FlowControl::None;
    QString m_openError;
    QString m_settingsError;
    int m_openCount = 0;
    int m_drainCount = 0;
    int m_discardCount = 0;
    int m_modemSignals = 0;
};
