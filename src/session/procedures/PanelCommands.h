#pragma once

#include <QObject>
#include <QString>

class Clock;
class CommandSender;
class Download;
class Prompter;
class TerminalEngine;

// The simple instrument commands of the command panel and View Data. Each passes the
// connection guard, discards queued output and hands its text to the paced sender. Each is a
// user action: a failure it leaves unhandled is shown once and the program goes on.
class PanelCommands : public QObject {
    Q_OBJECT
public:
    static inline const QString ViewDataCaution =
        QStringLiteral("CAUTION: The first 5 blocks of data will be displayed.  Refer to\n"
                       "the 'NUMBER RECORDS IS   xxxx' STATUS line to determine how many "
                       "blocks contain actual data.");

    PanelCommands(TerminalEngine& terminal, CommandSender& sender, const Download& download,
                  Prompter& prompter, const Clock& clock)
        : m_terminal(terminal), m_sender(sender), m_download(download), m_prompter(prompter),
          m_clock(clock) {}

public slots:
    void stopLogging(); // Stop Logging Data: the stop sequence
    void showStatus();
    void showDate();
    void showTime();
    void setDate();
    void setTime();
    void logNow();
    void viewData();
    // A click on the panel between its buttons: only the guard speaks.
    void panelBackground();

private:
    // Sends when the connection guard lets it: guard, discard, then the command; a failure
    // is reported.
    template <typename Send> void sendWhenConnected(Send&& send);

    TerminalEngine& m_terminal;
    CommandSender& m_sender;
    const Download& m_download;
    Prompter& m_prompter;
    const Clock& m_clock;
};
