#pragma once

#include <QString>

class CommandSender;
class Download;
class Prompter;
class SessionView;
class TerminalEngine;
struct DeploymentParameters;

// The Configure ZORV button: asks the instrument for its nephelometer serial number, reads
// it from the reply, shows the deployment dialog, and sends the deployment it returns
// followed by "LOG".
class ConfigureAction {
public:
    ConfigureAction(TerminalEngine& terminal, CommandSender& sender, const Download& download,
                    DeploymentParameters& deployment, Prompter& prompter, SessionView& view)
        : m_terminal(terminal), m_sender(sender), m_download(download), m_deployment(deployment),
          m_prompter(prompter), m_view(view) {}

    // "ZORV" once the start-up has run to its end; the action runs only for that sensor.
    QString sensorType() const { return m_sensorType; }
    void setSensorType(const QString& type) { m_sensorType = type; }

    // A user action: returns when the dialog has been closed and the deployment sent (or at
    // once when the action may not run); a failure it leaves unhandled is shown once.
    void run();

    // Sends "NEPH.SN", waits 150 ms and returns what the terminal received meanwhile.
    QString querySerialNumber();

private:
    void configure();
    void sendDeployment();

    TerminalEngine& m_terminal;
    CommandSender& m_sender;
    const Download& m_download;
    DeploymentParameters& m_deployment;
    Prompter& m_prompter;
    SessionView& m_view;
    QString m_sensorType;
};
