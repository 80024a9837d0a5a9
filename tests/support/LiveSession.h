#pragma once

#include "AppSettings.h"
#include "Clock.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "ViewRecorder.h"
#include "ZorvProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

// A session on a real line (COM1, which the test maps to the simulator's pseudo-terminal, or
// to a device server in front of it), with a scripted user and a recording view.
class LiveSession : public ViewRecorder {
public:
    ScriptedPrompter prompter;
    SystemClock clock;
    Session session;
    TerminalEngine& comm = session.terminal();
    CaptureControl& capture = session.capture();
    DownloadActions& download = session.download();
    bool finished = false;
    bool finishedOk = false;
    QString finishMessage;

    // The lines are those the program makes for each device unless a factory says otherwise
    // (a benchmark's).
    explicit LiveSession(TerminalEngine::LineFactory lines = {})
        : session(prompter, clock, std::move(lines)) {
        session.setView(this);
        QObject::connect(&comm, &TerminalEngine::receiveFinished, &comm,
                         [this](bool ok, const QString& message) {
                             finished = true;
                             finishedOk = ok;
                             finishMessage = message;
                         });
    }
    ~LiveSession() override { session.setView(nullptr); }

    // Starts as the program does, with the instrument's console speed stored as the user's
    // line settings, connects with the connection toggle, and waits until the instrument has
    // answered each carriage return of the connect sequence with its prompt.
    void open() {
        AppSettings::saveProperties(ZorvProtocol::NormalSettings, QStringLiteral("COM1"), 1, false);
        session.startUp();
        session.toggleConnection();
        const QString prompt = QString::fromLatin1(ZorvProtocol::ConsolePrompt);
        const QDeadlineTimer deadline(5000);
        while (comm.screenText().count(prompt) < int(ZorvProtocol::ConnectSequence.size()) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Failures that reached the user as warnings: none is expected in a clean run.
    QStringList failures() const {
        QStringList texts;
        for (const auto& m : prompter.messages)
            if (m.icon == Prompter::Icon::Warning)
                texts << m.text;
        return texts;
    }
};
