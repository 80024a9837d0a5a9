#pragma once

#include "FakeClock.h"
#include "MemoryWire.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "ViewRecorder.h"

// A session over an in-memory line, with a scripted user, a clock that stands still and a
// recording view: the program's procedures and wiring without the window. It starts as the
// program does, from the settings store, and connects with the connection toggle; what that
// sent, showed and asked is forgotten before the test begins.
struct SessionFixture {
    MemoryWire wire; // before the session: it outlives every line the session opens
    ScriptedPrompter prompter;
    FakeClock clock;
    ViewRecorder view;
    Session session{prompter, clock, wire.factory()};
    TerminalEngine& terminal = session.terminal();
    CaptureControl& capture = session.capture();
    Download& download = session.download();
    DownloadActions& downloadActions = session.downloadActions();

    explicit SessionFixture(bool open = true) {
        session.setView(&view);
        session.startUp();
        if (open)
            session.toggleConnection();
        wire.clearSent();
        view.log.clear();
        prompter.messages.clear();
    }
};
