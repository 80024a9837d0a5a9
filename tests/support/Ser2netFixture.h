#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Starts Debian's ser2net, a serial device server, on the loopback address for a test of the
// network line: its own YAML configuration with one connection from a free TCP port to a
// device (the simulator's pseudo-terminal), stopped at the end.
//
//     SimFixture sim({"--pace"});
//     Ser2netFixture server(sim.device());
//     QVERIFY2(server.start(), qPrintable(server.error()));
//     ... open server.address(), "rfc2217://127.0.0.1:PORT" ...
class Ser2netFixture {
public:
    enum class Mode {
        Rfc2217, // telnet with the COM-PORT-OPTION: the speed follows the client
        Telnet,  // plain telnet: the port's speed stays as configured
        Raw,     // bare TCP, no telnet
    };

    // charDelay: ser2net's own default, which holds back what the device sends for at least a
    // millisecond to gather more; off unless asked, as the README advises for downloads.
    explicit Ser2netFixture(QString device, Mode mode = Mode::Rfc2217, bool charDelay = false);
    ~Ser2netFixture();
    Ser2netFixture(const Ser2netFixture&) = delete;
    Ser2netFixture& operator=(const Ser2netFixture&) = delete;

    // Starts it and waits until it listens; false with error() set on failure (ser2net not
    // installed, or it would not listen).
    bool start(int timeoutMs = 5000);
    // Ends it as a server's operator would (SIGTERM): its connections close.
    void stop();
    // Starts it again on the port it had, as a restarted server comes back.
    bool restart(int timeoutMs = 5000);

    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString address() const; // rfc2217://127.0.0.1:PORT
    // The configuration as written, for the README's reader and for failure messages.
    QString configuration() const;

    static QString executable(); // empty when ser2net is not installed

private:
    bool startOnce(int timeoutMs, bool samePort = false);
    bool listening() const;

    QString m_device;
    Mode m_mode;
    bool m_charDelay;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};
