#include "StopSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t caughtCount = 0;
constexpr int Stops[] = {SIGINT, SIGTERM, SIGHUP};

void caught(int signal) {
    const char byte = char(signal);
    (void)!::write(pipeEnds[1], &byte, 1);
    caughtCount = caughtCount + 1;
    if (caughtCount >= 2) // the next one ends the program
        for (int s : Stops)
            std::signal(s, SIG_DFL);
}
} // namespace

StopSignals::StopSignals() {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe, the signals keep their usual effect
    caughtCount = 0;
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte;
        int now = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1)
            ++now;
        // Each is told once, in order, however many arrived before the loop came round.
        for (; now > 0 && m_caught < 2; --now) {
            if (++m_caught == 1)
                emit stopAsked();
            else
                emit stopNowAsked();
        }
    });
    for (int s : Stops)
        std::signal(s, caught);
    std::signal(SIGXFSZ, SIG_IGN);
}

StopSignals::~StopSignals() {
    for (int s : Stops)
        std::signal(s, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    m_notifier.reset();
    for (int& fd : pipeEnds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
