#include "ConnectionGuard.h"

#include "Prompter.h"
#include "SaxComm.h"

bool ConnectionGuard::passes(const SaxComm& comm, Prompter& prompter) {
    if (comm.lineOpen())
        return true;
    prompter.message(Message, Prompter::Buttons::Ok, Prompter::Icon::None);
    return false;
}
