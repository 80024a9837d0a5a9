#pragma once

#include "SessionView.h"

#include <functional>

// What the session shows, for a job without a window: the Status panel's messages become
// progress lines, and the wake window is the news that the instrument went to sleep. Everything
// else has no place on a command line; the dialogs are never asked for.
class JobView : public SessionView {
public:
    std::function<void(const QString&)> onStatus;
    std::function<void()> onAsleep;

    void showConnection(bool, const QString&, const QString&) override {}
    void showLineSettings(const QString&) override {}
    void showStatus(const QString& message) override {
        if (onStatus && !message.isEmpty())
            onStatus(message);
    }
    void showConnectTime(const QString&) override {}
    void showCapture(bool, const QString&) override {}
    void showWakeWindow() override {
        if (onAsleep)
            onAsleep();
    }
    std::optional<PortPropertiesChoice> askProperties(const PortPropertiesStart&) override {
        return std::nullopt;
    }
    DeploymentOutcome askDeployment(DeploymentParameters&) override {
        return DeploymentOutcome::Cancelled;
    }
};
