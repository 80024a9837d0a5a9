#pragma once

#include "DeviceReturnWatch.h"

#include <QObject>
#include <QString>

class CommPort;
class Prompter;
class SessionView;
class TerminalEngine;

// After a line is lost by itself (an adapter pulled out, a device server gone), waits for the
// device to come back and opens the line again, with the same settings; what follows (a
// download that the loss cut off ended on the instrument, then the greeting Connect sends) is
// the session's, on lineBack(). The loss and the return are lines in the terminal (and so in a
// running capture); a device that is back but refused is told once for each reason, and the
// waiting goes on.
class Reconnection : public QObject {
    Q_OBJECT
public:
    Reconnection(TerminalEngine& terminal, CommPort& port, Prompter& prompter, SessionView& view);

    // The Properties choice "Reconnect when the device returns".
    bool enabled() const { return m_enabled; }
    // Sets the choice; turned off while waiting, it also ends the waiting and empties the
    // Status panel.
    void setEnabledEndingWait(bool enabled);

    // The line was lost, for this reason: with reconnecting on, says so in the terminal and
    // starts waiting; true when it waits.
    bool begin(const QString& lostReason);
    // No more waiting; the line stays as it is.
    void stop();
    // The port or its device was changed (Properties): while waiting, the new one is awaited
    // instead.
    void awaitChangedPort();
    bool waiting() const { return m_watch.active(); }
    // What the Status panel says while waiting, naming the port and its device (and that it
    // is back but refused, once that was told).
    QString statusText() const;

signals:
    // The line is open again on the device that came back.
    void lineBack();

private:
    void tryOpen();
    void tell(const QString& refusal);

    TerminalEngine& m_terminal;
    CommPort& m_port;
    Prompter& m_prompter;
    SessionView& m_view;
    DeviceReturnWatch m_watch;
    bool m_enabled = true;
    bool m_trying = false;
    QString m_told; // the last refusal told, so that the same one is not told again
};
