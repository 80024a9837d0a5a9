#pragma once

#include <functional>

class QTcpSocket;

// A bounded wait on a socket that keeps the program alive: the event loop runs, user input
// held back, until done() or the time is up, checked whenever the socket's state changes or
// it reads; the window keeps painting while a server is slow to answer.
class SocketWait {
public:
    // done() at the end.
    static bool until(QTcpSocket& socket, const std::function<bool()>& done, int timeoutMs);
};
