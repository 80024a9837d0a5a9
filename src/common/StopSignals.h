#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the technician's ssh session dropped) for a job: the
// first is delivered as `stopAsked` from the event loop, so that the job ends in order (a
// download cancels the sender properly and waits for the instrument to go back to 9600 baud);
// the second ends the program at once, as usual. SIGXFSZ is ignored while the job runs: a
// file-size limit then fails the write, which the job reports, instead of killing it.
class StopSignals : public QObject {
    Q_OBJECT
public:
    StopSignals();
    ~StopSignals() override;

signals:
    void stopAsked();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
