/*
 * Waits for the terminal's pending output to drain before the program ends, handling events
 * meanwhile, then closes the terminal. Each time a deadline passes, the user may abort, retry with
 * a fresh deadline or ignore; a run that does not ask gives up at the first deadline.
 */
#include "ShutDown.h"

#include "Clock.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "TerminalEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cmath>

int ShutDown::msToDeadline() const {
    const QTime t = m_clock.now().time();
    const double secs = t.msecsSinceStartOfDay() / 1000.0;
    // Example with 10 seconds: at 36000.3 s into the day the deadline is 36010 and the wait is
    // 9700 ms; at 36000.6 s it is 36011 and 10400 ms.
    const double deadline = std::round(secs + m_deadlineSeconds);
    return int(std::lround((deadline - secs) * 1000.0));
}

bool ShutDown::run(bool ask) {
    if (m_terminal.isOpen()) {
        QDeadlineTimer deadline(msToDeadline(), Qt::PreciseTimer);
        // Wakes the wait below now and then, so it sleeps between events instead of spinning.
        QTimer wake;
        wake.start(20);
        while (m_terminal.pendingOutput() != 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (m_terminal.pendingOutput() == 0 || !deadline.hasExpired())
                continue;
            if (!ask)
                break;
            const auto answer =
                m_prompter.message(QStringLiteral("Data cannot be sent"),
                                   Prompter::Buttons::AbortRetryIgnore, Prompter::Icon::Question);
            // Abort returns before the close, leaving the terminal open.
            if (answer == Prompter::Answer::Abort)
                return false;
            if (answer == Prompter::Answer::Ignore)
                break;
            deadline = QDeadlineTimer(msToDeadline(), Qt::PreciseTimer);
        }
        // The program ends anyway; closing the port is the system's business then.
        skippingFailure([this] { m_terminal.close(); });
    }
    return true;
}
