#pragma once

#include "FakeClock.h"
#include "MemoryWire.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "SessionWindow.h"

// The session window over an in-memory line (or, for end-to-end tests, the real serial
// line), with a scripted user and a clock that stands where the test puts it. Ending the
// program is counted, not done.
struct WindowFixture {
    enum class Line { InMemory, Serial };

    MemoryWire wire;
    ScriptedPrompter prompter;
    FakeClock clock;
    Session session;
    SessionWindow window{session};
    int ended = 0;

    explicit WindowFixture(Line line = Line::InMemory)
        : session(prompter, clock,
                  line == Line::InMemory ? wire.factory() : TerminalEngine::LineFactory{}) {
        session.setProgramEnder([this] { ++ended; });
    }
};
