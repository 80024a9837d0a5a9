/*
 * Watches one descriptor for input through an epoll set that the socket notifier watches, so that
 * shutting and opening the gate is one epoll_ctl call rather than a notifier toggle. Without
 * epoll, or when epoll refuses the descriptor, the notifier watches the descriptor directly.
 */
#include "ReadGate.h"

#ifdef Q_OS_LINUX
#include <sys/epoll.h>
#endif
#include <unistd.h>

ReadGate::ReadGate(QObject* parent) : QObject(parent) {
#ifdef Q_OS_LINUX
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
#endif
    connect(&m_notifier, &QSocketNotifier::activated, this, &ReadGate::ready);
}

ReadGate::~ReadGate() {
    m_notifier.setEnabled(false);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

void ReadGate::watch(int fd) {
    if (fd == m_fd)
        return;
    m_notifier.setEnabled(false);
#ifdef Q_OS_LINUX
    if (m_epoll >= 0) {
        if (m_fd >= 0)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_fd, nullptr);
        m_fd = fd;
        m_open = fd >= 0;
        if (fd < 0)
            return;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        // The notifier watches the epoll descriptor itself, which is readable while fd has input.
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e) == 0) {
            m_notifier.setSocket(m_epoll);
            m_notifier.setEnabled(true);
            return;
        }
        // A descriptor epoll cannot watch (a plain file): the notifier watches it itself.
        ::close(m_epoll);
        m_epoll = -1;
    }
#endif
    m_fd = fd;
    m_open = fd >= 0;
    if (fd < 0)
        return;
    m_notifier.setSocket(fd);
    m_notifier.setEnabled(true);
}

void ReadGate::setOpen(bool open) {
    if (open == m_open || m_fd < 0)
        return;
    m_open = open;
#ifdef Q_OS_LINUX
    if (m_epoll >= 0) {
        epoll_event e{};
        // Zero events keeps fd in the set; epoll still reports EPOLLHUP and EPOLLERR, which are
        // always watched.
        e.events = open ? uint32_t(EPOLLIN) : 0;
        e.data.fd = m_fd;
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_fd, &e);
        return;
    }
#endif
    m_notifier.setEnabled(open);
}
