#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Plays the user on the first modal Dialog that the program runs with its own event loop
// while this player lives: `act` gets the dialog once it is up, and a dialog that `act` leaves
// open is then closed with its close box, as a user would, so that the program goes on.
template <typename Dialog> class ModalPlayer {
public:
    explicit ModalPlayer(std::function<void(Dialog&)> act) : m_act(std::move(act)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { play(); });
        m_poll.start(10);
    }

    // Whether the dialog came up.
    bool played() const { return m_played; }

private:
    void play() {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || m_played)
            return;
        m_played = true;
        m_poll.stop();
        if (m_act)
            m_act(*dialog);
        if (dialog->isVisible())
            dialog->close();
    }

    std::function<void(Dialog&)> m_act;
    QTimer m_poll;
    bool m_played = false;
};
