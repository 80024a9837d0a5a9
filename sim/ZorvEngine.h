#pragma once

#include "SimRecords.h"
#include "XmodemSender.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// The simulated ZORV: its console, clock, logged records and download dialogue. No I/O:
// received bytes and the time go in, output comes out tagged with the speed at which the
// instrument sends it. Times are milliseconds on any monotonic clock chosen by the host.
class ZorvEngine {
public:
    static constexpr int ConsoleBaud = 9600;
    static constexpr int FastBaud = 115200;
    static constexpr char ETX = 0x03;
    // The console prompt unless the configuration names another (or none).
    static inline const QByteArray Prompt = QByteArrayLiteral("ZORV> ");
    static inline const QByteArray Banner =
        QByteArrayLiteral("ZORV NEPHELOMETER LOGGER  FIRMWARE 2.1 (SIMULATED)");
    static constexpr qint64 GoLogDelayMs = 5000;
    static constexpr qint64 WakeWindowMs = 2000; // both ETX of the wake sequence within
    static constexpr qint64 DialogueTimeoutMs = 60000;
    static constexpr qint64 AfterTransferMs = 100; // pause before the closing messages

    struct Config {
        int records = SimRecords::DefaultCount;
        quint32 seed = SimRecords::DefaultSeed;
        qint64 snoozeAfterMs = 0; // 0: never snoozes
        bool announceSwitchBack = true;
        // Says it is back at ConsoleBaud after a download, and from then on answers nothing.
        bool muteAfterSwitchBack = false;
        QByteArray prompt = Prompt;
        XmodemSender::Faults faults;
        QDateTime clock = QDateTime(QDate(2026, 3, 7), QTime(14, 30), Qt::UTC);
        int nephSerial = 987;
        // No console: each 'C' or NAK starts a download of the records at FastBaud, for a
        // peer receiver that knows nothing of the dialogue.
        bool xmodemOnly = false;
        // The console's speed, held from the start: a receiver at another speed sees only
        // garbage. 0: it answers at any speed until its first download, then at ConsoleBaud.
        int consoleBaud = 0;
    };

    // A piece of output. `baud` is the speed the instrument sends it at; `checked` is true
    // once the instrument has changed or locked its speed for a download, from then on a
    // receiver at another speed sees only garbage.
    struct Output {
        QByteArray bytes;
        int baud = ConsoleBaud;
        bool checked = false;
    };

    enum class Logging { Stopped, Starting, Waiting, Active };

    explicit ZorvEngine(Config config, qint64 nowMs = 0);
    ~ZorvEngine();

    void receive(const QByteArray& bytes, qint64 nowMs);
    void tick(qint64 nowMs);
    // When tick() next has something to do; -1 when nothing is scheduled.
    qint64 nextDeadlineMs() const;

    QList<Output> takeOutput();
    QByteArray takeText(); // all pending output joined, speeds ignored

    int baud() const { return m_baud; }
    // The speed it goes back to after a download.
    int consoleBaud() const {
        return m_config.consoleBaud > 0 ? m_config.consoleBaud : ConsoleBaud;
    }
    bool asleep() const { return m_mode == Mode::Asleep; }
    bool transferring() const { return m_mode == Mode::Xmodem; }
    // The hang-up fault struck during a download: the host drops the line once the output has
    // left.
    bool lineDropped() const { return m_sender && m_sender->lineDropped(); }
    Logging logging() const { return m_logging; }
    QDateTime clock(qint64 nowMs) const;
    const QList<SimRecords::Record>& records() const { return m_records; }
    int nephSerial() const { return m_nephSerial; }
    // How the last download ended: empty while none ended, else "complete" or the reason.
    QString lastTransfer() const { return m_lastTransfer; }

private:
    enum class Mode { Console, Asleep, AskSend, AskBaud, WaitCr, Xmodem, WaitReceiver, Mute };

    void out(const QByteArray& bytes);
    void line(const QByteArray& text) { out(text + "\r\n"); }
    void prompt() { out(m_config.prompt); }
    void setBaud(int baud);
    void activity(qint64 nowMs) { m_lastActivity = qMax(m_lastActivity, nowMs); }
    qint64 snoozeAtMs() const;

    void consoleByte(char c, qint64 nowMs);
    void asleepByte(char c, qint64 nowMs);
    void dialogueByte(char c, qint64 nowMs);
    void runCommand(const QByteArray& text, qint64 nowMs);
    void status(qint64 nowMs);
    void readBlocks(int count);
    void startDownload(qint64 nowMs);
    void startSender(qint64 nowMs);
    void finishDownload();
    void endDialogue(const QByteArray& why);
    void startLogging(qint64 nowMs);
    void logSample(qint64 nowMs);
    void setClock(const QDateTime& when, qint64 nowMs);
    QString deploymentText() const;

    Config m_config;
    Mode m_mode = Mode::Console;
    int m_baud = ConsoleBaud;
    bool m_checked = false;
    bool m_switched = false; // the download moved the speed to 115200
    QList<Output> m_out;
    QByteArray m_line;
    int m_etx = 0;
    qint64 m_firstWakeEtx = -1;
    qint64 m_lastActivity = 0;
    qint64 m_now = 0;
    qint64 m_sendingUntilUs = 0; // when the output so far has left the line
    qint64 m_dialogueSince = 0;

    QDateTime m_clockBase;
    qint64 m_clockBaseMs = 0;

    QList<SimRecords::Record> m_records;
    int m_readBlock = 0;

    Logging m_logging = Logging::Stopped;
    qint64 m_logStartMs = -1;
    qint64 m_nextSampleMs = -1;
    QDate m_startDate;
    QTime m_startTime;
    int m_intervalS = 0;
    int m_nephSerial = 0;

    std::unique_ptr<XmodemSender> m_sender;
    qint64 m_transferEndMs = -1;
    QString m_lastTransfer;
};
