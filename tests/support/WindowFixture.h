#pragma once

#include "FakeClock.h"
#include "MemoryWire.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "SessionWindow.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

// The session window over an in-memory line (or, for end-to-end tests, the real serial
// line), with a scripted user and a clock that stands where the test puts it. Ending the
// program is counted, not done. The window's parts are found by their design names.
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

    // A menu item or a toolbar button.
    QAction* action(const QString& name) const { return window.findChild<QAction*>(name); }
    QPushButton* button(const QString& name) const { return window.findChild<QPushButton*>(name); }
    // The text of a status bar panel: "Status", "Settings" or "ConnectTime".
    QString panel(const QString& name) const {
        const auto* label = window.findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<no panel %1>").arg(name);
    }
};
