/*
 * Keeps the three status-bar texts as the session's view calls leave them, adding each panel's
 * prefix in its setter. showConnection goes through the same setters and empties the connect time
 * only when the line is closed, so an open connection keeps its time.
 */
#include "StatusPanels.h"

namespace {
const QString StatusPrefix = QStringLiteral("Status: ");
const QString SettingsPrefix = QStringLiteral("Settings: ");
} // namespace

void StatusPanels::showConnection(bool open, const QString& port, const QString& lineSettings) {
    showStatus(port);
    showLineSettings(lineSettings);
    if (!open)
        showConnectTime(QString());
}

void StatusPanels::showLineSettings(const QString& lineSettings) {
    settings = SettingsPrefix + lineSettings;
}

void StatusPanels::showStatus(const QString& message) {
    status = StatusPrefix + message;
}

void StatusPanels::showConnectTime(const QString& text) {
    connectTime = text;
}
