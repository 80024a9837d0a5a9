/*
 * Lets an instrument command run only while the line is open and no download is receiving.
 * Otherwise it tells the user which of the two is wrong and returns false.
 */
#include "ConnectionGuard.h"

#include "Prompter.h"
#include "TerminalEngine.h"

bool ConnectionGuard::passes(const TerminalEngine& terminal, Prompter& prompter) {
    if (!terminal.isOpen()) {
        prompter.message(Message, Prompter::Buttons::Ok, Prompter::Icon::None);
        return false;
    }
    // The closed-line check comes first, so a closed line never reports a download.
    if (terminal.receiving()) {
        prompter.message(TerminalEngine::DownloadRunning, Prompter::Buttons::Ok,
                         Prompter::Icon::Information);
        return false;
    }
    return true;
}
