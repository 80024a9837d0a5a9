#pragma once

#include <QString>

// The simulator's end of the line, as a USB adapter shows itself: a pseudo-terminal whose
// master it holds, reached through a symbolic link when one is asked for. Unplugging hangs
// up the other side and takes the link away; plugging in opens a new pseudo-terminal and
// points the link at it, as udev does with the /dev/serial/by-id links.
class SimDevice {
public:
    explicit SimDevice(QString linkPath = {}) : m_link(std::move(linkPath)) {}
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // Opens a new pseudo-terminal (raw, 9600 baud) and makes the link; false with *error set.
    bool plugIn(QString* error);
    // Closes the pseudo-terminal (the other side sees a hang-up), then removes the link.
    void unplug();

    bool pluggedIn() const { return m_master >= 0; }
    int master() const { return m_master; }
    QString pty() const { return m_pty; }
    // What the other side opens: the link when there is one, else the pseudo-terminal.
    QString path() const { return m_link.isEmpty() ? m_pty : m_link; }

private:
    bool makeLink(QString* error);
    void removeLink();

    QString m_link;
    QString m_pty;
    int m_master = -1;
};
