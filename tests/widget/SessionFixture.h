#pragma once

#include "CaptureControl.h"
#include "CommandSender.h"
#include "MemoryWire.h"
#include "PromptResponder.h"
#include "ScriptedPrompter.h"
#include "SessionState.h"
#include "TerminalControl.h"
#include "ViewRecorder.h"

// The session's automatic procedures on a real terminal control over an in-memory line,
// with a scripted user and a recording window.
struct SessionFixture {
    MemoryWire wire;
    TerminalControl comm{nullptr, wire.factory()};
    CommandSender sender{comm};
    SessionState state;
    ViewRecorder view;
    ScriptedPrompter prompter;
    CaptureControl capture{comm, sender, state, view, prompter};
    PromptResponder responder{comm, sender, state, view, prompter, capture};

    explicit SessionFixture(bool open = true) {
        comm.setSettings(QStringLiteral("57600,n,8,1"));
        comm.setHandshaking(1);
        if (open)
            comm.setLineOpen(true);
    }
};
