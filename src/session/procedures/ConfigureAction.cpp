/*
 * Runs the Configure ZORV action. After the connection guard and a check that the sensor type is
 * ZORV, it asks the instrument for its serial number and puts it into the shared deployment
 * parameters. It then lets the view's dialog edit those parameters. On Send, the date, time,
 * interval and serial lines go out in that order, then LOG after a 0.4 s pause.
 */
#include "ConfigureAction.h"

#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "DeploymentParameters.h"
#include "DeploymentText.h"
#include "Download.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "SerialNumberReader.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

QString ConfigureAction::querySerialNumber() {
    // Only what arrives from now on is the answer: the screen may still hold an earlier
    // reply or the echo of an earlier "NEPH.SN= ", and those must not be read.
    const QByteArray reply = m_terminal.collectWhile([this] {
        m_sender.sendPaced(ZorvProtocol::NephSnQuery);
        m_terminal.pause(150);
    });
    return QString::fromLatin1(reply);
}

void ConfigureAction::run() {
    reportingFailures(m_prompter, [this] { configure(); });
}

void ConfigureAction::configure() {
    if (!ConnectionGuard::passes(m_terminal, m_download, m_prompter))
        return;
    // The comparison is exact: an empty type, before start-up ends, is refused too.
    if (m_sensorType != u"ZORV") {
        m_prompter.message(QStringLiteral("Command not valid for Sensor Type selected"),
                           Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    // Written into the shared parameters before the dialog, so the dialog starts from the number
    // just read.
    m_deployment.nephSerialNumber = SerialNumberReader::fromReply(querySerialNumber());
    switch (m_view.askDeployment(m_deployment)) {
    case DeploymentOutcome::Send:
        sendDeployment();
        m_terminal.requestFocus();
        m_terminal.showEnd();
        break;
    case DeploymentOutcome::Cancelled:
        m_terminal.requestFocus();
        break;
    case DeploymentOutcome::Closed: // the close box moves no focus
        break;
    }
}

void ConfigureAction::sendDeployment() {
    const DeploymentParameters& d = m_deployment;
    m_sender.sendDeploymentLine(DeploymentText::startDateLine(d.startDate));
    m_sender.sendDeploymentLine(DeploymentText::startTimeLine(d.startTime));
    m_sender.sendDeploymentLine(DeploymentText::intervalLine(d.sampleInterval));
    m_sender.sendDeploymentLine(DeploymentText::serialLine(d.nephSerialNumber));
    // LOG goes out only after a pause, once the four deployment lines have been sent.
    CommandSender::waitWithoutEvents(0.4);
    m_sender.sendDeploymentLine(ZorvProtocol::Log);
}
