#pragma once

#include "LineGarbler.h"
#include "LinePacer.h"
#include "SimDevice.h"
#include "UnplugPlan.h"
#include "ZorvEngine.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <deque>
#include <memory>

// Serves one ZorvEngine on a pseudo-terminal that it opens itself: reads what the other
// side sends, paces and garbles what the instrument sends back as a real line would, and
// runs until SIGTERM, SIGINT, end of standard input, or its own hang-up fault.
//
// Like a USB adapter it may be pulled out and come back (UnplugPlan; SIGUSR1 pulls it,
// SIGUSR2 plugs it in): each change is a line on standard output, "unplugged" or
// "back on DEVICE". The instrument behind it runs on; what it sends meanwhile is lost.
class SimHost {
public:
    struct Options {
        ZorvEngine::Config engine;
        bool pace = false;
        int burst = 1;             // paced output goes in bursts of this many bytes
        QString logPath;           // every received byte with its time
        bool noise = false;        // corrupts about one sent byte in NoiseOneIn
        qint64 hangupAfterMs = -1; // closes the line like a pulled cable
        QString linkPath;          // served through this symbolic link
        UnplugPlan::Config unplug;
    };
    static constexpr int NoiseOneIn = 3000;

    explicit SimHost(Options options);
    ~SimHost();

    // Opens the pseudo-terminal; false with *error set on failure.
    bool open(QString* error);
    // What the other side opens: the link, or the pseudo-terminal.
    QString devicePath() const { return m_device.path(); }
    // Serves until stopped; returns the exit code.
    int run();

private:
    qint64 nowUs() const;
    int peerBaud() const;
    void readLine(qint64 now);
    void writeLine(qint64 now);
    qint64 pollTimeoutUs(qint64 now);
    void collectOutput();
    QByteArray onTheWire(const ZorvEngine::Output& chunk, const QByteArray& bytes);
    void log(const QByteArray& bytes, qint64 now);
    void unplug(qint64 now, bool planned);
    bool plugIn(qint64 now);
    bool followPlan(qint64 now);

    Options m_options;
    std::unique_ptr<ZorvEngine> m_engine;
    LinePacer m_pacer;
    LineGarbler m_garbler;
    std::deque<ZorvEngine::Output> m_queue;
    qint64 m_queueOffset = 0; // bytes of the front chunk already sent
    SimDevice m_device;
    UnplugPlan m_plan;
    bool m_peerAbsent = false; // nobody has the device open (after a close)
    bool m_asleep = false;     // as last announced
    qint64 m_absentCheckUs = 0;
    qint64 m_startUs = 0;
    std::FILE* m_log = nullptr;
};
