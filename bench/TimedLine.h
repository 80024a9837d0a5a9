#pragma once

#include "Line.h"
#include "TerminalEngine.h"

#include <QElapsedTimer>
#include <memory>
#include <vector>

// A line with a stopwatch, for the benchmarks: the line its device needs, wrapped. For each
// write that holds an ACK, the nanoseconds since the line last delivered what it received (the
// bytes that completed the block). The receiver answers inside that delivery, so this is its
// ACK turnaround.
class TimedLine : public Line {
public:
    // The turnarounds are added to `turnarounds`, which must outlive the line.
    TimedLine(std::unique_ptr<Line> line, std::vector<qint64>& turnarounds);

    bool open(const QString& device, const LineSettings& settings, FlowControl flow,
              OpenFailure* failure) override {
        return m_line->open(device, settings, flow, failure);
    }
    void close() override { m_line->close(); }
    bool isOpen() const override { return m_line->isOpen(); }
    bool applySettings(const LineSettings& settings, QString* error) override {
        return m_line->applySettings(settings, error);
    }
    bool applyFlowControl(FlowControl flow, QString* error) override {
        return m_line->applyFlowControl(flow, error);
    }
    bool canChangeSpeed(QString* why) const override { return m_line->canChangeSpeed(why); }
    void write(const QByteArray& bytes) override;
    qint64 pendingOutput() const override { return m_line->pendingOutput(); }
    void discardOutput() override { m_line->discardOutput(); }
    void drain() override { m_line->drain(); }
    int modemSignals() const override { return m_line->modemSignals(); }
    void readPending() override { m_line->readPending(); }
    void expect(qsizetype count) override { m_line->expect(count); }

private:
    std::unique_ptr<Line> m_line;
    std::vector<qint64>& m_turnarounds;
    QElapsedTimer m_clock;
    qint64 m_deliveredNs = -1;
};

// The lines a terminal opens, each the one its device needs, timed.
TerminalEngine::LineFactory timedLines(std::vector<qint64>& turnarounds);
