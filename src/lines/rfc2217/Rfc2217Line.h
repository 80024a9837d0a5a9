#pragma once

#include "Line.h"
#include "Rfc2217Address.h"
#include "ServerReports.h"
#include "TcpReadGate.h"
#include "TelnetStream.h"
#include "WireTime.h"

#include <QTcpSocket>
#include <memory>

// The line to a serial port behind a device server (rfc2217://HOST:PORT): TCP with telnet
// framing, the port's speed, framing and flow control set by RFC 2217 (COM-PORT-OPTION)
// commands when the line opens and whenever they change.
//
// A server that declines RFC 2217 (plain telnet) or does not speak telnet at all (raw TCP)
// still carries data; the line then cannot change the speed and says so. Modem-control
// commands are never awaited (some servers never answer them); the answer to a speed change
// is, for a short while, so that a server that sets another speed is told at once. A server
// that breaks the telnet protocol, or does not read what is sent to it, loses the line.
class Rfc2217Line : public Line {
    Q_OBJECT
public:
    // How long the server may take to accept the connection, and to take up our offer of
    // RFC 2217 (a refusal is not announced: it shows only as no acceptance).
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int NegotiationTimeoutMs = 1000;
    // How long the server may take to say which speed it set.
    static constexpr int SpeedAnswerTimeoutMs = 1000;
    // What may wait to be sent to the server before it counts as not reading.
    static constexpr qint64 OutputBound = 1 << 20;

    explicit Rfc2217Line(QObject* parent = nullptr);
    ~Rfc2217Line() override;

    bool open(const QString& device, const LineSettings& settings, FlowControl flow,
              OpenFailure* failure) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool applySettings(const LineSettings& settings, QString* error) override;
    bool applyFlowControl(FlowControl flow, QString* error) override;
    bool canChangeSpeed(QString* why) const override;

    void write(const QByteArray& bytes) override;
    qint64 pendingOutput() const override;
    void discardOutput() override;
    void drain() override;
    int modemSignals() const override { return m_reports.modemSignals(); }
    void readPending() override;
    void expect(qsizetype count) override { m_gate.expect(count, m_wire.characterNs()); }

    // The speed the server last confirmed, 0 before its first answer.
    quint32 confirmedSpeed() const { return m_reports.speed(); }

private:
    void onReadyRead();
    void deliver(const QByteArray& data);
    void onError(QAbstractSocket::SocketError error);
    void lose(const QString& reason);
    QByteArray takeIncoming();
    void onComPortAnswer(const QByteArray& payload);
    bool sendLineSetup(const LineSettings& settings, FlowControl flow, QString* why);
    void sendProtocol();
    void handOver();
    bool outputBounded();
    bool speedTaken(const LineSettings& settings, QString* why);
    QString speedRefusal() const;

    QTcpSocket m_socket;
    std::unique_ptr<TelnetStream> m_telnet;
    Rfc2217Address m_address;
    LineSettings m_settings;
    FlowControl m_flow = FlowControl::None;
    bool m_open = false;
    bool m_opening = false;
    bool m_overflowed = false; // what waits to go to the server passed OutputBound
    bool m_lost = false;
    bool m_raw = false;     // the server speaks no telnet: bytes go as they are
    bool m_comPort = false; // the server takes RFC 2217 commands
    QByteArray m_queue;     // data not yet handed to the socket
    QByteArray m_openText;  // what the server said while the line was opening
    WireTime m_wire;        // what the server's port has still to send of what was handed over
    TcpReadGate m_gate;     // what is expected comes with one wake-up, not one per segment
    ServerReports m_reports;
};
