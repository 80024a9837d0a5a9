#pragma once

#include "AnswerWait.h"
#include "GarbleCheck.h"
#include "LineSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class TerminalEngine;

// Finds the speed an instrument's console speaks, on a line that is open: at each of the speeds
// an instrument is likely set to, in turn, it sends one carriage return, waits a moment for the
// answer and takes the first speed whose answer is clean text (GarbleCheck). Parity, data and
// stop bits stay those it is given. It runs in the event loop and says when it is over.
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

    // Starts the search; finished() says how it ended. The line is left at the speed found,
    // else at the last one tried. Stopped: cancel() was called, the line closed or refused a
    // speed (whoever did that has told why).
    void start(const LineSettings& base);
    // Runs the search to its end in an event loop of its own, for a caller that has nothing
    // else to do meanwhile (never from inside the terminal's notifications).
    Outcome run(const LineSettings& base);
    // It ends at once as Stopped.
    void cancel();
    bool running() const { return m_running; }

    // The settings found, when the outcome is Found.
    std::optional<LineSettings> found() const { return m_found; }
    // What a job says of an outcome other than Found, for the instrument at `where`; for
    // Stopped, the line's refusal of a speed, else nothing (whoever stopped it says why).
    QString failure(Outcome outcome, const QString& where) const;
    // The speeds tried, for a sentence: "9600, 19200, 38400, 57600 or 115200".
    static QString speedList();

signals:
    void finished(SpeedSearch::Outcome outcome);

private:
    void tryNext();
    void answerOver();
    void finish(Outcome outcome);
    void heard(const QByteArray& bytes);

    TerminalEngine& m_terminal;
    Waits m_waits;
    AnswerWait m_answer;
    LineSettings m_base;
    qsizetype m_next = 0; // index in Speeds of the next speed to try
    bool m_running = false;
    bool m_anyAnswer = false;
    std::optional<LineSettings> m_found;
    QString m_refusal; // why the line refused a speed
    GarbleCheck m_check;
};
