/*
 * The test's side of an in-memory line: each line the factory makes is bound to this wire,
 * handed-over bytes are logged with their time and announced through written, and what the test
 * plays reaches the line only while it is open.
 */
#include "MemoryWire.h"

#include "LineFaults.h"
#include "MemoryLine.h"

#include <QTimer>

MemoryWire::MemoryWire(QObject* parent) : QObject(parent) {
    m_clock.start();
}

MemoryWire::~MemoryWire() = default;

TerminalEngine::LineFactory MemoryWire::factory() {
    QPointer<MemoryWire> self(this);
    // The device name is ignored; each call makes a new line on this wire.
    return [self](const QString&) -> std::unique_ptr<Line> {
        return std::make_unique<MemoryLine>(self);
    };
}

QByteArray MemoryWire::sent() const {
    QByteArray all;
    for (const Write& w : m_writes)
        all.append(w.bytes);
    return all;
}

bool MemoryWire::isOpen() const {
    return m_line && m_line->isOpen();
}

void MemoryWire::handOver(const QByteArray& bytes) {
    m_writes.append({bytes, now()});
    emit written(bytes);
}

void MemoryWire::receive(const QByteArray& bytes) {
    if (isOpen())
        emit m_line->received(bytes);
}

void MemoryWire::receiveLater(int ms, const QByteArray& bytes) {
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, bytes] { receive(bytes); });
}

void MemoryWire::stallOutput(bool stalled) {
    m_stalled = stalled;
    // Everything held back while stalled goes out as a single write, so writes() gains one entry
    // for it.
    if (!stalled && !m_waiting.isEmpty())
        handOver(std::exchange(m_waiting, QByteArray()));
}

void MemoryWire::loseDevice(const QString& reason) {
    if (!isOpen())
        return;
    MemoryLine* line = m_line;
    line->close();
    emit line->lost(reason);
}

void MemoryWire::lineEvent(LineEvent event) {
    if (isOpen())
        emit m_line->lineEvent(event);
}

void MemoryWire::setModemSignals(int bits) {
    // The new bits are kept even while closed, so later changes are measured against them.
    const int before = std::exchange(m_modemSignals, bits);
    for (LineEvent event : LineFaults::signalEvents(before, bits))
        if (isOpen())
            emit m_line->lineEvent(event);
}
