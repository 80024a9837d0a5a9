#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

// A device server played by a test on the loopback address, on a thread of its own so that it
// hears each byte when it arrives, whatever the line under test is doing: it greets with the
// given bytes (DO COM-PORT-OPTION makes it a telnet server taking RFC 2217; nothing, a raw TCP
// one) and records what arrives, with the time of each piece. What it sends, it sends as given,
// each send() in a segment of its own. It can also play a hostile server: answer a command
// with what it likes, stop reading, or flood the client from its own thread.
class ScriptedServer {
public:
    explicit ScriptedServer(QByteArray greeting);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    QString address() const; // rfc2217://127.0.0.1:PORT
    QByteArray got() const;
    // Now, and when the byte at this offset of got() arrived: ns since the server started.
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    qint64 arrivalOf(qsizetype offset) const;
    // Once a client has connected.
    void send(const QByteArray& bytes);
    // Closes the connection, as a server that goes away.
    void hangUp();
    // Each time `when` has arrived (once per arrival after the last answer), sends `reply`;
    // set before the client connects.
    void answer(const QByteArray& when, const QByteArray& reply);
    // From now on reads nothing, so what the client sends stays in its own buffers.
    void stopReading() { m_reading = false; }
    // Sends `bytes` over and over from the server's thread until it stops, never reading.
    void flood(const QByteArray& bytes);
    // The same from the moment a client connects; set before it connects.
    void floodOnConnect(const QByteArray& bytes) { m_connectFlood = bytes; }

private:
    void serve(const QByteArray& greeting);
    void answerWhatArrived(int peer);
    void floodLoop(QByteArray bytes);

    int m_listen = -1;
    std::atomic<int> m_peer = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_reading = true;
    QList<std::pair<QByteArray, QByteArray>> m_answers; // when, reply
    qsizetype m_answeredUpTo = 0;
    QByteArray m_connectFlood;
    std::thread m_flooder;
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    QByteArray m_got;
    QList<std::pair<qint64, qsizetype>> m_arrivals; // time, offset into m_got
    std::thread m_thread;
};
