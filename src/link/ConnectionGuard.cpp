/*
 * Lets a command through only when the line is open and no download is receiving; a closed line is
 * reported first, each refusal with its own message.
 */
#include "ConnectionGuard.h"

#include "Prompter.h"
#include "TerminalControl.h"

bool ConnectionGuard::passes(const TerminalControl& terminal, Prompter& prompter) {
    if (!terminal.lineOpen()) {
        prompter.message(Message, Prompter::Buttons::Ok, Prompter::Icon::None);
        return false;
    }
    if (terminal.receiving()) {
        prompter.message(TerminalControl::DownloadRunning, Prompter::Buttons::Ok,
                         Prompter::Icon::Information);
        return false;
    }
    return true;
}
