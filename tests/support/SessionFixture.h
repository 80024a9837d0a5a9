#pragma once

#include "FakeClock.h"
#include "MemoryWire.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "ViewRecorder.h"

// A session over an in-memory line, with a scripted user, a clock that stands still and a
// recording view: the program's procedures and wiring without the window.
struct SessionFixture {
    MemoryWire wire; // before the session: it outlives every line the session opens
    ScriptedPrompter prompter;
    FakeClock clock;
    ViewRecorder view;
    Session session{prompter, clock, wire.factory()};
    TerminalControl& comm = session.terminal();
    SessionState& state = session.state();
    CaptureControl& capture = session.capture();
    PromptResponder& responder = session.responder();

    explicit SessionFixture(bool open = true) {
        session.setView(&view);
        comm.setSettings(QStringLiteral("57600,n,8,1"));
        comm.setHandshaking(1);
        if (open)
            comm.setLineOpen(true);
    }
};
