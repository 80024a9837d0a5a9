#include "SimHost.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_unplug = 0;
volatile std::sig_atomic_t g_plugIn = 0;

void onStop(int) {
    g_stop = 1;
}

void onUnplug(int) {
    g_unplug = 1;
}

void onPlugIn(int) {
    g_plugIn = 1;
}

// One line on standard output for whoever watches the device.
void announce(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int baudOf(speed_t s) {
    switch (s) {
    case B50:
        return 50;
    case B75:
        return 75;
    case B110:
        return 110;
    case B134:
        return 134;
    case B150:
        return 150;
    case B200:
        return 200;
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B1800:
        return 1800;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    case B921600:
        return 921600;
    default:
        return 0;
    }
}

} // namespace

SimHost::SimHost(Options options)
    : m_options(std::move(options)), m_pacer(m_options.burst), m_garbler(m_options.engine.seed),
      m_device(m_options.linkPath) {}

SimHost::~SimHost() {
    if (m_log)
        std::fclose(m_log);
}

qint64 SimHost::nowUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() - m_startUs;
}

bool SimHost::open(QString* error) {
    m_startUs = 0;
    m_startUs = nowUs();
    if (!m_device.plugIn(error))
        return false;
    m_plan = UnplugPlan(m_options.unplug, nowUs());
    if (!m_options.logPath.isEmpty()) {
        m_log = std::fopen(m_options.logPath.toLocal8Bit().constData(), "w");
        if (!m_log) {
            *error = QStringLiteral("cannot write the log %1: %2")
                         .arg(m_options.logPath, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    }
    ZorvEngine::Config config = m_options.engine;
    m_engine = std::make_unique<ZorvEngine>(config, nowUs() / 1000);
    return true;
}

int SimHost::peerBaud() const {
    termios t{};
    if (::tcgetattr(m_device.master(), &t) != 0) // the master reads the settings of the other side
        return 0;
    return baudOf(::cfgetospeed(&t));
}

void SimHost::log(const QByteArray& bytes, qint64 now) {
    if (!m_log)
        return;
    // The speed the other side has set when the bytes are read: what it sent them at, as it
    // changes speed only after what it sent has gone.
    const int baud = peerBaud();
    for (char c : bytes)
        std::fprintf(m_log, "%lld %02X %d\n", static_cast<long long>(now), unsigned(quint8(c)),
                     baud);
    std::fflush(m_log);
}

void SimHost::collectOutput() {
    for (ZorvEngine::Output& o : m_engine->takeOutput()) {
        if (m_peerAbsent || !m_device.pluggedIn())
            continue; // nobody listens: it is lost, as on an unplugged line
        // One piece per speed, so that a burst is not cut short where the engine's output was
        if (!m_queue.empty() && m_queue.back().baud == o.baud &&
            m_queue.back().checked == o.checked)
            m_queue.back().bytes += o.bytes;
        else
            m_queue.push_back(std::move(o));
    }
}

void SimHost::readLine(qint64 now) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_device.master(), buf, sizeof buf);
        if (n > 0) {
            const QByteArray bytes(buf, n);
            log(bytes, now);
            m_engine->receive(bytes, now / 1000);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // EAGAIN, or EIO when the other side closed
    }
}

QByteArray SimHost::onTheWire(const ZorvEngine::Output& chunk, const QByteArray& bytes) {
    QByteArray wire = bytes;
    if (m_options.noise)
        wire = m_garbler.noise(wire, NoiseOneIn);
    const int peer = peerBaud();
    if (chunk.checked && peer != chunk.baud)
        wire = m_garbler.mismatched(wire, chunk.baud, peer);
    return wire;
}

void SimHost::writeLine(qint64 now) {
    while (!m_queue.empty()) {
        const ZorvEngine::Output& front = m_queue.front();
        qint64 count = front.bytes.size() - m_queueOffset;
        if (m_options.pace)
            count = m_pacer.writable(now, front.baud, count);
        if (count <= 0)
            return;
        const QByteArray wire = onTheWire(front, front.bytes.mid(m_queueOffset, count));
        qint64 written = 0;
        while (written < wire.size()) {
            const ssize_t n =
                ::write(m_device.master(), wire.constData() + written, wire.size() - written);
            if (n > 0) {
                written += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break; // the other side's buffer is full (or it went away): the rest is lost
            }          // on the wire as on a line without flow control
        }
        if (written < wire.size() && !m_options.pace && wire.size() == count) {
            count = written; // unpaced and unchanged: keep what did not fit for later
        }
        m_queueOffset += count;
        if (m_options.pace)
            m_pacer.sent(count);
        if (m_queueOffset >= front.bytes.size()) {
            m_queue.pop_front();
            m_queueOffset = 0;
        }
        if (written < wire.size() && !m_options.pace)
            return;
    }
    m_pacer.idle();
}

qint64 SimHost::pollTimeoutUs(qint64 now) {
    qint64 wake = -1;
    auto take = [&](qint64 t) {
        if (t >= 0 && (wake < 0 || t < wake))
            wake = t;
    };
    const qint64 engineMs = m_engine->nextDeadlineMs();
    if (engineMs >= 0)
        take(engineMs * 1000);
    if (m_options.pace && !m_queue.empty()) {
        const ZorvEngine::Output& front = m_queue.front();
        take(m_pacer.nextWriteAt(now, front.baud, front.bytes.size() - m_queueOffset));
    }
    if (m_options.hangupAfterMs >= 0)
        take(m_options.hangupAfterMs * 1000);
    if (m_peerAbsent)
        take(m_absentCheckUs);
    take(m_plan.nextUs());
    return wake < 0 ? -1 : qMax<qint64>(0, wake - now);
}

int SimHost::run() {
    struct sigaction sa {};
    sa.sa_handler = onStop;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = onUnplug;
    ::sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = onPlugIn;
    ::sigaction(SIGUSR2, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN); // started in the background of a shell: stdin is not ours
    sigset_t blocked, during;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGUSR2);
    ::sigprocmask(SIG_BLOCK, &blocked, &during);
    for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2})
        sigdelset(&during, s);

    // End of input ends the simulator when input is a pipe or a terminal; /dev/null (nohup,
    // service managers) would end it at once, so it is not watched.
    struct stat in {};
    bool watchStdin =
        ::fstat(STDIN_FILENO, &in) == 0 && (::isatty(STDIN_FILENO) || !S_ISCHR(in.st_mode));
    while (!g_stop) {
        qint64 now = nowUs();
        if (m_options.hangupAfterMs >= 0 && now >= m_options.hangupAfterMs * 1000) {
            m_device.unplug(); // the other side sees the line drop
            return 0;
        }
        if (!followPlan(now))
            return 1;
        m_engine->tick(now / 1000);
        if (m_engine->asleep() != m_asleep) { // a watcher may wait for it to sleep
            m_asleep = m_engine->asleep();
            announce(m_asleep ? QStringLiteral("asleep") : QStringLiteral("awake"));
        }
        collectOutput();
        if (m_peerAbsent && now >= m_absentCheckUs && m_device.pluggedIn()) {
            pollfd p{m_device.master(), POLLIN, 0};
            ::poll(&p, 1, 0);
            m_peerAbsent = (p.revents & POLLHUP) != 0;
            m_absentCheckUs = now + 50'000;
        }
        if (m_peerAbsent || !m_device.pluggedIn()) {
            m_queue.clear();
            m_queueOffset = 0;
            m_pacer.idle();
        } else {
            writeLine(now);
        }
        if (m_engine->lineDropped() && m_queue.empty()) {
            m_device.unplug(); // half a block is out: the other side sees the line drop
            return 0;
        }

        pollfd fds[2];
        nfds_t n = 0;
        int masterIndex = -1, stdinIndex = -1;
        if (!m_peerAbsent && m_device.pluggedIn()) {
            short events = POLLIN;
            if (!m_queue.empty() && !m_options.pace)
                events |= POLLOUT;
            masterIndex = int(n);
            fds[n++] = {m_device.master(), events, 0};
        }
        if (watchStdin) {
            stdinIndex = int(n);
            fds[n++] = {STDIN_FILENO, POLLIN, 0};
        }
        const qint64 timeoutUs = pollTimeoutUs(now);
        timespec ts{};
        ts.tv_sec = timeoutUs / 1'000'000;
        ts.tv_nsec = (timeoutUs % 1'000'000) * 1000;
        const int r = ::ppoll(fds, n, timeoutUs < 0 ? nullptr : &ts, &during);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        now = nowUs();
        if (masterIndex >= 0) {
            const short rev = fds[masterIndex].revents;
            if (rev & POLLIN)
                readLine(now);
            if (rev & POLLHUP) { // the other side closed the device
                m_peerAbsent = true;
                m_absentCheckUs = now + 50'000;
            }
        }
        if (stdinIndex >= 0 && fds[stdinIndex].revents) {
            char buf[256];
            const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            if (got == 0)
                return 0; // end of standard input
            if (got < 0 && errno != EINTR && errno != EAGAIN)
                watchStdin = false; // not readable here (e.g. a background job's terminal)
        }
    }
    return 0;
}

// Pulled out or plugged in, by hand (a signal) or as planned; false when the adapter cannot
// come back.
bool SimHost::followPlan(qint64 now) {
    // The signals are blocked outside ppoll: nothing sets these while they are read.
    const bool unplugAsked = g_unplug, plugInAsked = g_plugIn;
    g_unplug = 0;
    g_plugIn = 0;
    if (unplugAsked && m_device.pluggedIn())
        unplug(now, false);
    if (plugInAsked && !m_device.pluggedIn() && !plugIn(now))
        return false;
    switch (m_plan.due(now)) {
    case UnplugPlan::Change::Unplug:
        unplug(now, true);
        break;
    case UnplugPlan::Change::PlugIn:
        return plugIn(now);
    case UnplugPlan::Change::None:
        break;
    }
    return true;
}

void SimHost::unplug(qint64 now, bool planned) {
    m_device.unplug();
    m_plan.unplugged(now, planned);
    m_queue.clear(); // on its way to nobody
    m_queueOffset = 0;
    m_pacer.idle();
    announce(QStringLiteral("unplugged"));
}

bool SimHost::plugIn(qint64 now) {
    QString error;
    if (!m_device.plugIn(&error)) {
        std::fprintf(stderr, "zorv-sim: %s\n", qPrintable(error));
        return false;
    }
    m_plan.pluggedIn(now);
    m_peerAbsent = false; // found out by the next poll, as at the start
    announce(QStringLiteral("back on %1").arg(m_device.pty()));
    return true;
}
