#pragma once

#include "DeviceLock.h"
#include "Line.h"
#include "LineFaults.h"
#include "SerialReader.h"

#include <QSerialPort>
#include <QTimer>

// The line over a real serial port (any device path, pseudo-terminals included); with its
// receiving side, SerialReader, the only code that touches the port.
//
// Output waits in our own queue and is handed to the port only as the system takes it, so
// that discarding drops only what the system has not been given. Received bytes come through
// SerialReader.
class SerialLine : public Line {
    Q_OBJECT
public:
    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    bool open(const QString& device, const LineSettings& settings, FlowControl flow,
              OpenFailure* failure) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool applySettings(const LineSettings& settings, QString* error) override;
    bool applyFlowControl(FlowControl flow, QString* error) override;

    void write(const QByteArray& bytes) override;
    qint64 pendingOutput() const override;
    void discardOutput() override;
    void drain() override;
    int modemSignals() const override { return m_signals; }
    void readPending() override;
    void expect(qsizetype count) override;

private:
    void onError(QSerialPort::SerialPortError error);
    void handOver();
    qsizetype writeToSystem(const QByteArray& bytes);
    void poll();
    void lose(const QString& reason);
    bool configure(const LineSettings& settings, QString* error);
    bool configureFlow(FlowControl flow, QString* error);
    qint64 kernelOutput() const;
    void purgeInput();

    QSerialPort m_port;
    DeviceLock m_resolvedLock; // when opened through a symbolic link
    QString m_device;
    LineSettings m_settings;
    FlowControl m_flow = FlowControl::None;
    QByteArray m_queue; // not yet handed to the port
    SerialReader m_reader{m_port};
    bool m_handingOver = false;
    bool m_lost = false;
    QTimer m_poll;
    int m_signals = -1; // last modem signals seen, -1 when not readable
    LineFaults::Counts m_faults;
    bool m_faultsReadable = false;
};
