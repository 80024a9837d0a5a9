#pragma once

#include <QString>

class CommandSender;
class CommPort;
class Download;
class Prompter;
class Reconnection;
class TerminalEngine;

// Opens a closed line or closes an open one. On opening it installs the instrument's prompts
// and sends the connect sequence; on closing it says so. While the session waits for a lost
// device to come back, it ends the waiting instead and the line stays closed. A download on
// the line is left first: given up, or ended on the instrument (Disconnect again closes at
// once). What the window shows follows the terminal's own announcement of the change.
class ConnectionToggle {
public:
    static inline const QString Disconnected = QStringLiteral("ZORV Terminal Session disconnected");

    ConnectionToggle(TerminalEngine& terminal, CommPort& port, Prompter& prompter,
                     CommandSender& sender, Reconnection& reconnection, Download& download)
        : m_terminal(terminal), m_port(port), m_prompter(prompter), m_sender(sender),
          m_reconnection(reconnection), m_download(download) {}

    void run();
    // Connect's two steps, for whoever opens the line again as Connect does: open the port's
    // device (fails as the terminal does), then install the prompts and send the connect
    // sequence.
    void openLine();
    void greet();
    // A download is being left before the line closes.
    bool windingDown() const { return m_windingDown; }

private:
    void closeAndTell(const QString& note);

    TerminalEngine& m_terminal;
    CommPort& m_port;
    Prompter& m_prompter;
    CommandSender& m_sender;
    Reconnection& m_reconnection;
    Download& m_download;
    bool m_windingDown = false;
};
