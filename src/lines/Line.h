#pragma once

#include "FlowControl.h"
#include "LineEvent.h"
#include "LineSettings.h"
#include "OpenFailure.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The one way bytes reach and leave the device. SerialLine wraps a local port (QSerialPort),
// Rfc2217Line a port behind a device server on the network; tests use an in-memory one that
// records every byte with its time.
class Line : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Returns false and says why in *failure when the device cannot be opened and set up.
    virtual bool open(const QString& device, const LineSettings& settings, FlowControl flow,
                      OpenFailure* failure) = 0;
    // The others return false and set *error (naming what failed and why) on failure.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool applySettings(const LineSettings& settings, QString* error) = 0;
    virtual bool applyFlowControl(FlowControl flow, QString* error) = 0;
    // Whether the line speed can be changed while the line is open. A network line to a
    // server without RFC 2217 cannot: then false, and *why (when given) tells the user why
    // and what to do, e.g. before a download that needs two speed switches.
    virtual bool canChangeSpeed(QString* why) const {
        Q_UNUSED(why);
        return true;
    }

    // Hands bytes to the system at once where it can take them; the rest waits here.
    virtual void write(const QByteArray& bytes) = 0;
    // Bytes not yet on the wire (as far as the system lets us know).
    virtual qint64 pendingOutput() const = 0;
    // Drops only what has not yet been handed to the system.
    virtual void discardOutput() = 0;
    // Blocks until everything handed over has left (before a speed change).
    virtual void drain() = 0;
    // Modem status lines (CTS, DSR, CD, RI as bit flags of ModemSignal); -1 when unavailable.
    enum ModemSignal { Cts = 1, Dsr = 2, Cd = 4, Ri = 8 };
    virtual int modemSignals() const { return -1; }
    // Takes in at once whatever the system already received (emitting received) so that
    // nothing that has arrived is missed, e.g. before a capture stops.
    virtual void readPending() {}
    // The reader knows that `count` more bytes follow back to back, sent in answer to what was
    // last written (the rest of an XMODEM block). Until its next delivery the line may leave
    // them in the system and take them in one go when they are due at its speed, instead of
    // waking for every burst or network segment; the last few it still delivers as they arrive.
    // The default delivers every burst as it comes.
    virtual void expect(qsizetype count) { Q_UNUSED(count); }

protected:
    // Tells of a loss from the event loop, not from inside the notification that found it;
    // what the line had read before the loss is delivered first.
    void reportLoss(const QByteArray& rest, const QString& reason) {
        QMetaObject::invokeMethod(
            this,
            [this, rest, reason] {
                if (!rest.isEmpty())
                    emit received(rest);
                emit lost(reason);
            },
            Qt::QueuedConnection);
    }

signals:
    void received(const QByteArray& bytes);
    // A fault or a modem-signal change the line reports while it stays open.
    void lineEvent(LineEvent event);
    // The device went away; the line is already closed when this is emitted. The reason is
    // the cause alone, e.g. "the device went away (unplugged?)".
    void lost(const QString& reason);
};
