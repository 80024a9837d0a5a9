#pragma once

#include <QDateTime>
#include <QString>

class Clock;
class CommandSender;
class Prompter;
class TerminalControl;

// The simple instrument commands of the command panel and View Data. Each passes the
// connection guard, discards queued output and hands its text to the paced sender.
class PanelCommands {
public:
    static inline const QString ViewDataCaution =
        QStringLiteral("CAUTION: The first 5 blocks of data will be displayed.  Refer to\n"
                       "the 'NUMBER RECORDS IS   xxxx' STATUS line to determine how many "
                       "blocks contain actual data.");

    PanelCommands(TerminalControl& comm, CommandSender& sender, Prompter& prompter,
                  const Clock& clock)
        : m_comm(comm), m_sender(sender), m_prompter(prompter), m_clock(clock) {}

    void sendInterrupt();
    void showStatus();
    void showDate();
    void showTime();
    void setDate();
    void setTime();
    void logNow();
    void viewData();

    // The command texts that Set Date and Set Time send at the given moment.
    static QString setDateText(const QDateTime& now);
    static QString setTimeText(const QDateTime& now);

private:
    // Guard and discard; false when the line is closed.
    bool begin();

    TerminalControl& m_comm;
    CommandSender& m_sender;
    Prompter& m_prompter;
    const Clock& m_clock;
};
