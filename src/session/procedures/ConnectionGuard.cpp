/*
 * Gates the commands that use the line. A closed line is checked first, then a download holding
 * the line. Each refusal shows one message and gives false, so the caller sends nothing.
 */
#include "ConnectionGuard.h"

#include "Download.h"
#include "Prompter.h"
#include "TerminalEngine.h"

bool ConnectionGuard::passes(const TerminalEngine& terminal, const Download& download,
                             Prompter& prompter) {
    if (!terminal.isOpen()) {
        prompter.message(Message, Prompter::Buttons::Ok, Prompter::Icon::None);
        return false;
    }
    if (download.underWay()) {
        prompter.message(download.busyText(), Prompter::Buttons::Ok, Prompter::Icon::Information);
        return false;
    }
    return true;
}
