#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct telnet_t;
union telnet_event_t;

// The telnet layer of a line to a serial device server, on libtelnet: data bytes with 0xFF
// doubled each way, option negotiation (RFC 1143) and subnegotiations. BINARY and
// SUPPRESS-GO-AHEAD are asked for both ways, as raw 8-bit data needs; the COM-PORT-OPTION of
// RFC 2217 is offered by us (the client) and never accepted from the server. Every other
// option is declined, and nothing the peer sends outside what was agreed changes how its
// bytes are read: a start of compression or a telnet error ends the stream with a reason, and
// a subnegotiation too long to keep is dropped whole. No I/O: bytes from the peer go in, and
// what must go to the peer collects in output().
class TelnetStream {
public:
    static constexpr quint8 Binary = 0;
    static constexpr quint8 SuppressGoAhead = 3;
    static constexpr quint8 ComPort = 44;

    TelnetStream();
    ~TelnetStream();
    TelnetStream(const TelnetStream&) = delete;
    TelnetStream& operator=(const TelnetStream&) = delete;

    // Our side of the negotiation, sent once when the connection opens.
    void start();
    // Data for the peer; each 0xFF goes out doubled.
    void send(QByteArrayView data);
    // One COM-PORT-OPTION subnegotiation (IAC SB 44 payload IAC SE, 0xFF doubled inside).
    void sendComPort(QByteArrayView payload);

    struct Incoming {
        QByteArray data;           // the peer's data bytes, unescaped
        QList<QByteArray> comPort; // the peer's COM-PORT-OPTION payloads, in order
    };
    Incoming receive(QByteArrayView bytes);

    // What must go to the peer, in order; taking it empties it.
    QByteArray takeOutput();

    // The peer agreed that we speak the COM-PORT-OPTION (it sent DO COM-PORT-OPTION).
    bool comPortAgreed() const { return m_comPortAgreed; }
    // The peer has sent at least one telnet command: it is a telnet server, not raw TCP.
    bool peerSpeaksTelnet() const { return m_peerSpeaksTelnet; }
    // Why the stream cannot go on (the peer broke the protocol); empty while it can. Once set,
    // nothing more is read.
    QString failure() const { return m_failure; }

private:
    static void onEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void handle(const telnet_event_t& event);

    telnet_t* m_telnet = nullptr;
    QByteArray m_output;
    Incoming* m_incoming = nullptr; // while receive() runs
    bool m_comPortAgreed = false;
    bool m_peerSpeaksTelnet = false;
    bool m_droppingSubnegotiation = false; // the rest of an overlong one, up to its IAC SE
    QString m_failure;
};
