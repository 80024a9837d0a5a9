#pragma once

#include <QObject>
#include <QSocketNotifier>

// Tells when a descriptor has input, and can be shut and opened again many times a second at
// the cost of one system call each. Switching a QSocketNotifier off and on instead changes the
// event loop's own set of descriptors, which wakes the loop for a round of its own each time.
// Where the system has no epoll, it does just that.
class ReadGate : public QObject {
    Q_OBJECT
public:
    explicit ReadGate(QObject* parent = nullptr);
    ~ReadGate() override;

    // Watches fd (open: ready() comes while it has input); -1 stops watching.
    void watch(int fd);
    // A shut gate says nothing about input; a hang-up or an error may still come through.
    void setOpen(bool open);
    bool isOpen() const { return m_open; }

signals:
    void ready();

private:
    int m_fd = -1;
    int m_epoll = -1;
    bool m_open = false;
    QSocketNotifier m_notifier{QSocketNotifier::Read};
};
