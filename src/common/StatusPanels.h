#pragma once

#include <QString>

// The texts of the status bar's three panels (Status, Settings, ConnectTime) as the session's
// calls on its view leave them. The window shows them and a test's recording view keeps them,
// both by this one rule.
struct StatusPanels {
    // The design's texts, kept until the first connection is shown.
    QString status = QStringLiteral("Status:");
    QString settings = QStringLiteral("Settings:");
    QString connectTime;

    // The Status panel names the port and the Settings panel the line settings; closed, the
    // connect time is emptied.
    void showConnection(bool open, const QString& port, const QString& lineSettings);
    void showLineSettings(const QString& lineSettings);
    // A message in the Status panel; "" leaves its prefix alone.
    void showStatus(const QString& message);
    void showConnectTime(const QString& text);
};
