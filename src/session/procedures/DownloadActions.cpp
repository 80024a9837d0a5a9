#include "DownloadActions.h"

#include "CommPort.h"
#include "ConnectionGuard.h"
#include "Download.h"
#include "FailureReport.h"
#include "FileKind.h"
#include "FlowControl.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "TerminalError.h"
#include "ZorvCommands.h"

#include <QFileInfo>

using Kind = ProcedureOutcome::Kind;

DownloadActions::DownloadActions(TerminalEngine& terminal, CommPort& port, Download& download,
                                 Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_port(port), m_download(download), m_prompter(prompter), m_view(view) {
}

void DownloadActions::transferData() {
    bool ended = false; // the download started, or its end was told
    const bool told = attempt(m_prompter, [&] {
        if (!ConnectionGuard::passes(m_terminal, m_download, m_prompter)) {
            ended = true;
            return m_download.notStarted(ProcedureOutcome::failed(
                m_terminal.isOpen() ? Kind::RefusedLine : Kind::LostLine,
                m_terminal.isOpen() ? m_download.busyText()
                                    : QStringLiteral("The line is not open.")));
        }
        // The download needs two speed switches: refused before the instrument is asked for
        // its data, rather than left at a speed that the line never takes.
        if (QString why; !m_terminal.canChangeSpeed(&why)) {
            ended = true;
            refuse(QStringLiteral("The download cannot run on this line. ") + why);
            return;
        }
        const auto target = chooseTarget();
        ended = true;
        if (target)
            m_download.start(*target);
    });
    if (!told && !ended)
        m_download.notStarted(ProcedureOutcome::failed(
            Kind::RefusedLine, QStringLiteral("The download could not start.")));
}

// An existing file is asked about, as a capture's is: the name offered is always the same, and
// one instrument's data must not silently take the place of another's. Yes replaces it only once
// the download is complete; No shows the dialog again; Cancel starts nothing.
std::optional<QString> DownloadActions::chooseTarget() {
    for (;;) {
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        // Transfer Data goes on past a failing step; only the dialog's cancel stops it.
        if (!chosen) {
            skippingFailure([&] { m_terminal.requestFocus(); });
            m_download.notStarted(
                ProcedureOutcome::failed(Kind::Cancelled, QStringLiteral("No file was chosen.")));
            return std::nullopt;
        }
        // Refused before the instrument is asked: once it sends, the download cannot be kept.
        if (const QString why = FileKind::writeRefusal(*chosen); !why.isEmpty()) {
            refuse(why + QStringLiteral(" Nothing was asked of the instrument."));
            return std::nullopt;
        }
        if (!QFileInfo(*chosen).isFile())
            return chosen;
        switch (m_prompter.message(QStringLiteral("Replace existing file - ") + *chosen +
                                       QStringLiteral("?"),
                                   Prompter::Buttons::YesNoCancel, Prompter::Icon::Question)) {
        case Prompter::Answer::Yes:
            return chosen;
        case Prompter::Answer::No:
            continue;
        default:
            m_terminal.requestFocus();
            m_download.notStarted(ProcedureOutcome::failed(
                Kind::Cancelled,
                QStringLiteral("%1 was kept: nothing was asked of the instrument.").arg(*chosen)));
            return std::nullopt;
        }
    }
}

void DownloadActions::refuse(const QString& why) {
    m_prompter.message(why, Prompter::Buttons::Ok, Prompter::Icon::Warning);
    m_download.notStarted(ProcedureOutcome::failed(Kind::RefusedTarget, why));
    m_terminal.requestFocus();
}

void DownloadActions::downloadSettingsByHand() {
    reportingFailures(m_prompter, [this] {
        if (m_download.underWay())
            return (void)m_prompter.message(m_download.busyText(), Prompter::Buttons::Ok,
                                            Prompter::Icon::Information);
        toDownloadSettings();
    });
}

void DownloadActions::receiveFileByHand() {
    reportingFailures(m_prompter, [this] {
        if (m_download.underWay())
            return (void)m_prompter.message(m_download.busyText(), Prompter::Buttons::Ok,
                                            Prompter::Icon::Information);
        m_port.setName(QStringLiteral("Com1"));
        // The Settings panel says what the line now has, or it would contradict the line.
        toDownloadSettings();
        m_prompter.message(
            QStringLiteral("Status of SaxComm1 = ") + m_terminal.lineSettings().toString() +
                QStringLiteral(" ; ") + QString::number(int(m_terminal.flowControl())) +
                QStringLiteral(" ; ") +
                (m_terminal.isOpen() ? QStringLiteral("True") : QStringLiteral("False")),
            Prompter::Buttons::Ok, Prompter::Icon::None);
        if (!m_terminal.isOpen()) // no use naming a file that cannot be received
            throw TerminalError(TerminalError::PortNotOpen,
                                QStringLiteral("Cannot receive a file: the line is not open"));
        if (const auto chosen = m_prompter.saveFile({ReceiveTitle, ReceiveFilter, DialogFileName}))
            m_terminal.receiveInto(*chosen);
    });
}

void DownloadActions::toDownloadSettings() {
    m_terminal.switchLineSettings(ZorvProtocol::DownloadSettings);
    m_terminal.switchFlowControl(FlowControl::None);
    m_view.showLineSettings(m_terminal.lineSettings().toString());
}
