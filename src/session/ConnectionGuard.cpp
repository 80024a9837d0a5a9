#include "ConnectionGuard.h"

#include "Prompter.h"
#include "SaxComm.h"

bool ConnectionGuard::passes(const SaxComm& comm, Prompter& prompter) {
    if (!comm.lineOpen()) {
        prompter.message(Message, Prompter::Buttons::Ok, Prompter::Icon::None);
        return false;
    }
    if (comm.receiving()) {
        prompter.message(SaxComm::DownloadRunning, Prompter::Buttons::Ok,
                         Prompter::Icon::Information);
        return false;
    }
    return true;
}
