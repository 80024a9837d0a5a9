#pragma once

#include "SessionView.h"
#include "StatusPanels.h"

#include <QStringList>
#include <functional>

// A SessionView that remembers the last state of everything, logs every call in order, and
// answers the dialogs from the test.
class ViewRecorder : public SessionView {
public:
    QStringList log;
    // The status bar's panels, by the window's own rule.
    StatusPanels panels;
    bool connected = false; // check mark, Transmit Text File and the indicator
    bool capturing = false;
    QString fileTitle;
    int wakeShown = 0;

    // The dialogs' answers: nothing chosen and the close box, unless a test says otherwise.
    std::function<std::optional<PortPropertiesChoice>(const PortPropertiesStart&)> properties;
    std::function<DeploymentOutcome(DeploymentParameters&)> deployment;
    int propertiesAsked = 0;
    int deploymentAsked = 0;

    void showConnection(bool open, const QString& port, const QString& lineSettings) override {
        connected = open;
        panels.showConnection(open, port, lineSettings);
        log << QStringLiteral("connection:%1:%2:%3").arg(open).arg(port, lineSettings);
    }
    void showLineSettings(const QString& lineSettings) override {
        panels.showLineSettings(lineSettings);
        log << QStringLiteral("settings:") + lineSettings;
    }
    void showStatus(const QString& message) override {
        panels.showStatus(message);
        log << QStringLiteral("status:") + message;
    }
    void showConnectTime(const QString& text) override {
        panels.showConnectTime(text);
        log << QStringLiteral("connectTime:") + text;
    }
    void showCapture(bool on, const QString& title) override {
        capturing = on;
        fileTitle = title;
        log << QStringLiteral("capture:%1:%2").arg(on).arg(title);
    }
    void showWakeWindow() override {
        ++wakeShown;
        log << QStringLiteral("wake");
    }
    std::optional<PortPropertiesChoice> askProperties(const PortPropertiesStart& start) override {
        ++propertiesAsked;
        return properties ? properties(start) : std::nullopt;
    }
    DeploymentOutcome askDeployment(DeploymentParameters& parameters) override {
        ++deploymentAsked;
        return deployment ? deployment(parameters) : DeploymentOutcome::Closed;
    }
};
