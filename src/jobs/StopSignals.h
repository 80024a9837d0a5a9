#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Ctrl+C (SIGINT) and SIGTERM for a job: the first is delivered as `stopAsked` from the event
// loop, so that the job ends in order (a download cancels the sender properly and waits for
// the instrument to go back to 9600 baud); the second ends the program at once, as usual.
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
