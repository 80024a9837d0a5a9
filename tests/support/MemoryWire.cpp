#include "MemoryWire.h"

#include "MemoryLine.h"

#include <QTimer>

MemoryWire::MemoryWire(QObject* parent) : QObject(parent) {
    m_clock.start();
}

MemoryWire::~MemoryWire() = default;

TerminalControl::LineFactory MemoryWire::factory() {
    QPointer<MemoryWire> self(this);
    return [self]() -> std::unique_ptr<Line> { return std::make_unique<MemoryLine>(self); };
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

void MemoryWire::lineEvent(int code) {
    if (isOpen())
        emit m_line->lineError(code);
}

void MemoryWire::setModemSignals(int bits) {
    const int changed = m_modemSignals ^ bits;
    m_modemSignals = bits;
    const std::pair<int, int> codes[] = {
        {Line::Cts, 3}, {Line::Dsr, 4}, {Line::Cd, 5}, {Line::Ri, 6}};
    for (const auto& [flag, code] : codes)
        if ((changed & flag) && isOpen())
            emit m_line->lineError(code);
}
