// Line events and the clearing of the status panel.
#include "SessionWindow.h"

LineEventHandler& SessionWindow::lineEvents() {
    if (!m_lineEvents)
        m_lineEvents = std::make_unique<LineEventHandler>(
            *SaxComm1, *this, *m_prompter, responder(), m_timer2, [this] { showLineState(); });
    return *m_lineEvents;
}

void SessionWindow::SaxComm1_LineEvent() {
    guarded([this] { lineEvents().onLineEvent(); });
}

void SessionWindow::Timer2_Timer() {
    lineEvents().timer2Tick();
}
