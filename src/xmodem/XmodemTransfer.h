#pragma once

#include "DownloadFile.h"
#include "XmodemReceiver.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Runs one XMODEM receive into a file: feeds the receiver, lets its timeouts happen, hands
// what it must send to whoever owns the line, and writes the data to a temporary file beside
// the target that replaces the target only once the transfer has completed. On a failure or
// a cancel the target is left as it was, and the data that came is kept beside it as
// TARGET.partial.
class XmodemTransfer : public QObject {
    Q_OBJECT
public:
    explicit XmodemTransfer(const QString& target, QObject* parent = nullptr);
    XmodemTransfer(const QString& target, XmodemReceiver::Timing timing, QObject* parent = nullptr);
    ~XmodemTransfer() override;

    // Opens the temporary file and sends the first request. Returns false, with the reason
    // in *error, when the file cannot be written. With the size the sender announced, a
    // transfer that brings less fails.
    bool start(QString* error, qint64 announcedBytes = -1);
    // Takes received bytes and returns how many belonged to the transfer; the rest came
    // after its end and is the caller's again, after textHeldBack(). Once finished, the
    // receiver may still answer a late EOT (0 is returned all the same).
    qsizetype feed(QByteArrayView bytes);
    // The first character of the sender's closing words when an earlier feed took it.
    QByteArray textHeldBack() const { return m_receiver.textHeldBack(); }
    // The user gives up: the sender is cancelled, and the transfer ends once it is quiet.
    void cancel();
    // The line is gone: ends at once, nothing can be sent any more.
    void abort(const QString& reason);

    bool active() const { return m_started && !m_finished; }
    QString target() const { return m_target; }
    XmodemReceiver::Progress progress() const { return m_receiver.progress(); }
    qint64 announcedBytes() const { return m_receiver.announcedBytes(); }
    // Bytes of the block being received that are still to come, back to back: the line may
    // take them in one go.
    qsizetype blockBytesToCome() const { return active() ? m_receiver.blockBytesToCome() : 0; }
    qint64 elapsedMs() const;

signals:
    // To be written to the line at once.
    void sendBytes(const QByteArray& bytes);
    void finished(bool ok, const QString& message);

private:
    void afterStep();
    void armTimeout();
    void tick();
    void finish(bool ok, const QString& reason);
    qint64 nowMs() const { return m_clock.elapsed(); }

    QString m_target;
    bool m_targetExisted = false;
    XmodemReceiver m_receiver;
    DownloadFile m_file;
    QTimer m_timer;          // single shot, at the receiver's next timeout: nothing else wakes it
    qint64 m_timeoutMs = -1; // when m_timer is due
    QElapsedTimer m_clock;
    qint64 m_endMs = -1;
    bool m_started = false;
    bool m_finished = false;
};
