#pragma once

#include <QString>

class TerminalEngine;

// The port the session opens (CommPort): its name, COMn, and the one place that finds the
// device a name stands for.
class CommPort {
public:
    explicit CommPort(TerminalEngine& terminal) : m_terminal(terminal) {}

    QString name() const { return m_name; }
    // Takes effect at the next open.
    void setName(const QString& name) { m_name = name; }
    // Opens the terminal's line on the device the name stands for; fails as the terminal does.
    void open();

    // The device a port name opens: this run's --port for it, else the settings store's map,
    // else the platform's default.
    static QString deviceFor(const QString& name);

private:
    TerminalEngine& m_terminal;
    QString m_name = QStringLiteral("COM1");
};
