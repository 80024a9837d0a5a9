#pragma once

#include "DeploymentParameters.h"

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;

// "Configure ZORV for Deployment": shows the deployment parameters for editing. OK stores
// what the boxes say in them (also when the interval is then refused) and closes the dialog
// with DeploymentOutcome::Send; the caller sends the deployment. Cancel sends nothing.
class DeploymentDialog : public QDialog {
    Q_OBJECT
public:
    DeploymentDialog(DeploymentParameters& parameters, Prompter& prompter,
                     QWidget* parent = nullptr);

    // Centres the window and fills the boxes from the parameters.
    void load();
    DeploymentOutcome outcome() const { return m_outcome; }

    QLineEdit* startDateBox() const { return m_startDateBox; }
    QLineEdit* startTimeBox() const { return m_startTimeBox; }
    QLineEdit* intervalBox() const { return m_intervalBox; }
    QLineEdit* serialBox() const { return m_serialBox; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();
    void cancel();
    bool readBoxes();

    DeploymentParameters& m_parameters;
    Prompter& m_prompter;
    DeploymentOutcome m_outcome = DeploymentOutcome::Closed;

    QLineEdit* m_startDateBox = nullptr;
    QLineEdit* m_startTimeBox = nullptr;
    QLineEdit* m_intervalBox = nullptr;
    QLineEdit* m_serialBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
