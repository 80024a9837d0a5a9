#pragma once

#include "JobRequest.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's options. Parsed before any application object exists, so that the options
// that only print need no display.
class CommandLine {
public:
    enum class Action { Run, Help, Version, ListPorts, Job, Fail };

    explicit CommandLine(const QStringList& arguments); // arguments[0] is the program
    Action action() const { return m_action; }
    QString error() const { return m_error; } // what was wrong, when the action is Fail
    QString port() const; // --port's device, COM1's for this run; empty when not given
    // The job to run without a window, when the action is Job.
    JobRequest job() const { return m_job; }

    static QString versionText();
    QString helpText() const; // names the program: needs a QCoreApplication

private:
    // Takes the job options; says why they do not fit together, empty when they do.
    QString readJob();
    // Takes this run's line options of a job (--line, --flow, --wake); says what is wrong.
    QString readLine();

    QCommandLineParser m_parser;
    QCommandLineOption m_listPorts;
    QCommandLineOption m_port;
    QCommandLineOption m_download;
    QCommandLineOption m_send;
    QCommandLineOption m_dump;
    QCommandLineOption m_quiet;
    QCommandLineOption m_force;
    QCommandLineOption m_line;
    QCommandLineOption m_flow;
    QCommandLineOption m_wake;
    Action m_action = Action::Run;
    JobRequest m_job;
    QString m_error;
};
