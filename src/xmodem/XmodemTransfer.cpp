/*
 * Ties an XmodemReceiver to a DownloadFile and a single-shot timer. start() opens the file, starts
 * the clock and sends the receiver's first request. Received bytes (feed), timer expiries (tick)
 * and cancel() go into the receiver, and every step ends in afterStep(). afterStep() emits the
 * receiver's output as sendBytes, writes the accepted data to the file, then either finishes or
 * re-arms the timer. finish() commits the file on success or keeps the partial data, and emits
 * finished() with a message for the user.
 */
#include "XmodemTransfer.h"

#include <QDir>
#include <QFileInfo>

XmodemTransfer::XmodemTransfer(const QString& target, QObject* parent)
    : XmodemTransfer(target, XmodemReceiver::Timing(), parent) {}

XmodemTransfer::XmodemTransfer(const QString& target, XmodemReceiver::Timing timing,
                               QObject* parent)
    : QObject(parent), m_target(target), m_receiver(timing), m_file(target) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // never early: a tick before its time does nothing
    connect(&m_timer, &QTimer::timeout, this, &XmodemTransfer::tick);
}

XmodemTransfer::~XmodemTransfer() = default; // the target stays; what came is kept

bool XmodemTransfer::start(QString* error, qint64 announcedBytes) {
    // Recorded before opening, so that a failure message can tell whether an existing target was
    // left unchanged or none was written.
    m_targetExisted = QFileInfo::exists(m_target);
    if (!m_file.open()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(m_target), m_file.errorString());
        return false;
    }
    m_started = true;
    m_clock.start();
    m_receiver.start(nowMs(), announcedBytes);
    afterStep();
    return true;
}

qint64 XmodemTransfer::elapsedMs() const {
    if (!m_started)
        return 0;
    // Once finished, the time stays at the value finish() froze.
    return m_endMs >= 0 ? m_endMs : m_clock.elapsed();
}

qsizetype XmodemTransfer::feed(QByteArrayView bytes) {
    if (!active()) {
        // After the end, bytes go to the receiver only so that a late EOT gets its ACK. There is
        // no afterStep(), so nothing is written or finished a second time, and 0 leaves every byte
        // to the caller.
        if (m_finished) { // a late EOT may still want its ACK
            m_receiver.feed(bytes, nowMs());
            if (m_receiver.hasOutput())
                emit sendBytes(m_receiver.takeOutput());
        }
        return 0;
    }
    const qsizetype used = m_receiver.feed(bytes, nowMs());
    afterStep();
    return used;
}

void XmodemTransfer::cancel() {
    if (!active())
        return;
    m_receiver.cancel(nowMs(), QStringLiteral("cancelled by the user"));
    afterStep();
}

// Ends at once, without the CAN sequence that cancel() makes the receiver send and without waiting
// for the line to go quiet.
void XmodemTransfer::abort(const QString& reason) {
    if (active())
        finish(false, reason);
}

void XmodemTransfer::tick() {
    // Cleared first so that armTimeout() after this tick always starts the timer again: the old
    // due time has passed.
    m_timeoutMs = -1;
    if (!active())
        return;
    m_receiver.tick(nowMs());
    afterStep();
}

// Restarted only when the timeout came nearer (a block began): bytes that merely put it off
// leave the timer to fire at the old time, when tick() finds nothing to do and arms it again.
// A restart for every read would cost more than that one wake-up.
void XmodemTransfer::armTimeout() {
    const qint64 due = m_receiver.nextTimeoutMs();
    // -1: the receiver runs no timeout, so the timer stops.
    if (due < 0) {
        m_timer.stop();
        m_timeoutMs = -1;
    } else if (m_timeoutMs < 0 || due < m_timeoutMs) {
        m_timeoutMs = due;
        // Example: a due time of 5000 at 4200 starts an 800 ms timer, and a due time already past
        // starts it at 0.
        m_timer.start(int(std::max<qint64>(0, due - nowMs())));
    }
}

void XmodemTransfer::afterStep() {
    // The answer goes out before the data is written: the sender waits for it.
    if (m_receiver.hasOutput())
        emit sendBytes(m_receiver.takeOutput());
    const QByteArrayView data = m_receiver.data();
    if (!data.isEmpty()) {
        const bool written = m_file.write(data);
        // Cleared even when the write fails, so the same data is not written again. On failure the
        // receiver is cancelled and its CANs go out at once.
        m_receiver.clearData();
        if (!written) {
            m_receiver.cancel(nowMs(),
                              QStringLiteral("cannot write %1: %2")
                                  .arg(QDir::toNativeSeparators(m_target), m_file.fault()));
            if (m_receiver.hasOutput())
                emit sendBytes(m_receiver.takeOutput());
        }
    }
    // After a failed write, the receiver is cancelling, not finished, so the timer is armed for
    // its quiet period.
    if (m_receiver.finished())
        finish(m_receiver.succeeded(), m_receiver.failure());
    else
        armTimeout();
}

void XmodemTransfer::finish(bool ok, const QString& reason) {
    m_finished = true;
    m_endMs = m_clock.elapsed();
    m_timer.stop();
    m_timeoutMs = -1;
    const QString target = QDir::toNativeSeparators(m_target);
    QString message;
    // commit() runs only when ok. A failed commit turns the success into a failure whose reason is
    // the file's fault.
    if (ok && m_file.commit()) {
        message = QStringLiteral("Received %1 bytes into %2").arg(progress().bytes).arg(target);
        if (m_file.removedPartial())
            message += QStringLiteral("; the partial download %1 of an earlier attempt was removed")
                           .arg(QDir::toNativeSeparators(DownloadFile::partialPath(m_target)));
    } else {
        // Everything arrived, but the file could not take the target's place.
        const QString why =
            ok ? QStringLiteral("cannot save %1: %2").arg(target, m_file.fault()) : reason;
        ok = false;
        const qint64 arrived = m_file.written();
        const DownloadFile::Kept kept = m_file.keepPartial();
        message =
            QStringLiteral("Receive failed: %1; %2")
                .arg(why, m_targetExisted ? QStringLiteral("%1 was left unchanged").arg(target)
                                          : QStringLiteral("%1 was not written").arg(target));
        if (!kept.path.isEmpty()) {
            const qint64 announced = announcedBytes();
            const QString where = QDir::toNativeSeparators(kept.path);
            // announced > 0: both -1 (none announced) and 0 give the plain count.
            message += announced > 0
                           ? QStringLiteral("; %1 of %2 bytes arrived").arg(arrived).arg(announced)
                           : QStringLiteral("; %1 bytes arrived").arg(arrived);
            // An earlier attempt that kept more bytes keeps its file, and kept.bytes is its size.
            if (kept.earlier)
                message += QStringLiteral("; an earlier attempt kept more (%1 bytes) in %2, which "
                                          "stays as it was")
                               .arg(kept.bytes)
                               .arg(where);
            else if (kept.replacedBytes >= 0)
                message += QStringLiteral("; they are in %1, in place of the %2 bytes of an "
                                          "earlier attempt")
                               .arg(where)
                               .arg(kept.replacedBytes);
            else
                message += QStringLiteral("; they are in %1").arg(where);
        }
    }
    emit finished(ok, message);
}
