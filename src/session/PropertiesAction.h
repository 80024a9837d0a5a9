#pragma once

#include "SerialDevice.h"

#include <QList>
#include <functional>

class Prompter;
class SessionView;
class TerminalControl;
struct SessionState;

// Properties...: shows the port properties dialog and applies what the user chose: another
// port, or another device for a port (closing and reopening an open line on it), the line
// settings, the flow control and the echo choice, and saves them for the next start.
class PropertiesAction {
public:
    using DeviceFinder = std::function<QList<SerialDevice>()>;

    // showConnection brings the connection display in step with the line after a reopen.
    PropertiesAction(TerminalControl& terminal, SessionState& state, Prompter& prompter,
                     std::function<void()> showConnection);

    void setView(SessionView* view) { m_view = view; }
    // Where the devices offered come from; the system's serial devices unless a test says.
    void setDeviceFinder(DeviceFinder finder) { m_findDevices = std::move(finder); }

    // A user action; a failure it leaves unhandled is shown once and the program goes on.
    // While a download is armed or running, and for line settings the serial line cannot
    // take, it says so and changes and stores nothing.
    void run();

private:
    bool refusedDuringDownload();
    bool refusedSettings(const QString& settings);
    void changePort(int chosen, const QString& device);
    void reopen(const QString& port);
    bool attempt(const std::function<void()>& step);

    TerminalControl& m_terminal;
    SessionState& m_state;
    Prompter& m_prompter;
    std::function<void()> m_showConnection;
    DeviceFinder m_findDevices;
    SessionView* m_view = nullptr;
};
