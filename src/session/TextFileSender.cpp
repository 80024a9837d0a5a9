/*
 * Sends a text file's commands to the instrument one at a time, waiting after each for its answer
 * before the next goes out. transmit() either stops a running send or asks for a file, and send()
 * checks the file, parses it into m_commands and starts the run. sendNext() sends one command and
 * listens through answered(); both single-shot timers lead back into sendNext(), which stops them
 * and the listening before it decides anything. finish() ends the run, tells the outcome in the
 * terminal and emits finished. m_running, m_sent and m_stopAsked carry the run's state between
 * these calls.
 */
#include "TextFileSender.h"

#include "CommandScript.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "DownloadActions.h"
#include "FailureReport.h"
#include "FileKind.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"
#include "ZorvPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TextFileSender::TextFileSender(TerminalEngine& terminal, CommandSender& sender,
                               DownloadActions& download, Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_sender(sender), m_download(download), m_prompter(prompter),
      m_view(view) {
    // Single-shot: each wait is armed anew, by sendNext for a command or by answered for each
    // arrival.
    m_quiet.setSingleShot(true);
    m_longest.setSingleShot(true);
    // A coarse timer may fire a little early: the waits are minimums.
    m_quiet.setTimerType(Qt::PreciseTimer);
    m_longest.setTimerType(Qt::PreciseTimer);
    // Whichever timer fires first ends the wait for the current answer, and sendNext stops the
    // other.
    connect(&m_quiet, &QTimer::timeout, this, &TextFileSender::sendNext);
    connect(&m_longest, &QTimer::timeout, this, &TextFileSender::sendNext);
}

void TextFileSender::transmit() {
    reportingFailures(m_prompter, [this] {
        // A second transmit while a run is going is a request to stop, not a new send.
        if (m_running) {
            stop();
            return;
        }
        // Nothing is asked or sent when the line check fails or a download is armed.
        if (!ConnectionGuard::passes(m_terminal, m_prompter) || refusedWhileArmed())
            return;
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, QString(), true});
        if (chosen)
            send(*chosen);
        else
            m_terminal.requestFocus();
    });
}

void TextFileSender::stop() {
    if (m_running)
        m_stopAsked = true; // the wait for the current command's answer ends as usual
}

void TextFileSender::send(const QString& path) {
    // Nothing starts while a run is under way, the line check fails or a download is armed.
    if (m_running || !ConnectionGuard::passes(m_terminal, m_prompter) || refusedWhileArmed())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString& why) {
        m_prompter.message(QStringLiteral("Cannot send %1: %2.").arg(shown, why),
                           Prompter::Buttons::Ok, Prompter::Icon::Warning);
    };
    // Looked at before it is opened: opening a FIFO would wait for a writer for ever.
    if (const QString why = FileKind::refusal(FileKind::of(path), false); !why.isEmpty())
        return refuse(why);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    QString error;
    // One byte more than the limit is read, so that a file longer than the limit can be told from
    // one exactly at it.
    const auto commands = CommandScript::parse(file.read(CommandScript::MaxBytes + 1), &error);
    if (!commands)
        return refuse(error);
    // An empty list is not an error but leaves nothing to run: it is told as information and no
    // run starts.
    if (commands->isEmpty()) {
        m_prompter.message(QStringLiteral("%1 holds no commands to send: every line is empty or "
                                          "a comment.")
                               .arg(shown),
                           Prompter::Buttons::Ok, Prompter::Icon::Information);
        return;
    }
    // The run's state is set before the first sendNext, which returns at once unless m_running is
    // true.
    m_fileName = QFileInfo(path).fileName();
    m_commands = *commands;
    m_sent = 0;
    m_stopAsked = false;
    m_running = true;
    sendNext();
}

void TextFileSender::sendNext() {
    // sendNext is reached from send, from either timer and from answered; stopping both timers and
    // the listening first keeps a stale wait from firing into the next command.
    m_quiet.stop();
    m_longest.stop();
    disconnect(m_listening);
    if (!m_running)
        return;
    if (m_terminal.pausing()) {
        // Another command is on its way: ours waits, so that the two never interleave.
        m_quiet.start(50);
        return;
    }
    // Checked before completion: a stop asked while the last answer was awaited reports, for three
    // commands, "stopped after 3 of 3".
    if (m_stopAsked)
        return finish(QStringLiteral("stopped by the user"));
    if (m_sent == m_commands.size())
        return finish(QString());
    if (!m_terminal.isOpen())
        return finish(QStringLiteral("the line was closed"));
    if (downloadUnderWay())
        return finish(QStringLiteral("a download is waiting for the instrument or running"));

    // m_sent indexes the next command: with 5 commands it runs 0 to 4, and the status shows
    // "Sending 1 of 5" for index 0.
    const QString command = m_commands[m_sent];
    m_view.showStatus(
        QStringLiteral("Sending %1 of %2: %3").arg(m_sent + 1).arg(m_commands.size()).arg(command));
    // A failure while sending ends the run with its text, and m_sent is not advanced, so the
    // report counts only commands that went out whole.
    if (const auto failure =
            failureOf([&] { m_sender.sendPaced(command + QChar(ZorvProtocol::CR)); }))
        return finish(*failure);
    ++m_sent;
    // Everything from here on is the answer: the command went out with its last character.
    m_answer.clear();
    // The connection is kept in m_listening so that every exit from the wait can undo it.
    m_listening = connect(&m_terminal, &TerminalEngine::received, this, &TextFileSender::answered);
    // m_quiet is restarted by each arrival, while m_longest caps the whole wait; with no answer at
    // all, the next command goes after m_quietMs.
    m_quiet.start(m_quietMs);
    m_longest.start(m_longestMs);
}

bool TextFileSender::downloadUnderWay() const {
    // Either an armed download or the terminal's receiving counts as a download under way.
    return m_download.armed() || m_terminal.receiving();
}

// The instrument's questions of the download would be answered by the list's commands.
bool TextFileSender::refusedWhileArmed() {
    if (!m_download.armed())
        return false;
    // True only after the user has been told, so callers just return.
    m_prompter.message(WhileArmed, Prompter::Buttons::Ok, Prompter::Icon::Information);
    return true;
}

void TextFileSender::answered(const QByteArray& bytes) {
    // Bytes accumulate across calls, so a prompt split over two arrivals is still found.
    m_answer += bytes;
    if (m_answer.contains(ZorvProtocol::ConsolePrompt)) {
        // Not from here: the bytes are still being taken in.
        disconnect(m_listening);
        // The longest wait is stopped and a zero wait started, so sendNext runs from the event
        // loop once this handler has returned.
        m_longest.stop();
        m_quiet.start(0);
        return;
    }
    // Without the prompt, each arrival restarts the quiet wait: the next command goes only after
    // m_quietMs with no bytes, or when m_longest expires.
    m_quiet.start(m_quietMs);
}

void TextFileSender::finish(const QString& why) {
    // Cleared first, so any sendNext reached after this returns at once.
    m_running = false;
    m_quiet.stop();
    m_longest.stop();
    disconnect(m_listening);
    m_view.showStatus(QString());
    const int total = int(m_commands.size());
    // For example "all 4 commands of a.txt sent", or "stopped after 2 of 4 commands of a.txt: the
    // line was closed."
    const QString outcome =
        why.isEmpty()
            ? QStringLiteral("Transmit Text File: all %1 commands of %2 sent.")
                  .arg(total)
                  .arg(m_fileName)
            : QStringLiteral("Transmit Text File: stopped after %1 of %2 commands of %3: %4.")
                  .arg(m_sent)
                  .arg(total)
                  .arg(m_fileName, why);
    m_terminal.showNote(outcome);
    m_terminal.requestFocus();
    // Success is an empty reason.
    emit finished(why.isEmpty(), outcome);
}
