#include "TelnetStream.h"

#include <cstring>
#include <libtelnet.h>
#include <utility>

namespace {

// What we do (us) and what we let the server do (him). libtelnet answers the server's
// requests from this table and declines every option missing from it.
const telnet_telopt_t Options[] = {
    {TelnetStream::Binary, TELNET_WILL, TELNET_DO},
    {TelnetStream::SuppressGoAhead, TELNET_WILL, TELNET_DO},
    {TelnetStream::ComPort, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

} // namespace

TelnetStream::TelnetStream() : m_telnet(telnet_init(Options, &TelnetStream::onEvent, 0, this)) {}

TelnetStream::~TelnetStream() {
    if (m_telnet)
        telnet_free(m_telnet);
}

void TelnetStream::start() {
    telnet_negotiate(m_telnet, TELNET_WILL, ComPort);
    telnet_negotiate(m_telnet, TELNET_WILL, Binary);
    telnet_negotiate(m_telnet, TELNET_DO, Binary);
    telnet_negotiate(m_telnet, TELNET_WILL, SuppressGoAhead);
    telnet_negotiate(m_telnet, TELNET_DO, SuppressGoAhead);
}

void TelnetStream::send(QByteArrayView data) {
    if (!data.isEmpty())
        telnet_send(m_telnet, data.data(), size_t(data.size()));
}

void TelnetStream::sendComPort(QByteArrayView payload) {
    telnet_subnegotiation(m_telnet, ComPort, payload.data(), size_t(payload.size()));
}

TelnetStream::Incoming TelnetStream::receive(QByteArrayView bytes) {
    Incoming in;
    if (!m_failure.isEmpty())
        return in;
    m_incoming = &in;
    telnet_recv(m_telnet, bytes.data(), size_t(bytes.size()));
    m_incoming = nullptr;
    // Fewer data bytes than came in: some were telnet commands (libtelnet reports a refused
    // option of ours by no event at all, so the count is the one sure sign).
    if (in.data.size() < bytes.size())
        m_peerSpeaksTelnet = true;
    return in;
}

QByteArray TelnetStream::takeOutput() {
    return std::exchange(m_output, QByteArray());
}

void TelnetStream::onEvent(telnet_t*, telnet_event_t* event, void* self) {
    static_cast<TelnetStream*>(self)->handle(*event);
}

void TelnetStream::handle(const telnet_event_t& e) {
    switch (e.type) {
    case TELNET_EV_SEND:
        m_output.append(e.data.buffer, qsizetype(e.data.size));
        return;
    case TELNET_EV_DATA:
        // After a failure the rest may be inflated noise: none of it is data.
        if (m_incoming && m_failure.isEmpty() && !m_droppingSubnegotiation)
            m_incoming->data.append(e.data.buffer, qsizetype(e.data.size));
        return;
    case TELNET_EV_IAC:
        if (e.iac.cmd == TELNET_SE)
            m_droppingSubnegotiation = false;
        return;
    case TELNET_EV_DO:
        if (e.neg.telopt == ComPort)
            m_comPortAgreed = true;
        return;
    case TELNET_EV_DONT:
        if (e.neg.telopt == ComPort)
            m_comPortAgreed = false;
        return;
    case TELNET_EV_SUBNEGOTIATION:
        if (m_incoming && m_failure.isEmpty() && e.sub.telopt == ComPort)
            m_incoming->comPort.append(QByteArray(e.sub.buffer, qsizetype(e.sub.size)));
        return;
    case TELNET_EV_COMPRESS:
        // libtelnet inflates on COMPRESS2 whether or not it was agreed, and we agree to none.
        if (e.compress.state && m_failure.isEmpty())
            m_failure = QStringLiteral("the device server began to compress what it sends, "
                                       "which was never agreed");
        return;
    case TELNET_EV_WARNING:
        // A subnegotiation longer than libtelnet keeps: it goes back to reading data at the
        // byte where it gave up, so the rest, up to its IAC SE, is dropped here.
        // (libtelnet 0.21 leaves a warning's code unset: only its words tell which it is.)
        if (e.error.msg && std::strstr(e.error.msg, "buffer size limit") != nullptr)
            m_droppingSubnegotiation = true;
        return; // other warnings (a malformed sequence) leave the stream going
    case TELNET_EV_ERROR:
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("the device server broke the telnet protocol (%1)")
                            .arg(QString::fromLatin1(e.error.msg ? e.error.msg : "no detail"));
        return;
    default:
        return;
    }
}
