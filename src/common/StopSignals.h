#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Ctrl+C (SIGINT), SIGTERM (what a desktop log-out sends) and SIGHUP (the technician's ssh
// session dropped), delivered from the event loop rather than from inside the handler: the first
// as `stopAsked`, so that the program ends in order (a download is cancelled on the instrument,
// which is followed back to 9600 baud, its blocks kept); the second as `stopNowAsked`, for an
// end that waits for nothing; a third ends the program at once, as usual. SIGXFSZ is ignored
// meanwhile: a file-size limit then fails the write, which is told, instead of killing it.
class StopSignals : public QObject {
    Q_OBJECT
public:
    StopSignals();
    ~StopSignals() override;

signals:
    void stopAsked();
    void stopNowAsked();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_caught = 0;
};
