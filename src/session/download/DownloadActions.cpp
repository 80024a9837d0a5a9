#include "DownloadActions.h"

#include "CommPort.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "FailureReport.h"
#include "FileKind.h"
#include "FlowControl.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "TerminalError.h"
#include "ZorvCommands.h"

DownloadActions::DownloadActions(TerminalEngine& terminal, CommPort& port, CommandSender& sender,
                                 Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_port(port), m_sender(sender), m_prompter(prompter), m_view(view) {
    // Every receive the terminal finishes comes here, including ones started by hand, which
    // received() ignores while nothing is armed.
    connect(&m_terminal, &TerminalEngine::receiveFinished, this, &DownloadActions::received);
}

void DownloadActions::transferData() {
    using Kind = ProcedureOutcome::Kind;
    const bool told = attempt(m_prompter, [this] {
        if (!ConnectionGuard::passes(m_terminal, m_prompter))
            return emit finished(ProcedureOutcome::failed(
                m_terminal.isOpen() ? Kind::RefusedLine : Kind::LostLine,
                m_terminal.isOpen() ? TerminalEngine::DownloadRunning
                                    : QStringLiteral("The line is not open.")));
        // The download needs two speed switches: refused before the instrument is asked for
        // its data, rather than left at a speed that the line never takes.
        if (QString why; !m_terminal.canChangeSpeed(&why)) {
            refuse(Kind::RefusedLine,
                   QStringLiteral("The download cannot run on this line. ") + why);
            m_terminal.requestFocus();
            return;
        }
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        // Transfer Data goes on past a failing step; only the dialog's cancel stops it.
        if (!chosen) {
            // The cancel still restores focus, as a step whose failure is skipped, and then ends
            // the procedure as Cancelled.
            skippingFailure([&] { m_terminal.requestFocus(); });
            return emit finished(
                ProcedureOutcome::failed(Kind::Cancelled, QStringLiteral("No file was chosen.")));
        }
        // Refused before the instrument is asked: once it sends, the download cannot be kept.
        if (const QString why = FileKind::writeRefusal(*chosen); !why.isEmpty()) {
            refuse(Kind::RefusedTarget,
                   why + QStringLiteral(" Nothing was asked of the instrument."));
            m_terminal.requestFocus();
            return;
        }
        m_file = *chosen;
        m_armed = true;
        m_begun = false;
        m_announcedBytes.reset(); // until the instrument says
        m_received.reset();
        // A failing send is skipped and the download stays armed; it then ends through giveUp,
        // lineLost or backAtConsole.
        skippingFailure([&] { m_sender.sendPaced(ZorvProtocol::ReadData); });
    });
    // If the attempt gives false before anything was armed, finished still goes out as a line
    // refusal.
    if (!told && !m_armed)
        emit finished(ProcedureOutcome::failed(Kind::RefusedLine,
                                               QStringLiteral("The download could not start.")));
}

// The user is warned with the same text that finished carries; callers return right after.
void DownloadActions::refuse(ProcedureOutcome::Kind kind, const QString& why) {
    m_prompter.message(why, Prompter::Buttons::Ok, Prompter::Icon::Warning);
    emit finished(ProcedureOutcome::failed(kind, why));
}

void DownloadActions::received(bool ok, const QString& message) {
    if (!m_armed)
        return; // a receive by hand
    // A later receive overwrites an earlier outcome: only the last one counts.
    m_received = ok ? ProcedureOutcome::done(message)
                    : ProcedureOutcome::failed(ProcedureOutcome::Kind::ShortTransfer, message);
}

void DownloadActions::stepFailed(ProcedureOutcome::Kind kind, const QString& why) {
    // Only the first failure is kept, and only when no receive ended first, so the receive's own
    // result wins.
    if (m_armed && !m_received)
        m_received = ProcedureOutcome::failed(kind, why);
}

void DownloadActions::backAtConsole() {
    // If the instrument comes back without any receive ending, m_received is empty and the outcome
    // is ShortTransfer. The value is cleared so the next download starts empty; disarm is not
    // called here.
    emit finished(m_received.value_or(ProcedureOutcome::failed(
        ProcedureOutcome::Kind::ShortTransfer,
        QStringLiteral("The instrument went back to 9600 baud without sending data."))));
    m_received.reset();
}

void DownloadActions::giveUp() {
    // Only an armed download can be given up; a second call does nothing.
    if (!m_armed)
        return;
    disarm();
    m_received.reset();
    emit finished(ProcedureOutcome::failed(
        ProcedureOutcome::Kind::Cancelled,
        QStringLiteral("The download was given up before the instrument began it.")));
}

void DownloadActions::downloadSettingsByHand() {
    reportingFailures(m_prompter, [this] { toDownloadSettings(); });
}

void DownloadActions::receiveFileByHand() {
    reportingFailures(m_prompter, [this] {
        // The hand tool always names Com1 and sets the download settings before showing them; the
        // flow control is shown as its integer value.
        m_port.setName(QStringLiteral("Com1"));
        m_terminal.switchLineSettings(ZorvProtocol::DownloadSettings);
        m_terminal.switchFlowControl(FlowControl::None);
        m_prompter.message(
            QStringLiteral("Status of SaxComm1 = ") + m_terminal.lineSettings().toString() +
                QStringLiteral(" ; ") + QString::number(int(m_terminal.flowControl())) +
                QStringLiteral(" ; ") +
                (m_terminal.isOpen() ? QStringLiteral("True") : QStringLiteral("False")),
            Prompter::Buttons::Ok, Prompter::Icon::None);
        if (!m_terminal.isOpen()) // no use naming a file that cannot be received
            throw TerminalError(TerminalError::PortNotOpen,
                                QStringLiteral("Cannot receive a file: the line is not open"));
        // A cancelled dialog receives nothing.
        if (const auto chosen = m_prompter.saveFile({ReceiveTitle, ReceiveFilter, DialogFileName}))
            m_terminal.receiveInto(*chosen);
    });
}

void DownloadActions::toDownloadSettings() {
    m_terminal.switchLineSettings(ZorvProtocol::DownloadSettings);
    m_terminal.switchFlowControl(FlowControl::None);
    // begun copies armed: from the hand tool, with nothing armed, it stays false.
    m_begun = m_armed;
    showLineSettings();
}

void DownloadActions::lineLost(const QString& reason) {
    if (!m_armed)
        return;
    disarm();
    m_received.reset();
    // Told before the line is set again, which may fail on a line that is gone.
    emit finished(ProcedureOutcome::failed(ProcedureOutcome::Kind::LostLine, reason));
    // The line goes back to the console settings so that the next Connect speaks at the
    // instrument's console speed.
    m_terminal.switchLineSettings(ZorvProtocol::NormalSettings);
}

void DownloadActions::toConsoleSettings() {
    // This neither disarms nor clears begun; the caller does that.
    m_terminal.switchLineSettings(ZorvProtocol::NormalSettings);
    showLineSettings();
}

void DownloadActions::showLineSettings() {
    m_view.showLineSettings(m_terminal.lineSettings().toString());
}
