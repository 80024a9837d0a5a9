#pragma once

#include "GarbleCheck.h"
#include "LineSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class SessionView;
class TerminalEngine;

// Names a wrong line speed. After each connect and each change of the line settings it judges
// what the instrument answers (GarbleCheck); when that is garbage it says so once, in the
// terminal and the Status panel, and changes nothing. It rests once the answers have shown
// themselves to be text, until the next connect or change. The session feeds it.
class GarbleWatch : public QObject {
    Q_OBJECT
public:
    // Clean text this long settles it until the next connect or change.
    static constexpr int RestAfterBytes = 64;

    GarbleWatch(TerminalEngine& terminal, SessionView& view);

    // What the user is told for a line at these settings.
    static QString message(const LineSettings& line);
    // Starts judging afresh (the line opened, or its settings changed).
    void restart();
    void stop(); // the line closed
    // What was told since the last restart; empty when nothing was.
    QString told() const { return m_told; }
    // What the terminal received for the screen, and its line events.
    void heard(const QByteArray& bytes);
    void lineEvent(LineEvent event);

signals:
    // The answers are garbage; `message` says so and names the line's settings.
    void garbled(const QString& message);

private:
    void judge();

    TerminalEngine& m_terminal;
    SessionView& m_view;
    GarbleCheck m_check;
    bool m_watching = false;
    QString m_told;
};
