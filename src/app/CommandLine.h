#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's options. Parsed before any application object exists, so that the options
// that only print need no display.
class CommandLine {
public:
    enum class Action { Run, Help, Version, ListPorts, Fail };

    explicit CommandLine(const QStringList& arguments); // arguments[0] is the program
    Action action() const { return m_action; }
    QString error() const { return m_error; } // what was wrong, when the action is Fail
    QString port() const;                     // --port's device; empty when not given
    // COM1 is --port's device for this run; nothing when --port was not given.
    void applyPort() const;

    static QString versionText();
    QString helpText() const; // names the program: needs a QCoreApplication

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_listPorts;
    QCommandLineOption m_port;
    Action m_action = Action::Run;
    QString m_error;
};
