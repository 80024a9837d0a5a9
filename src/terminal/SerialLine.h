#pragma once

#include "Line.h"
#include "ReadGate.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>
#include <array>

// The line over a real serial port (any device path, pseudo-terminals included); the only
// code that touches the port.
//
// Output waits in our own queue and is handed to the port only as the system takes it, so
// that discarding drops only what the system has not been given. Received bytes are read by
// the line itself, into one reused buffer, and delivered from the event loop, never from inside
// QSerialPort's own notification (which would not signal again until it returns), so that a
// receiver may run a nested event loop and still see new data.
class SerialLine : public Line {
    Q_OBJECT
public:
    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    bool open(const QString& device, const LineSettings& settings, Handshaking flow,
              OpenFailure* failure) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool applySettings(const LineSettings& settings, QString* error) override;
    bool applyHandshaking(Handshaking flow, QString* error) override;

    void write(const QByteArray& bytes) override;
    qint64 pendingOutput() const override;
    void discardOutput() override;
    void drain() override;
    int modemSignals() const override { return m_signals; }
    void readPending() override;
    void expect(qsizetype count) override;

private:
    bool silencePortReader();
    void takeInput();
    bool readDevice(QByteArray& into);
    bool deliver(const QByteArray& bytes);
    void applyExpectation();
    void onError(QSerialPort::SerialPortError error);
    void handOver();
    qsizetype writeToSystem(const QByteArray& bytes);
    void poll();
    void lose(const QString& reason);
    QString lossCause() const;
    OpenFailure openFailure() const;
    bool configure(const LineSettings& settings, QString* error);
    bool configureFlow(Handshaking flow, QString* error);
    qint64 kernelOutput() const;
    void purgeInput();

    QSerialPort m_port;
    QString m_device;
    LineSettings m_settings;
    Handshaking m_flow = Handshaking::None;
    QByteArray m_queue; // not yet handed to the port
    // Reading: the port's own reader is switched off where it can be found (else it reads and
    // the line takes its bytes, as a fallback without the savings).
    bool m_ownReader = false;
    ReadGate m_gate;          // shut while expected bytes are left in the system
    QByteArray m_buffer;      // reused for every read
    int m_delivering = 0;     // deliveries running, nested ones included
    qsizetype m_expected = 0; // bytes the reader said follow back to back
    QElapsedTimer m_clock;
    qint64 m_lastWriteNs = 0;    // when bytes were last handed to write()
    qint64 m_readSinceWrite = 0; // bytes taken in since then
    QTimer m_due;                // while the expected bytes are left in the system
    bool m_handingOver = false;
    bool m_lost = false;
    QTimer m_poll;
    int m_signals = -1;            // last modem signals seen, -1 when not readable
    std::array<int, 5> m_faults{}; // frame, overrun, parity, break, buffer overrun
    bool m_faultsReadable = false;
};
