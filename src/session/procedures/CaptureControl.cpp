#include "CaptureControl.h"

#include "CaptureFile.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "Download.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CaptureControl::CaptureControl(TerminalEngine& terminal, CommandSender& sender,
                               const Download& download, Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_sender(sender), m_download(download), m_prompter(prompter),
      m_view(view) {}

void CaptureControl::openLogFile() {
    reportingFailures(m_prompter, [this] { chooseAndStart(); });
}

void CaptureControl::chooseAndStart() {
    // The path changes only when a capture really starts, so that it always names the
    // file that the closing message reports.
    QString path;
    for (;;) {
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        if (!chosen)
            return;
        path = *chosen;
        if (const QString why = CaptureFile::refusal(path); !why.isEmpty())
            return refuse(why);

        // Only an ordinary file counts as existing; hidden ones are not asked about.
        const QFileInfo info(path);
        if (!(info.isFile() && !info.isHidden()))
            break;
        const auto answer = m_prompter.message(
            QStringLiteral("Replace existing file - ") + path + QStringLiteral("?"),
            Prompter::Buttons::YesNoCancel, Prompter::Icon::Question);
        if (answer == Prompter::Answer::No)
            continue;
        if (answer == Prompter::Answer::Yes) {
            QFile old(path);
            if (!old.remove())
                return refuse(old.errorString());
            break;
        }
        m_capturing = false;
        return;
    }
    if (startCapture(path))
        m_terminal.requestFocus();
}

void CaptureControl::refuse(const QString& why) {
    m_refusal = why;
    m_prompter.message(why, Prompter::Buttons::Ok, Prompter::Icon::Warning);
}

bool CaptureControl::startCapture(const QString& path) {
    m_terminal.clearScreen();
    if (const auto failure = failureOf([&] { m_terminal.startCapture(path); })) {
        refuse(*failure);
        // Never show "capturing" while nothing is written: the refusal is told, and the
        // window shows what the terminal is really doing (an earlier capture may still run).
        if (m_terminal.capturePath().isEmpty()) {
            m_view.showCapture(false, QString());
            m_capturing = false;
        }
        return false;
    }
    m_path = path;
    m_view.showCapture(true, QFileInfo(m_path).fileName());
    m_capturing = true;
    ++m_starts;
    return true;
}

void CaptureControl::closeLogFile() {
    reportingFailures(m_prompter, [this] { stop(); });
}

void CaptureControl::stop() {
    // Lets the last of the received text reach the file; no event runs meanwhile.
    CommandSender::waitWithoutEvents(0.2);
    m_terminal.stopCapture();
    m_view.showCapture(false, QString());
    m_capturing = false;
    m_textDumpActive = false;
    const ProcedureOutcome outcome =
        ProcedureOutcome::done(QStringLiteral("Data has been saved to file ") + m_path);
    m_prompter.message(outcome.reason, Prompter::Buttons::Ok, Prompter::Icon::None);
    m_terminal.requestFocus();
    emit finished(outcome);
}

void CaptureControl::saveTextData() {
    reportingFailures(m_prompter, [this] { startTextDump(); });
}

void CaptureControl::startTextDump() {
    using Kind = ProcedureOutcome::Kind;
    if (!ConnectionGuard::passes(m_terminal, m_download, m_prompter)) {
        emit finished(ProcedureOutcome::failed(
            m_terminal.isOpen() ? Kind::RefusedLine : Kind::LostLine,
            m_terminal.isOpen() ? m_download.busyText() : QStringLiteral("The line is not open.")));
    } else {
        m_refusal.clear();
        const int starts = m_starts;
        chooseAndStart();
        if (m_capturing) {
            m_textDumpActive = true;
            m_dumpIntoLog = m_starts == starts; // the dialog was cancelled: the open log takes it
            m_terminal.discardOutput();
            m_sender.sendPaced(ZorvProtocol::TextDump);
        } else {
            emit finished(ProcedureOutcome::failed(
                m_refusal.isEmpty() ? Kind::Cancelled : Kind::RefusedTarget,
                m_refusal.isEmpty() ? QStringLiteral("No file was chosen.") : m_refusal));
        }
    }
    m_terminal.requestFocus();
}

void CaptureControl::endTextDump() {
    if (!m_textDumpActive)
        return;
    m_textDumpActive = false;
    closeLogFile();
}

void CaptureControl::lineLost(const QString& reason) {
    if (!m_textDumpActive)
        return;
    m_textDumpActive = false;
    const bool intoLog = m_dumpIntoLog;
    if (!intoLog) {
        m_terminal.stopCapture();
        m_capturing = false;
        m_view.showCapture(false, QString());
    }
    QString cause = reason.trimmed();
    if (cause.endsWith(u'.'))
        cause.chop(1);
    QString told = QStringLiteral("The text dump into %1 was cut off. %2. The file holds %3 bytes.")
                       .arg(QDir::toNativeSeparators(m_path), cause)
                       .arg(QFileInfo(m_path).size());
    if (intoLog) // the user's own log: it goes on, and the loss is marked in it
        told += QStringLiteral(" The log stays open.");
    const ProcedureOutcome outcome =
        ProcedureOutcome::failed(ProcedureOutcome::Kind::LostLine, told);
    emit finished(outcome);
    // Told once the loss has been dealt with: the waiting for the device begins meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            m_prompter.message(outcome.reason, Prompter::Buttons::Ok, Prompter::Icon::Warning);
        },
        Qt::QueuedConnection);
}

void CaptureControl::captureFailed(const QString& message) {
    m_capturing = false;
    m_textDumpActive = false;
    m_view.showCapture(false, QString());
    const ProcedureOutcome outcome = ProcedureOutcome::failed(
        ProcedureOutcome::Kind::WriteError,
        message + QStringLiteral("\nThe capture was stopped: what arrived from here on is not "
                                 "in the file."));
    m_prompter.message(outcome.reason, Prompter::Buttons::Ok, Prompter::Icon::Warning);
    emit finished(outcome);
}
