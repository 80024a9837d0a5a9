#pragma once

#include "DeploymentDialog.h"
#include "DeploymentParameters.h"
#include "PropertiesDialog.h"

#include <QString>
#include <optional>

// What the session shows and asks on its window. The window implements it; tests implement
// it with a recorder. Texts come without the panels' "Status: " and "Settings: ", which are
// the window's.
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
    virtual std::optional<PropertiesDialog::Choice>
    askProperties(const PropertiesDialog::Presets& presets) = 0;
    // The deployment dialog, modal, editing the parameters.
    virtual DeploymentDialog::Outcome askDeployment(DeploymentParameters& parameters) = 0;
};
