#pragma once

#include "LineSettings.h"
#include "ReadGate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QSerialPort;

// The receiving side of SerialLine: reads the port's device itself, into one reused buffer,
// and delivers from the event loop, never from inside QSerialPort's own notification (which
// would not signal again until it returns), so that a receiver may run a nested event loop and
// still see new data.
//
// A reader that foresees bytes (the rest of an XMODEM block) says so with expect(): they are
// left in the system until the last of them can be due at the line's speed and taken in one
// read, instead of one wake-up for every burst the device hands over.
class SerialReader : public QObject {
    Q_OBJECT
public:
    explicit SerialReader(QSerialPort& port, QObject* parent = nullptr);

    // After the port has opened; stop() before it closes.
    void start(const LineSettings& settings);
    void stop();
    void setSettings(const LineSettings& settings);
    // Bytes were handed to the system: what is foreseen is sent in answer to them.
    void noteWrite();
    // Takes in at once whatever the system holds, and delivers it.
    void readPending();
    void expect(qsizetype count);

signals:
    void received(const QByteArray& bytes);
    // A read failed or found the device hung up.
    void failed();

private:
    bool silencePortReader();
    void takeInput();
    bool readDevice(QByteArray& into);
    bool deliver(const QByteArray& bytes);
    void applyExpectation();

    QSerialPort& m_port;
    qint64 m_charNs = 0; // one character's time on the wire
    // The port's own reader is switched off where it can be found; else it reads and its
    // bytes are taken from it, a fallback without the savings.
    bool m_ownReader = false;
    ReadGate m_gate;          // shut while foreseen bytes are left in the system
    QTimer m_due;             // when they are due
    QByteArray m_buffer;      // reused for every read
    int m_delivering = 0;     // deliveries running, nested ones included
    qsizetype m_expected = 0; // bytes foreseen, back to back
    QElapsedTimer m_clock;
    qint64 m_lastWriteNs = 0;    // when bytes were last handed to the system
    qint64 m_readSinceWrite = 0; // bytes taken in since then
};
