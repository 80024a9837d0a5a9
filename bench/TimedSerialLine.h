#pragma once

#include "SerialLine.h"

#include <QElapsedTimer>
#include <vector>

// The real serial line with a stopwatch, for the benchmarks: for each write that holds an
// ACK, the nanoseconds since the line last delivered what it received (the bytes that completed
// the block). The receiver answers inside that delivery, so this is its ACK turnaround.
class TimedSerialLine : public SerialLine {
    Q_OBJECT
public:
    // The turnarounds are added to `turnarounds`, which must outlive the line.
    explicit TimedSerialLine(std::vector<qint64>& turnarounds);

    void write(const QByteArray& bytes) override;

private:
    std::vector<qint64>& m_turnarounds;
    QElapsedTimer m_clock;
    qint64 m_deliveredNs = -1;
};
