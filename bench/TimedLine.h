#pragma once

#include "Line.h"
#include "TerminalEngine.h"
#include "XmodemReceiver.h"

#include <QElapsedTimer>
#include <memory>
#include <vector>

// A line with a stopwatch, for the benchmarks: for each write that holds an ACK, the
// nanoseconds since the line last delivered what it received (the bytes that completed the
// block). The receiver answers inside that delivery, so this is its ACK turnaround.
template <typename BaseLine> class TimedLine : public BaseLine {
public:
    // The turnarounds are added to `turnarounds`, which must outlive the line.
    explicit TimedLine(std::vector<qint64>& turnarounds) : m_turnarounds(turnarounds) {
        m_clock.start();
        // Connected before the terminal attaches to the line: it notes the time first.
        QObject::connect(this, &Line::received, this,
                         [this] { m_deliveredNs = m_clock.nsecsElapsed(); });
    }

    void write(const QByteArray& bytes) override {
        if (m_deliveredNs >= 0 && bytes.contains(XmodemReceiver::ACK))
            m_turnarounds.push_back(m_clock.nsecsElapsed() - m_deliveredNs);
        BaseLine::write(bytes);
    }

private:
    std::vector<qint64>& m_turnarounds;
    QElapsedTimer m_clock;
    qint64 m_deliveredNs = -1;
};

// The lines a terminal opens, each the one its device needs, timed.
TerminalEngine::LineFactory timedLines(std::vector<qint64>& turnarounds);
