#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Starts zorv-sim on its own pseudo-terminal for an end-to-end test, maps COM1 to it in a
// temporary settings folder (XDG_CONFIG_HOME of this process), and stops it at the end.
//
//     SimFixture sim({"--records", "100"});
//     QVERIFY2(sim.start(), qPrintable(sim.error()));
//     ... open sim.device(), or COM1 through the settings store ...
//     QCOMPARE(sim.receivedBytes(), QByteArray("STATUS\r"));
//
// With Device::Link it serves through a symbolic link in a folder of the fixture, which is
// then the device; unplug() and plugIn() pull the adapter out and plug it in again.
class SimFixture {
public:
    enum class Device { Pty, Link };

    struct Received {
        qint64 us = 0; // microseconds since the simulator started
        char byte = 0;
        int baud = 0; // the speed our side had set when the simulator read it
    };

    explicit SimFixture(QStringList arguments = {}, Device device = Device::Pty);
    ~SimFixture();
    SimFixture(const SimFixture&) = delete;
    SimFixture& operator=(const SimFixture&) = delete;

    // Starts the simulator and writes the mapping; false with error() set on failure.
    bool start(int timeoutMs = 5000);
    void stop();
    // Waits for the simulator to end by itself (a hang-up fault); true when it did.
    bool waitForExit(int timeoutMs);
    bool running() const;
    qint64 processId() const; // 0 when not running

    QString error() const { return m_error; }
    QString device() const { return m_device; }
    QString linkPath() const;
    void unplug(); // as a person pulls the adapter out
    void plugIn();
    // The next line the simulator printed after the device ("unplugged", "back on
    // /dev/pts/N"); empty when none came in time.
    QString nextEvent(int timeoutMs = 5000);
    QString configHome() const { return m_config.path(); }
    QString logPath() const;
    // What the simulator received so far, in order, with the time of each byte.
    QList<Received> receivedLog() const;
    QByteArray receivedBytes() const;
    // The speed our side had set when the simulator read the last byte; 0 before any byte.
    int lastSpeed() const;
    // Whether any byte came while our side was at this speed.
    bool heardAt(int baud) const;
    // Waits until the simulator has received exactly `expected` (from byte `from` of its log on),
    // bytes already written, which it logs within milliseconds; ends at once when what it
    // received is no longer the start of it (a byte wrong or too many). True when it has;
    // compare receivedBytes() afterwards for the message.
    bool waitToHear(const QByteArray& expected, qsizetype from = 0, int timeoutMs = 2000) const;

    static QString executable();

private:
    QStringList m_arguments;
    Device m_deviceKind;
    QTemporaryDir m_config;
    QTemporaryDir m_work;
    std::unique_ptr<QProcess> m_process;
    QString m_device;
    QString m_error;
    QByteArray m_oldConfigHome;
    bool m_hadConfigHome = false;
};
