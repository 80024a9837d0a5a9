#pragma once

#include "SessionView.h"

#include <functional>

// The session's one way to its window. Every procedure that shows something is given this at
// its construction; it passes each call on to the view when one is set and does nothing (and
// chooses nothing) while there is none: before the window is made, after it has gone, or in a
// session that runs without one.
class ViewRelay : public SessionView {
public:
    void setView(SessionView* view) { m_view = view; }
    // What the Status panel says when a message is cleared from it ("" for its prefix alone):
    // a state that lasts (waiting for a lost device) stays in view after passing messages.
    void setRestingStatus(std::function<QString()> resting) { m_resting = std::move(resting); }

    void showConnection(bool open, const QString& port, const QString& settings) override {
        if (m_view)
            m_view->showConnection(open, port, settings);
    }
    void showLineSettings(const QString& settings) override {
        if (m_view)
            m_view->showLineSettings(settings);
    }
    void showStatus(const QString& message) override {
        if (m_view)
            m_view->showStatus(message.isEmpty() && m_resting ? m_resting() : message);
    }
    void showConnectTime(const QString& text) override {
        if (m_view)
            m_view->showConnectTime(text);
    }
    void showCapture(bool capturing, const QString& fileTitle) override {
        if (m_view)
            m_view->showCapture(capturing, fileTitle);
    }
    void showWakeWindow() override {
        if (m_view)
            m_view->showWakeWindow();
    }
    std::optional<PortPropertiesChoice> askProperties(const PortPropertiesStart& start) override {
        return m_view ? m_view->askProperties(start) : std::nullopt;
    }
    DeploymentOutcome askDeployment(DeploymentParameters& parameters) override {
        return m_view ? m_view->askDeployment(parameters) : DeploymentOutcome::Closed;
    }

private:
    SessionView* m_view = nullptr;
    std::function<QString()> m_resting;
};
