/*
 * A Line for tests that keeps only its open flag itself and reaches its wire through a guarded
 * pointer; MemoryWire is a friend, so it can reach the line's private members.
 */
#pragma once

#include "Line.h"

#include <QPointer>

class MemoryWire;

// A Line on a MemoryWire; made by MemoryWire::factory(). All its state lives on the wire.
class MemoryLine : public Line {
    Q_OBJECT
public:
    explicit MemoryLine(MemoryWire* wire, QObject* parent = nullptr);
    ~MemoryLine() override;

    bool open(const QString& device, const LineSettings& settings, FlowControl flow,
              OpenFailure* failure) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool applySettings(const LineSettings& settings, QString* error) override;
    bool applyFlowControl(FlowControl flow, QString* error) override;
    void write(const QByteArray& bytes) override;
    qint64 pendingOutput() const override;
    void discardOutput() override;
    void drain() override;
    int modemSignals() const override;

private:
    friend class MemoryWire;
    // Becomes null if the wire is destroyed before the line, rather than dangling.
    QPointer<MemoryWire> m_wire;
    bool m_open = false;
};
