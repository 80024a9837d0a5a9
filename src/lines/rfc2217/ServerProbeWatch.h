#pragma once

#include "ReturnWatch.h"
#include "Rfc2217Address.h"

#include <QTcpSocket>
#include <QTimer>
#include <optional>

// The return of a device server: it has no file to watch, so a connection to it is tried on a
// timer, without waiting for it (a silent network must not hold the window), and the server is
// announced once it accepts one.
class ServerProbeWatch : public ReturnWatch {
    Q_OBJECT
public:
    // How often the server is tried.
    static constexpr int RetryMs = 1500;

    explicit ServerProbeWatch(const QString& device, QObject* parent = nullptr);

private:
    void probe();

    std::optional<Rfc2217Address> m_address; // none for an address that is not HOST:PORT
    QTimer m_retry;
    QTcpSocket m_probe; // the server's connection, tried
};
