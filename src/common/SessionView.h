#pragma once

#include "DeploymentParameters.h"
#include "PortProperties.h"

#include <QString>
#include <optional>

// What the session shows and asks on its window. The window implements it; tests implement
// it with a recorder. Texts come without the panels' prefixes: what the status bar's panels
// show after each call is StatusPanels' rule.
class SessionView {
public:
    virtual ~SessionView() = default;

    // The one display of the connection: Connect's check mark, Transmit Text File, the
    // indicator images, and the Status (port) and Settings panels; closed, the panels show
    // their prefixes alone and the connect time is emptied.
    virtual void showConnection(bool open, const QString& port, const QString& settings) = 0;
    // The Settings panel after a change of the line settings.
    virtual void showLineSettings(const QString& settings) = 0;
    // A message in the Status panel; "" leaves its prefix alone.
    virtual void showStatus(const QString& message) = 0;
    virtual void showConnectTime(const QString& text) = 0;
    // Caption, Open/Close Log File menu items and toolbar buttons; the file title is the
    // file's name without its folder.
    virtual void showCapture(bool capturing, const QString& fileTitle) = 0;
    // The wake window (modeless); showing it again leaves it shown.
    virtual void showWakeWindow() = 0;

    // The port properties dialog, modal: what the user chose, or nothing on Cancel.
    virtual std::optional<PortPropertiesChoice> askProperties(const PortPropertiesStart& start) = 0;
    // The deployment dialog, modal, editing the parameters.
    virtual DeploymentOutcome askDeployment(DeploymentParameters& parameters) = 0;
};
