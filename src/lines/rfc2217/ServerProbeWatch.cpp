#include "ServerProbeWatch.h"

ServerProbeWatch::ServerProbeWatch(const QString& device, QObject* parent)
    : ReturnWatch(parent), m_address(Rfc2217Address::parse(device)) {
    connect(&m_retry, &QTimer::timeout, this, &ServerProbeWatch::probe);
    connect(&m_probe, &QTcpSocket::connected, this, [this] {
        m_probe.abort(); // the line makes its own connection
        emit mayBeBack();
    });
    connect(&m_probe, &QTcpSocket::errorOccurred, this, [this] { m_probe.abort(); });
    m_waited.start();
    m_retry.start(retryAfter(0));
}

int ServerProbeWatch::retryAfter(qint64 waitedMs) {
    return waitedMs < OftenForMs ? RetryMs : SlowRetryMs;
}

// One try at a time; one still unanswered at the next tick is given up and tried afresh.
void ServerProbeWatch::probe() {
    m_retry.setInterval(retryAfter(m_waited.elapsed()));
    m_probe.abort();
    if (m_address)
        m_probe.connectToHost(m_address->host, m_address->port);
}
