#include "TextFileSender.h"

#include "CommandScript.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "Download.h"
#include "FailureReport.h"
#include "FileKind.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TextFileSender::TextFileSender(TerminalEngine& terminal, CommandSender& sender,
                               const Download& download, Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_sender(sender), m_download(download), m_prompter(prompter),
      m_view(view), m_answer(terminal) {
    m_pausing.setSingleShot(true);
    m_pausing.setInterval(50);
    connect(&m_pausing, &QTimer::timeout, this, &TextFileSender::sendNext);
    // Answered, or no use waiting longer: the next command.
    connect(&m_answer, &AnswerWait::over, this, &TextFileSender::sendNext);
}

void TextFileSender::transmit() {
    reportingFailures(m_prompter, [this] {
        if (m_running) {
            stop();
            return;
        }
        if (!ConnectionGuard::passes(m_terminal, m_download, m_prompter) || refusedWhileArmed())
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
    if (m_running || !ConnectionGuard::passes(m_terminal, m_download, m_prompter))
        return;
    if (refusedWhileArmed())
        return emit finished(
            ProcedureOutcome::failed(ProcedureOutcome::Kind::RefusedLine, WhileArmed));
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString& why) {
        const QString told = QStringLiteral("Cannot send %1: %2.").arg(shown, why);
        m_prompter.message(told, Prompter::Buttons::Ok, Prompter::Icon::Warning);
        emit finished(ProcedureOutcome::failed(ProcedureOutcome::Kind::RefusedTarget, told));
    };
    // Looked at before it is opened: opening a FIFO would wait for a writer for ever.
    if (const QString why = FileKind::refusal(FileKind::of(path), false); !why.isEmpty())
        return refuse(why);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    QString error;
    const auto commands = CommandScript::parse(file.read(CommandScript::MaxBytes + 1), &error);
    if (!commands)
        return refuse(error);
    if (commands->isEmpty()) {
        const QString told = QStringLiteral("%1 holds no commands to send: every line is empty "
                                            "or a comment.")
                                 .arg(shown);
        m_prompter.message(told, Prompter::Buttons::Ok, Prompter::Icon::Information);
        emit finished(ProcedureOutcome::done(told));
        return;
    }
    m_fileName = QFileInfo(path).fileName();
    m_commands = *commands;
    m_sent = 0;
    m_stopAsked = false;
    m_running = true;
    sendNext();
}

void TextFileSender::sendNext() {
    using Kind = ProcedureOutcome::Kind;
    m_answer.stop();
    if (!m_running)
        return;
    if (m_terminal.pausing()) {
        // Another command is on its way: ours waits, so that the two never interleave.
        m_pausing.start();
        return;
    }
    if (m_stopAsked)
        return finish(Kind::Cancelled, QStringLiteral("stopped by the user"));
    if (m_sent == m_commands.size())
        return finish(Kind::Done, QString());
    if (!m_terminal.isOpen())
        return finish(Kind::LostLine, QStringLiteral("the line was closed"));
    if (downloadUnderWay())
        return finish(Kind::RefusedLine,
                      QStringLiteral("a download is waiting for the instrument or running"));

    const QString command = m_commands[m_sent];
    m_view.showStatus(
        QStringLiteral("Sending %1 of %2: %3").arg(m_sent + 1).arg(m_commands.size()).arg(command));
    if (const auto failure =
            failureOf([&] { m_sender.sendPaced(command + QChar(ZorvProtocol::CR)); }))
        return finish(m_terminal.isOpen() ? Kind::RefusedLine : Kind::LostLine, *failure);
    ++m_sent;
    // Everything from here on is the answer: the command went out with its last character.
    // With nothing back, the quiet after the command is enough.
    m_answer.start({m_quietMs, m_quietMs, m_longestMs});
}

// Any command would answer one of the instrument's questions, or go out at the download's speed.
bool TextFileSender::downloadUnderWay() const {
    return m_download.state() != Download::State::Idle || m_download.underWay();
}

// The instrument's questions of the download would be answered by the list's commands.
bool TextFileSender::refusedWhileArmed() {
    if (!downloadUnderWay())
        return false;
    m_prompter.message(WhileArmed, Prompter::Buttons::Ok, Prompter::Icon::Information);
    return true;
}

void TextFileSender::finish(ProcedureOutcome::Kind kind, const QString& why) {
    m_running = false;
    m_answer.stop();
    m_pausing.stop();
    m_view.showStatus(QString());
    const int total = int(m_commands.size());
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
    emit finished({kind, outcome});
}
