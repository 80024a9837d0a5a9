/*
 * A Line that goes to an in-memory MemoryWire instead of a device. open makes it the wire's one
 * current line and records the device, settings and flow control there. Writes pass to the wire's
 * handOver, or wait in the wire's queue while it is stalled. The wire's error strings make open or
 * applySettings fail, and its counters record opens, discards and drains for tests to check.
 */
#include "MemoryLine.h"

#include "MemoryWire.h"

MemoryLine::MemoryLine(MemoryWire* wire, QObject* parent) : Line(parent), m_wire(wire) {}

MemoryLine::~MemoryLine() {
    // Closing here clears the wire's pointer so it never refers to a destroyed line.
    close();
}

bool MemoryLine::open(const QString& device, const LineSettings& settings, FlowControl flow,
                      OpenFailure* failure) {
    if (!m_wire)
        return false;
    // The device is recorded even when the open then fails.
    m_wire->m_device = device;
    if (!m_wire->m_openError.isEmpty()) {
        if (failure)
            *failure = OpenFailure::other(m_wire->m_openError);
        return false;
    }
    // A wire serves one line at a time; opening a second closes the first.
    if (m_wire->m_line && m_wire->m_line != this)
        m_wire->m_line->close();
    m_wire->m_line = this;
    m_wire->m_settings = settings;
    m_wire->m_settingsHistory.append(settings);
    m_wire->m_flow = flow;
    m_wire->m_waiting.clear();
    ++m_wire->m_openCount;
    m_open = true;
    return true;
}

void MemoryLine::close() {
    if (!m_open)
        return;
    m_open = false;
    // Only the wire's current line clears its queue and pointer.
    if (m_wire && m_wire->m_line == this) {
        m_wire->m_waiting.clear();
        m_wire->m_line = nullptr;
    }
}

bool MemoryLine::applySettings(const LineSettings& settings, QString* error) {
    if (!m_wire)
        return false;
    if (!m_wire->m_settingsError.isEmpty()) {
        if (error)
            *error = m_wire->m_settingsError;
        return false;
    }
    m_wire->m_settings = settings;
    m_wire->m_settingsHistory.append(settings);
    return true;
}

bool MemoryLine::applyFlowControl(FlowControl flow, QString*) {
    if (m_wire)
        m_wire->m_flow = flow;
    return m_wire != nullptr;
}

void MemoryLine::write(const QByteArray& bytes) {
    if (!m_open || !m_wire || bytes.isEmpty())
        return;
    // While the wire is stalled bytes queue, and pendingOutput reports their count.
    if (m_wire->m_stalled)
        m_wire->m_waiting.append(bytes);
    else
        m_wire->handOver(bytes);
}

qint64 MemoryLine::pendingOutput() const {
    return m_open && m_wire ? m_wire->m_waiting.size() : 0;
}

void MemoryLine::discardOutput() {
    if (m_open && m_wire) {
        m_wire->m_waiting.clear();
        ++m_wire->m_discardCount;
    }
}

void MemoryLine::drain() {
    if (m_open && m_wire)
        ++m_wire->m_drainCount;
}

int MemoryLine::modemSignals() const {
    // -1 means no wire is attached.
    return m_wire ? m_wire->m_modemSignals : -1;
}
