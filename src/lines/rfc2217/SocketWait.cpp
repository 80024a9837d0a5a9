/*
 * Runs a local event loop until done() holds or the timeout passes, checking again on each socket
 * state change and read.
 */
#include "SocketWait.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

bool SocketWait::until(QTcpSocket& socket, const std::function<bool()>& done, int timeoutMs) {
    // If done() already holds, no loop is started.
    if (done())
        return true;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&socket, &QTcpSocket::stateChanged, &loop, check);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, check);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Returns done() itself, so success that arrives just as the timer fires still counts.
    return done();
}
