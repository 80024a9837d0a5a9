#pragma once

#include "PortProperties.h"
#include "SerialDevice.h"

#include <QList>
#include <QObject>
#include <functional>

class CommPort;
class Download;
class Prompter;
class Reconnection;
class SessionView;
class TerminalEngine;

// Properties...: shows the port properties dialog and applies what the user chose: another
// port, or another device for a port (closing and reopening an open line on it), the line
// settings, the flow control, the echo choice and whether to reconnect when the device returns,
// and saves them for the next start.
class PropertiesAction : public QObject {
    Q_OBJECT
public:
    using DeviceFinder = std::function<QList<SerialDevice>()>;

    PropertiesAction(TerminalEngine& terminal, CommPort& port, Download& download,
                     Reconnection& reconnection, Prompter& prompter, SessionView& view);

    // Where the devices offered come from; the system's serial devices unless a test says.
    void setDeviceFinder(DeviceFinder finder) { m_findDevices = std::move(finder); }
    // The echo choice: kept and stored, nothing in the terminal acts on it.
    bool echo() const { return m_echo; }
    void setEcho(bool echo) { m_echo = echo; }

    // A user action; a failure it leaves unhandled is shown once and the program goes on.
    // While a download runs it says so and changes and stores nothing; while one only waits for
    // the instrument it asks whether to give it up (No by default), and looks again when the
    // answer comes back, since the instrument goes on meanwhile; line
    // settings the serial line cannot take and a device server's address that is not
    // HOST:PORT are refused at OK (see refusal()).
    void run();
    // What the dialog starts from: the port, the choices kept, the line as it is, the check.
    PortPropertiesStart dialogStart() const;
    // Why a choice cannot be applied, or empty: nothing of it is then applied or stored.
    QString refusal(const PortPropertiesChoice& choice) const;

signals:
    // The line was closed and opened again on another port or device, quietly: the
    // connection is to be shown as it is now.
    void lineReopened();

private:
    bool refusedDuringDownload();
    void refuseWhileRunning();
    void changePort(int chosen, const QString& device);
    void reopen();

    TerminalEngine& m_terminal;
    CommPort& m_port;
    Download& m_download;
    Reconnection& m_reconnection;
    Prompter& m_prompter;
    SessionView& m_view;
    DeviceFinder m_findDevices;
    bool m_echo = false;
};
