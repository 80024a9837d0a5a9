#pragma once

#include "GarbleCheck.h"
#include "LineSettings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class TerminalEngine;

// Finds the speed an instrument's console speaks, on a line that is open: at each of the speeds
// an instrument is likely set to, in turn, it sends one carriage return, waits a moment for the
// answer and takes the first speed whose answer is clean text (GarbleCheck). Parity, data and
// stop bits stay those it is given.
class SpeedSearch : public QObject {
    Q_OBJECT
public:
    static inline const QList<int> Speeds = {9600, 19200, 38400, 57600, 115200};
    // At each speed: how long it waits for a first byte, the quiet that ends an answer, and
    // the longest it listens however long the answer goes on.
    struct Waits {
        int answerMs = 1000;
        int quietMs = 250;
        int longestMs = 3000;
    };
    enum class Outcome { Found, Silent, Garbled, Stopped };

    explicit SpeedSearch(TerminalEngine& terminal);
    SpeedSearch(TerminalEngine& terminal, Waits waits); // shorter waits, for tests

    // Runs the search to its end, in an event loop of its own; the line is left at the speed
    // found, else at the last one tried. Stopped: cancel() was called, the line closed or
    // refused a speed (whoever did that has told why).
    Outcome run(const LineSettings& base);
    // From any handler while run() is under way: it ends at once as Stopped.
    void cancel();

    // The settings found, when the outcome is Found.
    std::optional<LineSettings> found() const { return m_found; }
    // What a job says of an outcome other than Found, for the instrument at `where`; for
    // Stopped, the line's refusal of a speed, else nothing (whoever stopped it says why).
    QString failure(Outcome outcome, const QString& where) const;

private:
    enum class Answer { Clean, Silent, Garbled, Stopped };
    Answer tryOne(const LineSettings& settings);
    void heard(const QByteArray& bytes);
    void tick();

    TerminalEngine& m_terminal;
    Waits m_waits;
    std::optional<LineSettings> m_found;
    bool m_listening = false;
    bool m_stopped = false;
    QString m_refusal; // why the line refused a speed
    GarbleCheck m_check;
    QElapsedTimer m_since;    // since the carriage return went
    qint64 m_lastByteMs = -1; // when the last byte came, on m_since
    QEventLoop* m_wait = nullptr;
    QTimer m_tick;
};
