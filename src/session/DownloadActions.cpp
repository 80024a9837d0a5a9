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
    : m_terminal(terminal), m_port(port), m_sender(sender), m_prompter(prompter), m_view(view) {}

void DownloadActions::transferData() {
    reportingFailures(m_prompter, [this] {
        // Each check below returns before anything is sent to the instrument.
        if (!ConnectionGuard::passes(m_terminal, m_prompter))
            return;
        // The download needs two speed switches: refused before the instrument is asked for
        // its data, rather than left at a speed that the line never takes.
        if (QString why; !m_terminal.canChangeSpeed(&why)) {
            m_prompter.message(QStringLiteral("The download cannot run on this line. ") + why,
                               Prompter::Buttons::Ok, Prompter::Icon::Warning);
            m_terminal.requestFocus();
            return;
        }
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        // Transfer Data goes on past a failing step; only the dialog's cancel stops it.
        if (!chosen) {
            // The focus request goes through skippingFailure, so a failure there is not reported.
            skippingFailure([&] { m_terminal.requestFocus(); });
            return;
        }
        // Refused before the instrument is asked: once it sends, the download cannot be kept.
        if (const QString why = FileKind::writeRefusal(*chosen); !why.isEmpty()) {
            m_prompter.message(why + QStringLiteral(" Nothing was asked of the instrument."),
                               Prompter::Buttons::Ok, Prompter::Icon::Warning);
            m_terminal.requestFocus();
            return;
        }
        m_file = *chosen;
        m_armed = true;
        m_begun = false;
        m_announcedBytes.reset(); // until the instrument says
        skippingFailure([&] { m_sender.sendPaced(ZorvProtocol::ReadData); });
    });
}

void DownloadActions::downloadSettingsByHand() {
    reportingFailures(m_prompter, [this] { toDownloadSettings(); });
}

void DownloadActions::receiveFileByHand() {
    reportingFailures(m_prompter, [this] {
        // The new port name takes effect only at the next open. This line is not reopened here.
        m_port.setName(QStringLiteral("Com1"));
        m_terminal.switchLineSettings(ZorvProtocol::DownloadSettings);
        m_terminal.switchFlowControl(FlowControl::None);
        // The report shows the line settings, the flow control as its number, and the open state
        // as True or False.
        m_prompter.message(
            QStringLiteral("Status of SaxComm1 = ") + m_terminal.lineSettings().toString() +
                QStringLiteral(" ; ") + QString::number(int(m_terminal.flowControl())) +
                QStringLiteral(" ; ") +
                (m_terminal.isOpen() ? QStringLiteral("True") : QStringLiteral("False")),
            Prompter::Buttons::Ok, Prompter::Icon::None);
        // The throw ends the lambda before the save dialog opens.
        if (!m_terminal.isOpen()) // no use naming a file that cannot be received
            throw TerminalError(TerminalError::PortNotOpen,
                                QStringLiteral("Cannot receive a file: the line is not open"));
        // A cancelled save dialog receives nothing.
        if (const auto chosen = m_prompter.saveFile({ReceiveTitle, ReceiveFilter, DialogFileName}))
            m_terminal.receiveInto(*chosen);
    });
}

void DownloadActions::toDownloadSettings() {
    m_terminal.switchLineSettings(ZorvProtocol::DownloadSettings);
    m_terminal.switchFlowControl(FlowControl::None);
    // m_begun copies m_armed, so only a download armed by transferData counts as begun. A switch
    // made by hand does not.
    m_begun = m_armed;
    showLineSettings();
}

void DownloadActions::lineLost() {
    // If nothing was armed, the line settings are left as they are.
    if (!m_armed)
        return;
    disarm();
    m_terminal.switchLineSettings(ZorvProtocol::NormalSettings);
}

void DownloadActions::toConsoleSettings() {
    m_terminal.switchLineSettings(ZorvProtocol::NormalSettings);
    showLineSettings();
}

void DownloadActions::showLineSettings() {
    m_view.showLineSettings(m_terminal.lineSettings().toString());
}
