#pragma once

#include "ReturnWatch.h"
#include "Rfc2217Address.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

// The return of a device server: it has no file to watch, so a connection to it is tried on a
// timer, without waiting for it (a silent network must not hold the window), and the server is
// announced once it accepts one.
class ServerProbeWatch : public ReturnWatch {
    Q_OBJECT
public:
    // How often the server is tried: often at first (a server restarting, a cable put back),
    // then seldom, since each try opens a connection that some servers answer by raising DTR
    // on the instrument's line.
    static constexpr int RetryMs = 1500;
    static constexpr int SlowRetryMs = 10000;
    static constexpr int OftenForMs = 60000;

    explicit ServerProbeWatch(const QString& device, QObject* parent = nullptr);

    // The wait before the next try, when the server has been awaited this long.
    static int retryAfter(qint64 waitedMs);

private:
    void probe();

    std::optional<Rfc2217Address> m_address; // none for an address that is not HOST:PORT
    QTimer m_retry;
    QElapsedTimer m_waited;
    QTcpSocket m_probe; // the server's connection, tried
};
