#pragma once

#include "DeploymentParameters.h"
#include "PortProperties.h"

#include <optional>

class Prompter;
class QWidget;

// The modal dialogs the session asks its window for: each is shown over the window and runs
// its own event loop until the user closes it; what the user chose comes back.
class SessionDialogs {
public:
    // The prompter is the dialogs', for their messages; parent may be none.
    SessionDialogs(Prompter& prompter, QWidget* parent) : m_prompter(prompter), m_parent(parent) {}

    // The port properties dialog: what the user chose, or nothing when it was not OK.
    std::optional<PortPropertiesChoice> askProperties(const PortPropertiesStart& start);
    // The deployment dialog, editing the parameters: how it was left.
    DeploymentOutcome askDeployment(DeploymentParameters& parameters);

private:
    Prompter& m_prompter;
    QWidget* m_parent;
};
