#pragma once

#include <QDialog>

class CommandSender;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class TerminalControl;

// "Configure ZORV for Deployment": shows the deployment parameters of Module1 for editing;
// OK stores them, sends them to the instrument and starts logging; Cancel sends nothing.
class DeploymentDialog : public QDialog {
    Q_OBJECT
public:
    DeploymentDialog(TerminalControl& comm, CommandSender& sender, Prompter& prompter,
                     QWidget* parent = nullptr);

    // Centres the window and fills the boxes from the deployment parameters.
    void load();

    QLineEdit* Text1 = nullptr; // start date
    QLineEdit* Text2 = nullptr; // start time
    QLineEdit* Text3 = nullptr; // sampling interval
    QLineEdit* Text4 = nullptr; // nephelometer serial number
    QPushButton* ConfigOK = nullptr;
    QPushButton* ConfigNot = nullptr;

public slots:
    void ConfigOK_Click();
    void ConfigNot_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool readBoxes();
    void sendDeployment();

    TerminalControl& m_comm;
    CommandSender& m_sender;
    Prompter& m_prompter;
};
