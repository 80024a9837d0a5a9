/*
 * Writes text to the terminal one character per write, with pauses between writes; sendPaced also
 * discards the output before and after the command.
 */
#include "CommandSender.h"

#include "TerminalEngine.h"
#include "ZorvCommands.h"

#include <QElapsedTimer>
#include <QThread>

void CommandSender::sendPaced(const QString& command, const std::function<bool()>& goOn) {
    const qsizetype n = command.size();
    m_terminal.discardOutput();
    for (qsizetype i = 0; i < n; ++i) {
        m_terminal.pause(i == n - 1 ? 250 : 30);
        // goOn is asked after the pause, so a no stops before that character is written; the
        // trailing discard, focus and show-end still run.
        if (goOn && !goOn())
            break;
        m_terminal.sendText(command.mid(i, 1));
    }
    m_terminal.discardOutput();
    m_terminal.requestFocus();
    m_terminal.showEnd();
}

void CommandSender::sendKey(int key) {
    if (m_terminal.isOpen()) {
        m_terminal.sendText(ZorvProtocol::asTyped(QString(QChar(char16_t(key)))));
        m_terminal.pause(10);
    }
    m_terminal.requestFocus();
}

void CommandSender::sendDeploymentLine(const QString& text) {
    for (QChar c : text) {
        m_terminal.sendText(QString(c));
        m_terminal.pause(10);
    }
    m_terminal.requestFocus();
}

void CommandSender::sendWakeSequence() {
    m_terminal.sendText(QString(QChar(ZorvProtocol::ETX)));
    m_terminal.pause(10);
    m_terminal.sendText(QString(QChar(ZorvProtocol::ETX)));
}

void CommandSender::waitWithoutEvents(double seconds) {
    QElapsedTimer t;
    t.start();
    // Seconds as nanoseconds: 0.5 becomes 500000000.
    const qint64 ns = qint64(seconds * 1e9);
    while (t.nsecsElapsed() < ns) {
        // Microseconds left; the loop sleeps 1 ms only while more than 2 ms remain and spins
        // through the rest, so the wait does not overshoot by a whole sleep.
        const qint64 left = (ns - t.nsecsElapsed()) / 1000;
        if (left > 2000)
            QThread::usleep(1000); // sleep, not spin: nothing else may run meanwhile anyway
    }
}
