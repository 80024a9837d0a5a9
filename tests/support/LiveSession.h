#pragma once

#include "AppSettings.h"
#include "Clock.h"
#include "QuietLine.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "ViewRecorder.h"
#include "WaitUntil.h"
#include "ZorvCommands.h"
#include "ZorvPrompts.h"

#include <QObject>
#include <functional>

// A session on a real line (COM1, which the test maps to the simulator's pseudo-terminal, or
// to a device server in front of it), with a scripted user and a recording view.
class LiveSession : public ViewRecorder {
public:
    ScriptedPrompter prompter;
    SystemClock clock;
    Session session;
    TerminalEngine& terminal = session.terminal();
    CaptureControl& capture = session.capture();
    Download& download = session.download();
    DownloadActions& downloadActions = session.downloadActions();
    bool finished = false;
    bool finishedOk = false;
    QString finishMessage;

    // The lines are those the program makes for each device unless a factory says otherwise
    // (a benchmark's).
    explicit LiveSession(TerminalEngine::LineFactory lines = {})
        : session(prompter, clock, std::move(lines)) {
        session.setView(this);
        QObject::connect(&terminal, &TerminalEngine::receiveFinished, &terminal,
                         [this](bool ok, const QString& message) {
                             finished = true;
                             finishedOk = ok;
                             finishMessage = message;
                         });
    }
    ~LiveSession() override { session.setView(nullptr); }

    // Starts as the program does, with the instrument's console speed stored as the user's
    // line settings, connects with the connection toggle, and waits until the instrument has
    // answered each carriage return of the connect sequence with its prompt; false when it
    // did not (seen() tells what happened instead).
    bool open() {
        AppSettings::saveProperties(ZorvProtocol::ConsoleSettings, QStringLiteral("COM1"), 1,
                                    false);
        session.startUp();
        session.toggleConnection();
        const QString prompt = QStringLiteral("ZORV>"); // zorv-sim's console prompt
        return waitForDialogue(
            [&] {
                return terminal.screenText().count(prompt) >=
                       int(ZorvProtocol::ConnectSequence.size());
            },
            5000);
    }

    // Failures that reached the user as warnings: none is expected in a clean run.
    QStringList failures() const { return prompter.warnings(); }

    // Waits until done() holds, at most timeoutMs; a warning to the user ends the wait at once.
    bool waitFor(const std::function<bool()>& done, int timeoutMs) const {
        return waitUntil(done, timeoutMs, [this] { return !prompter.warnings().isEmpty(); });
    }

    // Waits, as waitFor does, for a step of the instrument's dialogue (a question and its
    // answer, up to the receive); that also ends when the dialogue has stalled (QuietLine).
    bool waitForDialogue(const std::function<bool()>& done, int timeoutMs) const {
        return waitUntil(done, timeoutMs,
                         [this] { return !prompter.warnings().isEmpty() || m_quiet.stalled(); });
    }

    // What a test shows when a step did not come: the warnings, how the download ended, and
    // the end of the screen.
    QString seen() const {
        QString text = QStringLiteral("warnings: [%1]").arg(failures().join(QStringLiteral("; ")));
        if (finished)
            text += QStringLiteral("; download %1: %2")
                        .arg(finishedOk ? QStringLiteral("done") : QStringLiteral("failed"),
                             finishMessage);
        if (m_quiet.stalled())
            text += QStringLiteral("; the line has been quiet for %1 ms").arg(m_quiet.quietMs());
        return text + QStringLiteral("; screen ends: ") + terminal.screenText().right(300);
    }

private:
    QuietLine m_quiet{terminal};
};
