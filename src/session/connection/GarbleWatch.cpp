/*
 * Feeds received bytes and line events to GarbleCheck while watching, and acts on its verdict in
 * judge(): an undecided check waits, enough clean text stops the watching, and garbage is told
 * once through the terminal, the Status panel and the garbled signal.
 */
#include "GarbleWatch.h"

#include "SessionView.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

GarbleWatch::GarbleWatch(TerminalEngine& terminal, SessionView& view)
    : m_terminal(terminal), m_view(view) {
    setObjectName(QStringLiteral("garbleWatch"));
}

QString GarbleWatch::message(const LineSettings& line) {
    return QStringLiteral("What arrives looks garbled: is the line speed right? The line is at "
                          "%1; the instrument's console speaks %2.")
        .arg(line.toString(), ZorvProtocol::ConsoleSettings);
}

void GarbleWatch::restart() {
    // A fresh check and an empty told text, so an earlier verdict does not carry over.
    m_check.reset();
    m_watching = true;
    m_told.clear();
}

void GarbleWatch::stop() {
    m_watching = false;
    m_told.clear();
}

void GarbleWatch::heard(const QByteArray& bytes) {
    if (!m_watching)
        return;
    m_check.feed(bytes);
    judge();
}

void GarbleWatch::lineEvent(LineEvent event) {
    if (!m_watching)
        return;
    m_check.lineEvent(event);
    judge();
}

void GarbleWatch::judge() {
    switch (m_check.verdict()) {
    case GarbleCheck::Verdict::Undecided:
        return;
    case GarbleCheck::Verdict::Clean:
        // Clean text keeps the watch going until the sample reaches RestAfterBytes: at 40 bytes it
        // goes on, at 64 it rests.
        if (m_check.sample() >= RestAfterBytes)
            m_watching = false;
        return;
    case GarbleCheck::Verdict::Garbled:
        break;
    }
    m_watching = false; // once: until the next connect or change of the settings
    // The message names the line's settings at the moment of the verdict.
    m_told = message(m_terminal.lineSettings());
    m_terminal.showNote(m_told);
    m_view.showStatus(m_told);
    emit garbled(m_told);
}
