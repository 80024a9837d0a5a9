// Line events and the clearing of the status panel.
#include "frmTerminal.h"

LineEventHandler& frmTerminal::lineEvents() {
    if (!m_lineEvents)
        m_lineEvents = std::make_unique<LineEventHandler>(
            *SaxComm1, *this, *m_prompter, responder(), m_timer2, [this] { showLineState(); });
    return *m_lineEvents;
}

void frmTerminal::SaxComm1_LineEvent() {
    guarded([this] { lineEvents().onLineEvent(); });
}

void frmTerminal::Timer2_Timer() {
    lineEvents().timer2Tick();
}
