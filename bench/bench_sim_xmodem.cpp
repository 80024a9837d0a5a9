// How close the paced simulator comes to the line's capacity in the XMODEM phase at
// 115200 baud, the receiver's ACK turnaround included. The receiver here is a minimal one
// on plain file descriptors, so the figure is the simulator's, not a receiver's.
#include "SimFixture.h"
#include "XmodemSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Pseudo-terminal descriptor of the simulator's device, shared by every helper below.
int fd = -1;
// Bytes read but not yet consumed; waitFor drops everything through each match, so later waits see
// only newer bytes.
QByteArray buffer;

// Draining first lets a reply already queued leave at the old speed before the switch; raw mode
// keeps CR and every byte value untranslated.
void setSpeed(speed_t speed) {
    ::tcdrain(fd);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    ::tcsetattr(fd, TCSANOW, &t);
}

// Each poll may wait timeoutMs, so the limit is per quiet spell, not in total; it fails on
// timeout, error or end of file, and one read may leave more than n bytes.
bool fill(qsizetype n, int timeoutMs) {
    while (buffer.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char b[4096];
        const ssize_t got = ::read(fd, b, sizeof b);
        if (got <= 0)
            return false;
        buffer.append(b, got);
    }
    return true;
}

// Asks for one more byte at a time, so it gives up after 5 s without any new byte.
bool waitFor(const QByteArray& text) {
    while (!buffer.contains(text))
        if (!fill(buffer.size() + 1, 5000))
            return false;
    buffer.remove(0, buffer.indexOf(text) + text.size());
    return true;
}

void send(const char* s) {
    (void)!::write(fd, s, strlen(s));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? atoi(argv[1]) : 8192; // 128 KiB: 128 blocks
    SimFixture sim({"--pace", "--records", QString::number(records)});
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return 1;
    }
    fd = ::open(sim.device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    setSpeed(B9600);
    send("READ.DATA\r");
    if (!waitFor("bytes ? (Y/N)"))
        return 1;
    send("Y");
    if (!waitFor("Go to 115.2 kbaud? (Y/N)"))
        return 1;
    send("Y");
    if (!waitFor("Enter CR when ready"))
        return 1;
    setSpeed(B115200);
    send("\r");
    if (!waitFor("Start XMODEM 1K reception now.\r\n"))
        return 1;
    // Bytes left from the prompts must not be taken for the first frame.
    buffer.clear();

    QElapsedTimer timer;
    timer.start();
    send("C");
    int blocks = 0;
    for (;;) {
        if (!fill(1, 5000))
            return 1;
        if (buffer[0] == XmodemSender::EOT) {
            send("\x06");
            break;
        }
        // 1029 bytes are one XMODEM-1K frame: STX, block number, its complement, 1024 data bytes
        // and a two-byte CRC.
        if (!fill(1029, 5000))
            return 1;
        buffer.remove(0, 1029);
        ++blocks;
        send("\x06");
    }
    const double elapsed = timer.nsecsElapsed() / 1e9;
    // Ten bits per byte on the line, the EOT included; 128 blocks give (128·1029+1)·10/115200 ≈
    // 11.43 s.
    const double wire = (blocks * 1029.0 + 1) * 10 / 115200;
    std::printf("blocks %d, %.3f s, line time of the bytes sent %.3f s, %.1f %% of capacity\n",
                blocks, elapsed, wire, 100 * wire / elapsed);
    ::close(fd);
    return 0;
}
