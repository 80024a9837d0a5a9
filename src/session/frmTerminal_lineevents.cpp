// Line events and the clearing of the status panel.
#include "frmTerminal.h"

void frmTerminal::SaxComm1_LineEvent() {
    // Reports the line's events (to come).
}

void frmTerminal::Timer2_Timer() {
    // Clears the status panel (to come).
}
