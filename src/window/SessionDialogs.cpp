/*
 * Builds each dialog on the stack over the parent and runs it modally, then returns its answer.
 * The dialog is destroyed when the method returns.
 */
#include "SessionDialogs.h"

#include "DeploymentDialog.h"
#include "PropertiesDialog.h"

std::optional<PortPropertiesChoice>
SessionDialogs::askProperties(const PortPropertiesStart& start) {
    PropertiesDialog dialog(start, m_prompter, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

DeploymentOutcome SessionDialogs::askDeployment(DeploymentParameters& parameters) {
    DeploymentDialog dialog(parameters, m_prompter, m_parent);
    dialog.exec();
    return dialog.outcome();
}
