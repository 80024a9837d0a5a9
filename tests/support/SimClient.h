#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSerialPort>
#include <QString>
#include <termios.h>
#include <utility>

// A plain serial client of the simulator (or of any device), with blocking helpers.
class SimClient {
public:
    bool open(const QString& device, int baud = 9600) {
        port.setPortName(device);
        if (!port.open(QIODevice::ReadWrite))
            return false;
        port.setBaudRate(baud);
        port.setFlowControl(QSerialPort::NoFlowControl);
        return true;
    }
    void send(const QByteArray& bytes) {
        port.write(bytes);
        while (port.bytesToWrite() > 0 && port.waitForBytesWritten(1000)) {
        }
    }
    // A speed change only after what was written has left.
    void setBaud(int baud) {
        send({});
        ::tcdrain(port.handle());
        port.setBaudRate(baud);
    }
    bool waitFor(const QByteArray& text, int ms = 5000) {
        QDeadlineTimer deadline(ms);
        while (!received.contains(text) && !deadline.hasExpired()) {
            if (port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                received += port.readAll();
        }
        return received.contains(text);
    }
    QByteArray readFor(int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                received += port.readAll();
        }
        return std::exchange(received, {});
    }
    // Reads until n bytes are buffered or nothing came for gapMs.
    bool need(int n, int gapMs = 1500) {
        while (received.size() < n) {
            if (!port.waitForReadyRead(gapMs))
                return false;
            received += port.readAll();
        }
        return true;
    }

    QSerialPort port;
    QByteArray received;
};
