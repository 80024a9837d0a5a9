/*
 * Thin Linux wrappers over setsockopt, ioctl and getsockopt on a raw socket descriptor. On other
 * systems each call does nothing or answers 0. Failed system calls are not reported, and the
 * queries then answer 0.
 */
#include "TcpConnection.h"

#include <array>
#include <utility>
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

void TcpConnection::noticeSilentPeer(qintptr descriptor) {
#ifdef Q_OS_LINUX
    // Probes after 10 s of quiet, every 5 s, three times; unacknowledged data for 30 s.
    const std::array<std::pair<int, int>, 4> options{
        {{TCP_KEEPIDLE, 10}, {TCP_KEEPINTVL, 5}, {TCP_KEEPCNT, 3}, {TCP_USER_TIMEOUT, 30000}}};
    const int on = 1;
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    for (const auto& [option, value] : options)
        ::setsockopt(int(descriptor), IPPROTO_TCP, option, &value, sizeof value);
#else
    Q_UNUSED(descriptor);
#endif
}

void TcpConnection::setReadThreshold(qintptr descriptor, int bytes) {
#ifdef Q_OS_LINUX
    // A negative descriptor, such as a closed socket's, is skipped.
    if (descriptor >= 0)
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes);
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(bytes);
#endif
}

void TcpConnection::acknowledgeNow(qintptr descriptor) {
#ifdef Q_OS_LINUX
    const int on = 1;
    if (descriptor >= 0)
        ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(descriptor);
#endif
}

qint64 TcpConnection::unacknowledgedBytes(qintptr descriptor) {
#ifdef Q_OS_LINUX
    int n = 0;
    // SIOCOUTQ gives the bytes still in the send queue, either unsent or not yet acknowledged.
    if (descriptor >= 0 && ::ioctl(int(descriptor), SIOCOUTQ, &n) == 0)
        return n;
#else
    Q_UNUSED(descriptor);
#endif
    return 0;
}

qint64 TcpConnection::halfRoundTripNs(qintptr descriptor) {
#ifdef Q_OS_LINUX
    tcp_info info{};
    socklen_t size = sizeof info;
    if (descriptor >= 0 && ::getsockopt(int(descriptor), IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
        return qint64(info.tcpi_rtt) * 1000 / 2;
#else
    Q_UNUSED(descriptor);
#endif
    return 0;
}
