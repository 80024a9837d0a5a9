#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Spares the reader of a TCP connection a wake-up for every segment while it knows what is on
// its way (the rest of an XMODEM block). The system is told to report input only once that many
// bytes wait (a hang-up or an error it reports at once); shortly before the last of them is due,
// the gate opens again, so that the last few are read as they come.
//
// Reading them as they come is what keeps a device server going: one that holds back a small
// piece until the one before it is acknowledged (Nagle's algorithm) would otherwise wait for the
// system's delayed acknowledgement, tens of milliseconds, at the end of every block.
class TcpReadGate : public QObject {
    Q_OBJECT
public:
    explicit TcpReadGate(QObject* parent = nullptr);

    // The connection's descriptor once connected; -1 before it closes.
    void watch(qintptr descriptor);
    // Data was handed to the system: what is expected comes in answer to it.
    void noteWrite();
    // `count` data bytes follow back to back, each taking `characterNs` on the line. Holds
    // until the next delivery, and from its end when given during one.
    void expect(qsizetype count, qint64 characterNs);
    // Around each delivery of `bytes` to the reader: the expectation ends with the delivery.
    void beginDelivery(qsizetype bytes);
    void endDelivery();
    // Every arrival is reported again.
    void open();

private:
    void apply();
    void setThreshold(int bytes);

    qintptr m_descriptor = -1;
    int m_threshold = 1; // as the system has it
    qint64 m_charNs = 0;
    qsizetype m_expected = 0;
    int m_delivering = 0;
    QTimer m_due;
    QElapsedTimer m_clock;
    // The first delivery after a write, read as it came: when it was read and how many bytes
    // had come by then. What follows it comes at the line's speed, as late as it was.
    qint64 m_anchorNs = -1;
    qint64 m_anchorBytes = 0;
    qint64 m_readSinceWrite = 0;
};
