/*
 * Listens on a loopback port of the system's choice and serves one client from a thread: it
 * greets, then records each piece it reads with its arrival time under a mutex and answers
 * scripted triggers. flood() or floodOnConnect() adds a second thread that only writes; the
 * destructor raises m_stop, which both loops check between 20 ms polls, joins them and closes the
 * sockets.
 */
#include "ScriptedServer.h"

#include <QTest>

#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ScriptedServer::ScriptedServer(QByteArray greeting) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets bind pick a free port, read back by getsockname.
    socklen_t size = sizeof a;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), size);
    ::listen(m_listen, 1);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &size);
    m_port = ntohs(a.sin_port);
    m_clock.start();
    m_thread = std::thread([this, greeting] { serve(greeting); });
}

ScriptedServer::~ScriptedServer() {
    m_stop = true;
    m_thread.join();
    if (m_flooder.joinable())
        m_flooder.join();
    if (m_peer >= 0)
        ::close(m_peer);
    ::close(m_listen);
}

QString ScriptedServer::address() const {
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port);
}

QByteArray ScriptedServer::got() const {
    const std::lock_guard lock(m_mutex);
    return m_got;
}

// Pieces are logged in order, so the last whose start is at or before the offset holds that byte:
// with pieces at offsets 0 and 5, offset 7 gives the second's time.
qint64 ScriptedServer::arrivalOf(qsizetype offset) const {
    const std::lock_guard lock(m_mutex);
    qint64 at = -1;
    for (const auto& [ns, start] : m_arrivals)
        if (start <= offset)
            at = ns;
    return at;
}

void ScriptedServer::send(const QByteArray& bytes) {
    // Waits, running the event loop, until serve() publishes the peer, which it does only after
    // the greeting is written; on time-out the test fails and nothing is written.
    QTRY_VERIFY(m_peer >= 0);
    (void)!::write(m_peer, bytes.constData(), size_t(bytes.size()));
}

void ScriptedServer::hangUp() {
    QTRY_VERIFY(m_peer >= 0);
    ::shutdown(m_peer, SHUT_RDWR);
}

void ScriptedServer::answer(const QByteArray& when, const QByteArray& reply) {
    m_answers.append({when, reply});
}

void ScriptedServer::flood(const QByteArray& bytes) {
    QTRY_VERIFY(m_peer >= 0);
    m_reading = false;
    m_flooder = std::thread([this, bytes] { floodLoop(bytes); });
}

void ScriptedServer::floodLoop(QByteArray bytes) {
    const int peer = m_peer;
    pollfd p{peer, POLLOUT, 0};
    while (!m_stop) {
        if (::poll(&p, 1, 20) <= 0)
            continue;
        // Non-blocking: a full buffer gives EAGAIN and another try; MSG_NOSIGNAL turns a gone
        // client into an error instead of SIGPIPE.
        if (::send(peer, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL) <
                0 &&
            errno != EAGAIN)
            return; // the client has gone
    }
}

void ScriptedServer::answerWhatArrived(int peer) {
    for (const auto& [when, reply] : m_answers) {
        // Searching from m_answeredUpTo makes each trigger count once, and the mark is shared:
        // with got "BA" and answers for A then B, A matches at 1, the mark moves to 2, and B is
        // not found.
        const qsizetype at = m_got.indexOf(when, m_answeredUpTo);
        if (at < 0)
            continue;
        m_answeredUpTo = at + when.size();
        (void)!::write(peer, reply.constData(), size_t(reply.size()));
    }
}

void ScriptedServer::serve(const QByteArray& greeting) {
    pollfd p{m_listen, POLLIN, 0};
    while (!m_stop && ::poll(&p, 1, 20) <= 0) {
    }
    if (m_stop)
        return;
    const int peer = ::accept(m_listen, nullptr, nullptr);
    // TCP_NODELAY sends each write at once instead of merging small ones.
    const int one = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    (void)!::write(peer, greeting.constData(), size_t(greeting.size()));
    m_peer = peer;
    if (!m_connectFlood.isEmpty()) {
        m_reading = false;
        m_flooder = std::thread([this] { floodLoop(m_connectFlood); });
    }
    char buffer[4096];
    pollfd q{peer, POLLIN, 0};
    while (!m_stop) {
        if (!m_reading || ::poll(&q, 1, 20) <= 0) {
            if (!m_reading)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const ssize_t n = ::read(peer, buffer, sizeof buffer);
        // End of stream or an error ends the thread; the socket is closed by the destructor.
        if (n <= 0)
            return;
        const std::lock_guard lock(m_mutex);
        // The offset is taken before the append, so the entry names this piece's first byte.
        m_arrivals.append({m_clock.nsecsElapsed(), m_got.size()});
        m_got.append(buffer, n);
        answerWhatArrived(peer);
    }
}
