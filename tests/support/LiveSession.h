#pragma once

#include "Clock.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "ViewRecorder.h"
#include "WakeWindow.h"
#include "ZorvProtocol.h"

#include <QObject>
#include <memory>

// A session on a real line (COM1, which the test maps to the simulator's pseudo-terminal, or
// to a device server before it when given the lines that open one), with a scripted user and a
// recording view that shows a real wake window.
class LiveSession : public ViewRecorder {
public:
    ScriptedPrompter prompter;
    SystemClock clock;
    Session session;
    TerminalControl& comm = session.terminal();
    SessionState& state = session.state();
    CaptureControl& capture = session.capture();
    PromptResponder& responder = session.responder();
    std::unique_ptr<WakeWindow> wake;
    bool finished = false;
    bool finishedOk = false;
    QString finishMessage;

    explicit LiveSession(TerminalControl::LineFactory lines = {})
        : session(prompter, clock, std::move(lines)) {
        session.setView(this);
        QObject::connect(&comm, &TerminalControl::receiveFinished, &comm,
                         [this](bool ok, const QString& message) {
                             finished = true;
                             finishedOk = ok;
                             finishMessage = message;
                         });
    }
    ~LiveSession() override { session.setView(nullptr); }

    // Opens COM1 at the instrument's console speed and installs the prompt list.
    void open() {
        comm.setCommPort(QStringLiteral("COM1"));
        comm.setSettings(ZorvProtocol::NormalSettings);
        comm.setHandshaking(0);
        comm.setLineOpen(true);
        comm.setTriggerDelimiter(ZorvProtocol::TriggerDelimiter);
        comm.setTriggerList(ZorvProtocol::TriggerList);
    }

    // Failures that reached the user as warnings: none is expected in a clean run.
    QStringList failures() const {
        QStringList texts;
        for (const auto& m : prompter.messages)
            if (m.icon == Prompter::Icon::Warning)
                texts << m.text;
        return texts;
    }

    void showWakeWindow() override {
        ViewRecorder::showWakeWindow();
        if (!wake) {
            wake = std::make_unique<WakeWindow>();
            QObject::connect(wake.get(), &WakeWindow::wakeRequested, &session, &Session::wake);
        }
        wake->show();
    }
};
