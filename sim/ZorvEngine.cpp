/*
 * Simulates the instrument's serial console as pure logic. receive() dispatches each byte by mode:
 * console line editing and commands, the two-ETX wake from sleep, the download question dialogue,
 * or the XMODEM sender. tick() runs everything time-driven: deferred logging start, periodic
 * samples, snoozing, dialogue timeouts, sender retries and the pause before closing messages.
 * Output is queued by out() in chunks tagged with the speed and lock flag in force when each byte
 * was produced, and takeOutput() drains the queue. Hosts are expected to call tick() at
 * nextDeadlineMs(); receive() calls it first so timed events take effect before the new bytes.
 */
#include "ZorvEngine.h"

#include <QList>

namespace {

// Whole numbers separated by blanks after "NAME=", exactly `count` of them.
bool numbers(const QByteArray& args, int count, QList<int>* out) {
    // After simplified() collapses the whitespace, empty args still split into one empty part. The
    // isEmpty test is what rejects an empty argument list when count is 1. Negative numbers are
    // also refused, so "3 7 2026" gives three values and "3 -7 2026" gives none.
    const QList<QByteArray> parts = args.simplified().split(' ');
    if (parts.size() != count || args.simplified().isEmpty())
        return false;
    out->clear();
    for (const QByteArray& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0)
            return false;
        out->append(v);
    }
    return true;
}

QByteArray two(int v) {
    // Pads to two digits without truncating: 7 becomes "07" and 123 stays "123".
    return QByteArray::number(v).rightJustified(2, '0');
}

QByteArray dateText(const QDate& d) {
    // Dates come out as MM/DD/YYYY, for example 03/07/2026.
    return two(d.month()) + '/' + two(d.day()) + '/' + QByteArray::number(d.year());
}

QByteArray timeText(const QTime& t) {
    return two(t.hour()) + ':' + two(t.minute()) + ':' + two(t.second());
}

QByteArray intervalText(int s) {
    // Converts seconds to HH:MM:SS: 600 becomes 00:10:00 and 3725 becomes 01:02:05. Hours above 99
    // just widen the field.
    return two(s / 3600) + ':' + two(s / 60 % 60) + ':' + two(s % 60);
}

} // namespace

ZorvEngine::ZorvEngine(Config config, qint64 nowMs)
    : m_config(std::move(config)), m_lastActivity(nowMs), m_intervalS(600),
      m_nephSerial(m_config.nephSerial) {
    m_records = SimRecords::generate(m_config.seed, m_config.records);
    setClock(m_config.clock, nowMs);
    // In xmodem-only mode the engine starts at FastBaud. setBaud() also sets the lock flag, so
    // even the first output is marked speed-checked.
    if (m_config.xmodemOnly) {
        m_mode = Mode::WaitReceiver;
        setBaud(FastBaud);
    } else if (m_config.consoleBaud > 0)
        setBaud(m_config.consoleBaud);
}

ZorvEngine::~ZorvEngine() = default;

QDateTime ZorvEngine::clock(qint64 nowMs) const {
    // Instrument time is the last set value plus the host milliseconds elapsed since it was set.
    return m_clockBase.addMSecs(nowMs - m_clockBaseMs);
}

void ZorvEngine::setClock(const QDateTime& when, qint64 nowMs) {
    // The wall-clock fields are kept and labelled UTC, so later arithmetic ignores time zones and
    // daylight saving changes.
    m_clockBase = QDateTime(when.date(), when.time(), Qt::UTC);
    m_clockBaseMs = nowMs;
    if (m_logging == Logging::Waiting) {
        // An armed deployment is rescheduled against the new clock. With the clock at 14:30 and ST
        // at 14:35, logging starts 300000 ms from now, and a start already past begins
        // immediately.
        const qint64 until = clock(nowMs).msecsTo(QDateTime(m_startDate, m_startTime, Qt::UTC));
        m_logStartMs = nowMs + qMax<qint64>(0, until);
    }
}

void ZorvEngine::out(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // Sending keeps it awake: the idle time counts from when the last byte leaves the line.
    m_sendingUntilUs = qMax(m_sendingUntilUs, m_now * 1000) + bytes.size() * 10'000'000 / m_baud;
    // Output only joins the last chunk when speed and lock flag match. A speed change therefore
    // always starts a new chunk, and bytes keep their speed.
    if (!m_out.isEmpty() && m_out.last().baud == m_baud && m_out.last().checked == m_checked)
        m_out.last().bytes += bytes;
    else
        m_out.append({bytes, m_baud, m_checked});
}

void ZorvEngine::setBaud(int baud) {
    m_baud = baud;
    m_checked = true;
}

qint64 ZorvEngine::snoozeAtMs() const {
    // The line-busy time is rounded up to whole milliseconds, so snoozing never starts before the
    // last byte has left.
    const qint64 quietSince = qMax(m_lastActivity, (m_sendingUntilUs + 999) / 1000);
    return quietSince + m_config.snoozeAfterMs;
}

QList<ZorvEngine::Output> ZorvEngine::takeOutput() {
    return std::exchange(m_out, {});
}

QByteArray ZorvEngine::takeText() {
    QByteArray all;
    for (const Output& o : takeOutput())
        all += o.bytes;
    return all;
}

void ZorvEngine::receive(const QByteArray& bytes, qint64 nowMs) {
    // Ticking first makes due samples, timeouts and snoozes take effect before these bytes are
    // handled.
    tick(nowMs);
    m_now = nowMs;
    QByteArray in = bytes;
    if (m_mode == Mode::WaitReceiver) {
        // Only the receiver's start character begins a download; what comes before is noise.
        qsizetype start = 0;
        // If no 'C' or NAK arrives, the whole buffer is dropped and the engine stays in
        // WaitReceiver. Otherwise the sender gets the buffer from the start character on.
        while (start < in.size() && in[start] != XmodemSender::CRC &&
               in[start] != XmodemSender::NAK)
            ++start;
        if (start == in.size())
            return;
        in = in.mid(start);
        startSender(nowMs);
    }
    if (m_mode == Mode::Xmodem) {
        out(m_sender->feed(in, nowMs));
        // The closing step runs AfterTransferMs after the sender finishes, from tick(), so the
        // final ACK or CAN bytes are not followed at once by text.
        if (m_sender->finished() && m_transferEndMs < 0)
            m_transferEndMs = nowMs + AfterTransferMs;
        return;
    }
    for (char c : bytes) {
        switch (m_mode) {
        case Mode::Console:
            consoleByte(c, nowMs);
            break;
        case Mode::Asleep:
            asleepByte(c, nowMs);
            break;
        // A command earlier in this same buffer can start a download. The bytes after it are then
        // fed to the sender one at a time.
        case Mode::Xmodem: // bytes after the command that started it; the sender has them
            out(m_sender->feed(QByteArray(1, c), nowMs));
            break;
        case Mode::Mute:
            break;
        default:
            dialogueByte(c, nowMs);
            break;
        }
    }
}

void ZorvEngine::consoleByte(char c, qint64 nowMs) {
    activity(nowMs);
    const auto u = quint8(c);
    // ETX discards the typed line. Two of them followed by an empty carriage return form the
    // stop-logging sequence handled below.
    if (c == ETX) {
        ++m_etx;
        m_line.clear();
    } else if (c == '\r') {
        const QByteArray text = m_line.trimmed().toUpper();
        m_line.clear();
        // This query prints its answer on the echo line with no CRLF first, unlike every other
        // command.
        if (text == "NEPH.SN") { // answered on the line of its echo
            out(" " + QByteArray::number(m_nephSerial) + "\r\n");
            prompt();
        } else {
            out("\r\n");
            // The stop sequence prints "LOGGING STOPPED" only when logging was not already
            // stopped, but it always shows the prompt.
            if (m_etx >= 2 && text.isEmpty()) {
                if (m_logging != Logging::Stopped)
                    line("LOGGING STOPPED");
                m_logging = Logging::Stopped;
                prompt();
            } else {
                runCommand(text, nowMs);
            }
        }
        // Any carriage return clears the ETX count, so the two ETX must come just before it.
        m_etx = 0;
    } else if (c == '\b' || u == 0x7F) {
        if (!m_line.isEmpty()) {
            m_line.chop(1);
            out("\b \b");
        }
    } else if (u >= 0x20 && u < 0x7F) {
        m_etx = 0;
        // Lines are limited to 80 characters. Further printable characters are neither stored nor
        // echoed.
        if (m_line.size() < 80) {
            m_line.append(c);
            out(QByteArray(1, c));
        }
    } // LF and other control characters are ignored
}

void ZorvEngine::asleepByte(char c, qint64 nowMs) {
    if (c != ETX)
        return; // asleep: only the attention character reaches the processor
    // The wake needs two ETX at most WakeWindowMs apart. With ETX at 0 and at 1500 ms the engine
    // wakes. With the second at 2500 ms, that ETX just opens a new window.
    if (m_firstWakeEtx < 0 || nowMs - m_firstWakeEtx > WakeWindowMs) {
        m_firstWakeEtx = nowMs; // the first one only wakes the processor
        return;
    }
    m_firstWakeEtx = -1;
    m_mode = Mode::Console;
    m_line.clear();
    m_etx = 0;
    activity(nowMs);
    out("\r\n");
    line(Banner);
    prompt();
}

void ZorvEngine::dialogueByte(char c, qint64 nowMs) {
    // Answers are case-insensitive, and keys other than Y, N, CR and ETX are ignored without echo.
    const char u = char(QChar::toUpper(uint(quint8(c))));
    if (c == ETX) {
        endDialogue("TRANSFER CANCELLED");
        return;
    }
    switch (m_mode) {
    case Mode::AskSend:
        if (u == 'Y') {
            out("Y\r\n");
            m_mode = Mode::AskBaud;
            m_dialogueSince = nowMs;
            // This question goes out before setBaud() below, so it is still sent at the old speed.
            out("Go to 115.2 kbaud? (Y/N)");
        } else if (u == 'N') {
            out("N");
            endDialogue("TRANSFER CANCELLED");
        }
        break;
    case Mode::AskBaud:
        if (u == 'Y') {
            out("Y\r\n");
            out("Enter CR when ready");
            m_mode = Mode::WaitCr;
            m_dialogueSince = nowMs;
            setBaud(FastBaud); // the next byte from the host is expected at the new speed
            m_switched = true;
        } else if (u == 'N') { // then at the console speed
            out("N");
            // Declining the speed change downloads at the current speed. startDownload() then
            // locks it, which matters when the console speed was not fixed.
            startDownload(nowMs);
        }
        break;
    case Mode::WaitCr:
        if (c == '\r')
            startDownload(nowMs);
        break;
    default:
        break;
    }
}

void ZorvEngine::endDialogue(const QByteArray& why) {
    // The speed is restored only from the states that could have raised it. m_baud is assigned
    // directly, so the lock flag stays set.
    if (m_mode == Mode::WaitCr || m_mode == Mode::Xmodem) {
        // Leaving the fast speed: the instrument says so while still at 115200.
        const bool announced = m_switched && m_config.announceSwitchBack;
        // The notice is queued before m_baud changes, so it travels at 115200.
        if (announced)
            out("\r\nSetting to 9600 baud\r\n");
        m_switched = false;
        m_baud = consoleBaud();
        // Mute discards every later byte, because receive() has no case for it.
        m_mode = announced && m_config.muteAfterSwitchBack ? Mode::Mute : Mode::Console;
        m_sender.reset();
        m_transferEndMs = -1;
        if (!why.isEmpty() && m_mode != Mode::Mute)
            line(why);
        return; // no prompt at the new speed: the host's carriage return will get one
    }
    m_mode = Mode::Console;
    out("\r\n");
    if (!why.isEmpty())
        line(why);
    prompt();
}

void ZorvEngine::startDownload(qint64 nowMs) {
    out("\r\nStart XMODEM 1K reception now.\r\n");
    // Locks the current speed before the sender starts, so the whole download is marked
    // speed-checked.
    m_checked = true;
    startSender(nowMs);
}

void ZorvEngine::startSender(qint64 nowMs) {
    m_mode = Mode::Xmodem;
    // Each download gets a new sender built from the records as they are now. Its one-shot fault
    // flags start clear, so the faults strike again on every download.
    m_sender = std::make_unique<XmodemSender>(SimRecords::binaryImage(m_records), m_config.faults);
    m_sender->start(nowMs);
    m_transferEndMs = -1;
}

void ZorvEngine::finishDownload() {
    const bool ok = m_sender->succeeded();
    // lastTransfer holds either "complete" or the sender's reason, such as "too many retries
    // (NAK)".
    m_lastTransfer = ok ? QStringLiteral("complete") : m_sender->failure();
    if (m_config.xmodemOnly) { // no closing words: the next receiver may come
        m_sender.reset();
        m_transferEndMs = -1;
        m_mode = Mode::WaitReceiver;
        return;
    }
    const QByteArray result = ok ? QByteArray("TRANSFER COMPLETE")
                                 : "TRANSFER FAILED: " + m_sender->failure().toUpper().toLatin1();
    // After a switch to FastBaud, the result is sent at 115200 and endDialogue() then handles the
    // return to console speed. The empty reason adds no second line.
    if (m_switched) {
        out("\r\n");
        line(result);
        m_transferEndMs = -1;
        endDialogue({});
    } else {
        m_sender.reset();
        m_transferEndMs = -1;
        m_mode = Mode::Console;
        out("\r\n");
        line(result);
        prompt();
    }
}

void ZorvEngine::runCommand(const QByteArray& text, qint64 nowMs) {
    const int eq = text.indexOf('=');
    // The command name is the text before '=', and the arguments are after it. The text has
    // already been trimmed and upper-cased in consoleByte().
    const QByteArray name = (eq < 0 ? text : text.left(eq)).trimmed();
    const QByteArray args = eq < 0 ? QByteArray() : text.mid(eq + 1);
    const bool set = eq >= 0;
    QList<int> n;
    const QDateTime now = clock(nowMs);

    auto bad = [&] { line("?? BAD ARGUMENTS FOR " + name); };

    // An empty line does nothing but show the prompt again.
    if (text.isEmpty()) {
    } else if (text == "STATUS") {
        status(nowMs);
    } else if (text == "DATE") {
        line(dateText(now.date()));
    } else if (text == "TIME") {
        line(timeText(now.time()));
    } else if (set && name == "DATE") {
        // DATE takes month, day and four-digit year, for example DATE=3 7 2026. Years below 2000
        // are refused, and the time of day is kept.
        const QDate d = numbers(args, 3, &n) ? QDate(n[2], n[0], n[1]) : QDate();
        if (d.isValid() && n[2] >= 2000) {
            setClock(QDateTime(d, now.time(), Qt::UTC), nowMs);
            line("DATE SET " + dateText(d));
        } else {
            bad();
        }
    } else if (set && name == "TIME") {
        // TIME takes hours, minutes and seconds (TIME=14 5 0), and the date is kept.
        const QTime t = numbers(args, 3, &n) ? QTime(n[0], n[1], n[2]) : QTime();
        if (t.isValid()) {
            setClock(QDateTime(now.date(), t, Qt::UTC), nowMs);
            line("TIME SET " + timeText(t));
        } else {
            bad();
        }
    } else if (text == "GO.LOG") {
        m_logging = Logging::Starting;
        m_logStartMs = nowMs + GoLogDelayMs;
        line("LOGGING STARTS IN 5 SECONDS, INTERVAL " + intervalText(m_intervalS));
    } else if (text == "REWIND") {
        m_readBlock = 0;
        line("READ POINTER AT BLOCK 1");
    } else if (name == "READ" || text.startsWith("READ ")) {
        bool ok = true;
        const QByteArray count = text.mid(4).trimmed();
        const int blocks = count.isEmpty() ? 1 : count.toInt(&ok);
        if (ok && blocks > 0 && blocks <= 1000)
            readBlocks(blocks);
        else
            bad();
    } else if (text == "TEXT.DUMP") {
        out(SimRecords::textDump(m_records));
    } else if (text == "READ.DATA") {
        out("Send " + QByteArray::number(m_records.size() * SimRecords::RecordSize) +
            " bytes ? (Y/N)");
        m_mode = Mode::AskSend;
        m_dialogueSince = nowMs;
        return; // no prompt: a question is open
    } else if (set && name == "SD") {
        // SD takes a two-digit year: SD=3 7 26 means 2026-03-07. A value of 100 or more is refused
        // even though it would form a valid date.
        const QDate d = numbers(args, 3, &n) ? QDate(2000 + n[2], n[0], n[1]) : QDate();
        if (d.isValid() && n[2] < 100)
            m_startDate = d;
        else
            bad();
    } else if (set && name == "ST") {
        const QTime t = numbers(args, 3, &n) ? QTime(n[0], n[1], n[2]) : QTime();
        if (t.isValid())
            m_startTime = t;
        else
            bad();
    } else if (set && name == "LOGINT") {
        const QTime t = numbers(args, 3, &n) ? QTime(n[0], n[1], n[2]) : QTime();
        // LOGINT must be longer than zero seconds, for example LOGINT=0 10 0 for 600 s.
        if (t.isValid() && QTime(0, 0).secsTo(t) > 0)
            m_intervalS = QTime(0, 0).secsTo(t);
        else
            bad();
    } else if (set && name == "NEPH.SN") {
        bool ok = false;
        const int sn = args.trimmed().toInt(&ok);
        if (ok)
            m_nephSerial = sn;
        else
            bad();
    } else if (text == "LOG") {
        if (!m_startDate.isValid() || !m_startTime.isValid()) {
            line("?? SET SD= AND ST= FIRST");
        } else {
            m_logging = Logging::Waiting;
            // Setting the clock to its own value leaves the time unchanged. The call only
            // schedules m_logStartMs through setClock()'s Waiting branch.
            setClock(now, nowMs); // schedules the start
            line("DEPLOYMENT ARMED: " + deploymentText().toLatin1());
        }
    } else {
        line("?? UNKNOWN COMMAND");
    }
    prompt();
}

QString ZorvEngine::deploymentText() const {
    const QByteArray start =
        m_startDate.isValid() && m_startTime.isValid()
            ? m_startDate.toString("MM/dd/yy").toLatin1() + ' ' + timeText(m_startTime)
            : QByteArray("NOT SET");
    return QString::fromLatin1("START " + start + "  INTERVAL " + intervalText(m_intervalS));
}

void ZorvEngine::status(qint64 nowMs) {
    // The array order has to follow the Logging enum, since it is indexed by that enum's value.
    static const char* const states[] = {"STOPPED", "STARTING", "WAITING FOR START", "ACTIVE"};
    const QDateTime now = clock(nowMs);
    line(Banner);
    line("CLOCK " + dateText(now.date()) + ' ' + timeText(now.time()));
    line(QByteArray("LOGGING ") + states[int(m_logging)]);
    line("DEPLOYMENT " + deploymentText().toLatin1());
    line("NEPH S/N " + QByteArray::number(m_nephSerial));
    line("NUMBER RECORDS IS   " + QByteArray::number(m_records.size()));
    line("MEMORY USED " + QByteArray::number(m_records.size() * SimRecords::RecordSize) +
         " OF 262144 BYTES");
}

void ZorvEngine::readBlocks(int count) {
    // The read pointer keeps advancing past the last record. With 3 records and the pointer at 2,
    // READ 3 prints record 3, then "00004 ERASED" and "00005 ERASED".
    for (int i = 0; i < count; ++i, ++m_readBlock) {
        if (m_readBlock < m_records.size())
            line(SimRecords::textLine(m_readBlock + 1, m_records[m_readBlock]).toLatin1());
        else
            line(QByteArray::number(m_readBlock + 1).rightJustified(5, '0') + " ERASED");
    }
}

void ZorvEngine::startLogging(qint64 nowMs) {
    m_logging = Logging::Active;
    m_logStartMs = -1;
    // startLogging() is called with the scheduled start time, not the tick time, so the first
    // sample is due at that moment and missed samples are made up.
    m_nextSampleMs = nowMs;
}

void ZorvEngine::logSample(qint64 nowMs) {
    SimRecords::Record r = SimRecords::record(m_config.seed, int(m_records.size()));
    // Make-up samples in one tick all carry the clock at nowMs, not the times they were due.
    r.time = SimRecords::fromDateTime(clock(nowMs));
    m_records.append(r);
    // Adding the interval, instead of setting it from nowMs, keeps samples on the original grid.
    m_nextSampleMs += qint64(m_intervalS) * 1000;
}

void ZorvEngine::tick(qint64 nowMs) {
    m_now = nowMs;
    if ((m_logging == Logging::Starting || m_logging == Logging::Waiting) && m_logStartMs >= 0 &&
        nowMs >= m_logStartMs)
        startLogging(m_logStartMs);
    // Logging stops adding records at 16384, the memory size, but stays Active.
    while (m_logging == Logging::Active && nowMs >= m_nextSampleMs && m_records.size() < 16384)
        logSample(nowMs);

    switch (m_mode) {
    case Mode::Console:
        // Snoozing discards any half-typed line, and a wake needs a fresh pair of ETX.
        if (m_config.snoozeAfterMs > 0 && nowMs >= snoozeAtMs()) {
            out("\r\nSNOOZING\r\n");
            m_mode = Mode::Asleep;
            m_firstWakeEtx = -1;
            m_line.clear();
        }
        break;
    case Mode::AskSend:
    case Mode::AskBaud:
    case Mode::WaitCr:
        // Each dialogue step restarts m_dialogueSince, so the limit applies per question, not to
        // the whole dialogue.
        if (nowMs - m_dialogueSince >= DialogueTimeoutMs)
            endDialogue("TRANSFER TIMED OUT");
        break;
    case Mode::Xmodem:
        out(m_sender->tick(nowMs));
        if (m_sender->finished() && m_transferEndMs < 0)
            m_transferEndMs = nowMs + AfterTransferMs;
        if (m_transferEndMs >= 0 && nowMs >= m_transferEndMs)
            finishDownload();
        break;
    case Mode::Asleep:
    case Mode::WaitReceiver:
    case Mode::Mute:
        break;
    }
}

qint64 ZorvEngine::nextDeadlineMs() const {
    qint64 next = -1;
    // Keeps the earliest non-negative time, and -1 means none. The checks below match tick()'s
    // branches, so a host that ticks then misses nothing.
    auto take = [&next](qint64 t) {
        if (t >= 0 && (next < 0 || t < next))
            next = t;
    };
    if (m_logging == Logging::Starting || m_logging == Logging::Waiting)
        take(m_logStartMs);
    if (m_logging == Logging::Active && m_records.size() < 16384)
        take(m_nextSampleMs);
    switch (m_mode) {
    case Mode::Console:
        if (m_config.snoozeAfterMs > 0)
            take(snoozeAtMs());
        break;
    case Mode::AskSend:
    case Mode::AskBaud:
    case Mode::WaitCr:
        take(m_dialogueSince + DialogueTimeoutMs);
        break;
    case Mode::Xmodem:
        take(m_sender->nextDeadlineMs());
        take(m_transferEndMs);
        break;
    case Mode::Asleep:
    case Mode::WaitReceiver:
    case Mode::Mute:
        break;
    }
    return next;
}
