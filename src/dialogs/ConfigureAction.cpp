/*
 * Runs the Configure ZORV button. run checks that a line is open and that the sensor type is ZORV,
 * then asks for the serial number through querySerialNumber. It stores what SerialNumberReader
 * makes of the reply in module1() and hands a deployment dialog to showDialog. A TerminalError
 * along the way is shown as a warning and ends the action before the dialog.
 */
#include "ConfigureAction.h"

#include "CommandSender.h"
#include "DeploymentDialog.h"
#include "Line.h"
#include "Module1.h"
#include "Prompter.h"
#include "SerialNumberReader.h"
#include "SessionState.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

#include <QByteArray>
#include <QPointer>

ConfigureAction::ConfigureAction(TerminalControl& comm, CommandSender& sender, SessionState& state,
                                 Prompter& prompter, QWidget* dialogParent)
    : showDialog([](DeploymentDialog& dialog) { dialog.exec(); }), m_comm(comm), m_sender(sender),
      m_state(state), m_prompter(prompter), m_dialogParent(dialogParent) {}

QString ConfigureAction::querySerialNumber() {
    // Only what arrives from now on is the answer: the screen may still hold an earlier
    // reply or the echo of an earlier "NEPH.SN= ", and those must not be read.
    QByteArray reply;
    QMetaObject::Connection listening;
    // Without a line nothing is collected, and the reply is empty.
    if (Line* line = m_comm.line())
        listening = QObject::connect(line, &Line::received,
                                     [&reply](const QByteArray& bytes) { reply += bytes; });
    try {
        m_sender.charToZORV(ZorvProtocol::NephSnQuery);
        m_comm.setPauseMs(150);
    } catch (...) {
        QObject::disconnect(listening);
        throw;
    }
    QObject::disconnect(listening);
    // Latin-1 turns each received byte into exactly one character, whatever its value.
    return QString::fromLatin1(reply);
}

void ConfigureAction::run() {
    if (!m_comm.lineOpen()) {
        m_prompter.message(
            QStringLiteral("These options are not available until a Terminal session is Connected"),
            Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    if (m_state.SensorType != u"ZORV") {
        m_prompter.message(QStringLiteral("Command not valid for Sensor Type selected"),
                           Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    try {
        // A failure in either the query or the reading of the reply lands in the catch below, and
        // the dialog is then not shown.
        module1().NephSerialNumber = SerialNumberReader::fromReply(querySerialNumber());
    } catch (const TerminalError& e) {
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
        return;
    }
    DeploymentDialog dialog(m_comm, m_sender, m_prompter, m_dialogParent);
    showDialog(dialog);
}
