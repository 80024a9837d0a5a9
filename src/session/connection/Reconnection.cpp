/*
 * Waits for a lost line's device to come back and reopens the port. begin() starts a
 * DeviceReturnWatch on the port's device, and its mayBeBack signal drives tryOpen(). A failed
 * attempt either passes silently, when the device is still away, or is reported once through
 * tell(). tell() keeps the refusal in m_told, which switches statusText() to the "back but
 * refused" wording. A successful open stops the watch and emits lineBack().
 */
#include "Reconnection.h"

#include "CommPort.h"
#include "FailureReport.h"
#include "PortOpenError.h"
#include "SessionView.h"
#include "TerminalEngine.h"

#include <QDir>

namespace {
// On Windows the device path takes native separators, so port "Line1" with device "a/b" gives
// "Line1 (a\b)".
QString portAndDevice(const QString& port, const QString& device) {
    return QStringLiteral("%1 (%2)").arg(port, QDir::toNativeSeparators(device));
}
} // namespace

Reconnection::Reconnection(TerminalEngine& terminal, CommPort& port, Prompter& prompter,
                           SessionView& view)
    : m_terminal(terminal), m_port(port), m_prompter(prompter), m_view(view) {
    connect(&m_watch, &DeviceReturnWatch::mayBeBack, this, &Reconnection::tryOpen);
}

void Reconnection::setEnabledEndingWait(bool enabled) {
    m_enabled = enabled;
    // Only a wait that was running is ended, and only then is the Status panel emptied.
    if (!enabled && waiting()) {
        stop();
        m_view.showStatus(QString()); // nothing is awaited any more
    }
}

bool Reconnection::begin(const QString& lostReason) {
    if (!m_enabled)
        return false;
    // Each loss starts with no refusal told, so the first refusal of this wait is shown even if an
    // earlier wait told the same text.
    m_told.clear();
    m_watch.start(m_port.device());
    m_terminal.showNote(lostReason + QStringLiteral(". Waiting for it to come back."),
                        TerminalEngine::Note::Captured);
    return true;
}

void Reconnection::stop() {
    m_watch.stop();
    m_told.clear();
}

void Reconnection::awaitChangedPort() {
    if (!waiting())
        return;
    m_told.clear();
    m_watch.start(m_port.device());
    m_view.showStatus(statusText());
}

QString Reconnection::statusText() const {
    const QString awaited = portAndDevice(m_port.name(), m_watch.device());
    if (!m_told.isEmpty())
        return QStringLiteral("%1 is back but cannot be opened: see the terminal").arg(awaited);
    return QStringLiteral("Waiting for %1 to come back").arg(awaited);
}

void Reconnection::tryOpen() {
    // m_trying keeps a second attempt from starting while open() is still running; an already open
    // terminal leaves nothing to do.
    if (m_trying || !waiting() || m_terminal.isOpen())
        return;
    const QString device = m_watch.device();
    m_trying = true;
    std::optional<QString> refusal;
    try {
        m_port.open();
    } catch (const PortOpenError& e) {
        // A device that is still away is no refusal: the wait goes on without a note.
        if (!e.deviceAway())
            refusal = e.textWhileWaiting();
    } catch (const std::exception& e) {
        refusal = failureText(e);
    }
    m_trying = false;
    // Success is judged by the terminal being open, not by open() returning without an exception.
    if (!m_terminal.isOpen()) {
        if (refusal)
            tell(*refusal);
        return;
    }
    stop();
    m_terminal.showNote(
        QStringLiteral("The line to %1 is back.").arg(portAndDevice(m_port.name(), device)),
        TerminalEngine::Note::Captured);
    emit lineBack();
}

void Reconnection::tell(const QString& refusal) {
    // The same refusal again is ignored; a different one replaces it and is told.
    if (refusal == m_told)
        return;
    m_told = refusal;
    m_terminal.showNote(refusal + QStringLiteral(" Still waiting."),
                        TerminalEngine::Note::Captured);
    m_view.showStatus(statusText());
}
