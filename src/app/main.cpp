/*
 * Decides from the parsed command line what the process becomes: the session window loaded from
 * its own module, a printing action, or a job without a window. The window path creates no
 * QCoreApplication here, because the module makes its own application; everything else runs under
 * a QCoreApplication, so no display is needed. The exit status is the window's or the job's own, 0
 * after printing, and 2 on a usage error.
 */
#include "AppSettings.h"
#include "CliPrompter.h"
#include "Clock.h"
#include "CommPort.h"
#include "CommandLine.h"
#include "CommandLineJob.h"
#include "JobView.h"
#include "PortListing.h"
#include "SerialDevices.h"
#include "Session.h"
#include "StopSignals.h"
#include "WindowModule.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace {

// A job without a window: the session and its procedures in a QCoreApplication, no display.
int runJob(const JobRequest& request, const QString& port) {
    CliPrompter prompter(request.file, request.force);
    SystemClock clock;
    Session session(prompter, clock);
    session.port().setRunDevice(port);
    session.setProgramEnder({}); // the job ends the program when it has ended
    JobView view;
    session.setView(&view);
    // The last argument says whether standard error is a terminal, which chooses between a
    // progress bar and periodic lines.
    CommandLineJob job(session, prompter, view, request, stdout, stderr,
                       ::isatty(STDERR_FILENO) == 1);
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopAsked, &job, &CommandLineJob::stop);
    QObject::connect(&stop, &StopSignals::stopNowAsked, &job, &CommandLineJob::stopNow);
    return job.run();
}

// Encoded with the local 8-bit codec, the same one main decodes argv with.
void print(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line(arguments);
    if (line.action() == CommandLine::Action::Run)
        return WindowModule::open(argc, argv, line.port());

    // The options that only print work without a display: no GUI application for them.
    QCoreApplication app(argc, argv);
    switch (line.action()) {
    case CommandLine::Action::Help:
        print(stdout, line.helpText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, CommandLine::versionText());
        return 0;
    case CommandLine::Action::ListPorts:
        print(stdout, PortListing::text(SerialDevices::found(), CommPort::portMap(line.port()),
                                        AppSettings::fileName()));
        return 0;
    case CommandLine::Action::Job:
        return runJob(line.job(), line.port());
    // Run is listed only to cover every enumerator, since it returned above; Fail drops out to the
    // usage message.
    case CommandLine::Action::Fail:
    case CommandLine::Action::Run:
        break;
    }
    print(stderr, QStringLiteral("zorv-terminal: %1\nTry 'zorv-terminal --help' for the "
                                 "options.\n")
                      .arg(line.error()));
    return 2;
}
