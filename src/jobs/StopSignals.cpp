/*
 * Turns SIGINT and SIGTERM into a Qt signal. The handler only writes the signal's number as one
 * byte to a non-blocking pipe; a QSocketNotifier on the pipe's read end then emits stopAsked from
 * the event loop.
 */
#include "StopSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeEnds[2] = {-1, -1};

void caught(int signal) {
    const char byte = char(signal);
    (void)!::write(pipeEnds[1], &byte, 1);
    std::signal(signal, SIG_DFL); // the next one ends the program
}
} // namespace

StopSignals::StopSignals() {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe, the signals keep their usual effect
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte;
        // Drains every byte, so that signals arriving together give a single stopAsked.
        while (::read(pipeEnds[0], &byte, 1) == 1) {
        }
        emit stopAsked();
    });
    std::signal(SIGINT, caught);
    std::signal(SIGTERM, caught);
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_notifier.reset();
    for (int& fd : pipeEnds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
