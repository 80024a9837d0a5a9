#pragma once

#include "CaptureControl.h"
#include "CommandSender.h"
#include "PromptResponder.h"
#include "ScriptedPrompter.h"
#include "SessionState.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ViewRecorder.h"
#include "WakeWindow.h"
#include "ZorvProtocol.h"

#include <QObject>
#include <memory>

// The session's automatic procedures on the real control and the real serial line (COM1,
// mapped to the simulator's pseudo-terminal), wired the way the session window wires them.
class LiveSession : public ViewRecorder {
public:
    TerminalControl comm;
    CommandSender sender{comm};
    SessionState state;
    ScriptedPrompter prompter;
    CaptureControl capture{comm, sender, state, *this, prompter};
    PromptResponder responder{comm, sender, state, *this, prompter, capture};
    std::unique_ptr<WakeWindow> wake;
    QStringList failures; // failures of the control that a handler left unhandled
    bool finished = false;
    bool finishedOk = false;
    QString finishMessage;

    LiveSession() {
        QObject::connect(&comm, &TerminalControl::TriggerMatched, &comm, [this] {
            try {
                responder.onTriggerMatched();
            } catch (const TerminalError& e) {
                failures << e.text();
            }
        });
        QObject::connect(&comm, &TerminalControl::receiveFinished, &comm,
                         [this](bool ok, const QString& message) {
                             finished = true;
                             finishedOk = ok;
                             finishMessage = message;
                         });
    }

    // Opens COM1 at the instrument's console speed and installs the prompt list.
    void open() {
        comm.setCommPort(QStringLiteral("COM1"));
        comm.setSettings(ZorvProtocol::NormalSettings);
        comm.setHandshaking(0);
        comm.setLineOpen(true);
        comm.setTriggerDelimiter(ZorvProtocol::TriggerDelimiter);
        comm.setTriggerList(ZorvProtocol::TriggerList);
    }

    void showWakeWindow() override {
        ViewRecorder::showWakeWindow();
        if (!wake)
            wake = std::make_unique<WakeWindow>(comm);
        wake->show();
    }
};
