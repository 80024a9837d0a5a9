/*
 * Hands text to the terminal control one character per setSendText, with a pause set for each;
 * charToZORV sets the pause before its character, while configSend and forwardKey set it after.
 * busyWait blocks the thread outright.
 */
#include "CommandSender.h"

#include "TerminalControl.h"
#include "ZorvProtocol.h"

#include <QElapsedTimer>
#include <QThread>

void CommandSender::charToZORV(const QString& cmdString) {
    const qsizetype n = cmdString.size();
    m_terminal.discardPendingOutput();
    for (qsizetype i = 0; i < n; ++i) {
        // For "AB", A goes with a 30 ms pause and B with 250 ms; a one-character command gets 250
        // ms.
        m_terminal.setPauseMs(i == n - 1 ? 250 : 30);
        m_terminal.setSendText(cmdString.mid(i, 1));
    }
    m_terminal.discardPendingOutput();
    m_terminal.setFocus();
    m_terminal.showEnd();
}

void CommandSender::forwardKey(int keyAscii) {
    if (m_terminal.lineOpen()) {
        // keyAscii is taken as a single UTF-16 code unit; nothing is sent while the line is
        // closed, yet focus still moves.
        m_terminal.setSendText(ZorvProtocol::asTyped(QString(QChar(char16_t(keyAscii)))));
        m_terminal.setPauseMs(10);
    }
    m_terminal.setFocus();
}

void CommandSender::configSend(const QString& text) {
    for (QChar c : text) {
        m_terminal.setSendText(QString(c));
        m_terminal.setPauseMs(10);
    }
    m_terminal.setFocus();
}

void CommandSender::wakeSequence() {
    m_terminal.setSendText(QString(QChar(ZorvProtocol::ETX)));
    m_terminal.setPauseMs(10);
    m_terminal.setSendText(QString(QChar(ZorvProtocol::ETX)));
}

void CommandSender::busyWait(double seconds) {
    QElapsedTimer t;
    t.start();
    const qint64 ns = qint64(seconds * 1e9);
    while (t.nsecsElapsed() < ns) {
        // left is in microseconds: a 1 ms sleep is taken only while more than 2 ms remain, and the
        // last stretch is spun so the wait does not overshoot.
        const qint64 left = (ns - t.nsecsElapsed()) / 1000;
        if (left > 2000)
            QThread::usleep(1000); // sleep, not spin: nothing else may run meanwhile anyway
    }
}
