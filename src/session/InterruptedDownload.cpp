/*
 * Ends a download that a lost line cut off, before the instrument is greeted again. lineLost
 * records whether one was begun. When the line returns, endThenGreet either greets at once, or
 * switches to download settings, listens and starts two timers, then sends the cancel. Each
 * received chunk restarts the quiet timer. finish runs on the quiet timeout, the longest timeout
 * or instrumentBack. It removes the listener, returns the line to console settings and runs the
 * stored greeting once.
 */
#include "InterruptedDownload.h"

#include "DownloadActions.h"
#include "FailureReport.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"
#include "ZorvPrompts.h"

InterruptedDownload::InterruptedDownload(TerminalEngine& terminal, DownloadActions& download,
                                         Prompter& prompter)
    : m_terminal(terminal), m_download(download), m_prompter(prompter) {
    m_quiet.setSingleShot(true);
    m_longest.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &InterruptedDownload::finish);
    connect(&m_longest, &QTimer::timeout, this, &InterruptedDownload::finish);
}

void InterruptedDownload::lineLost(bool downloadBegun) {
    // Lost again while ending one: it is still to be ended at the next return.
    m_pending = m_pending || downloadBegun;
    m_ending = false;
    m_quiet.stop();
    m_longest.stop();
    disconnect(m_listening);
    // A greeting stored for the return that was cut short is dropped.
    m_greet = nullptr;
}

void InterruptedDownload::forget() {
    lineLost(false);
    // Called after lineLost, so pending is cleared last.
    m_pending = false;
}

void InterruptedDownload::endThenGreet(std::function<void()> greet) {
    if (!m_pending) {
        reportingFailures(m_prompter, greet);
        return;
    }
    // The greeting is stored for finish to run once the instrument is back at console speed.
    m_greet = std::move(greet);
    m_ending = true;
    reportingFailures(m_prompter, [this] {
        m_terminal.showNote(
            QStringLiteral("A download was running when the line was lost: it is cancelled on "
                           "the instrument at %1 baud, then the line goes back to %2 baud.")
                .arg(ZorvProtocol::DownloadSettings.section(u',', 0, 0),
                     ZorvProtocol::NormalSettings.section(u',', 0, 0)),
            TerminalEngine::Note::Captured);
        m_terminal.watchPrompts(ZorvProtocol::promptTexts());
        m_download.toDownloadSettings();
        m_listening =
            connect(&m_terminal, &TerminalEngine::received, this, &InterruptedDownload::heard);
        m_quiet.start(m_quietMs);
        m_longest.start(m_longestMs);
        m_terminal.sendTransferCancel();
    });
    if (!m_quiet.isActive()) // the speed could not be changed: greeted as it is
        finish();
}

bool InterruptedDownload::instrumentBack() {
    if (!ending())
        return false;
    finish();
    return true;
}

// Still sending (or its closing words): the quiet time starts again.
void InterruptedDownload::heard() {
    // The quiet time restarts only while ending. For example, output every 1.5s keeps the line at
    // download speed until LongestMs ends it.
    if (ending())
        m_quiet.start(m_quietMs);
}

void InterruptedDownload::finish() {
    m_ending = false;
    m_quiet.stop();
    m_longest.stop();
    disconnect(m_listening);
    m_pending = false;
    // The greeting is taken out first, so it can run at most once for each end.
    const std::function<void()> greet = std::move(m_greet);
    m_greet = nullptr;
    // On a closed line the greeting is dropped, and settings are left untouched.
    if (!m_terminal.isOpen())
        return;
    reportingFailures(m_prompter, [&] {
        m_download.toConsoleSettings();
        if (greet)
            greet();
    });
}
