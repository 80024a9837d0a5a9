/*
 * Turns the program's arguments into one Action, plus a JobRequest for a job without a window,
 * with no application object needed. The constructor declares every option, moves Qt's own options
 * aside through QtOptions::split, and parses the rest with QCommandLineParser. It then walks a
 * chain of checks in which the first that holds decides the action and the error text. readJob and
 * readLine are steps of that chain: readJob checks how the job options combine and fills m_job,
 * then hands on to readLine for the line options.
 */
#include "CommandLine.h"

#include "AppSettings.h"
#include "BuildInfo.h"
#include "LineKinds.h"
#include "LineSettings.h"
#include "QtOptions.h"

// Options built with a third argument (DEVICE, FILE, LIST, SETTINGS, MODE) take a value; the
// others are plain switches.
CommandLine::CommandLine(const QStringList& arguments)
    : m_listPorts(QStringLiteral("list-ports"),
                  QStringLiteral("List the serial devices found and the COM port that opens "
                                 "each, and exit.")),
      m_port(QStringLiteral("port"),
             QStringLiteral("COM1, the port the program opens, is DEVICE for this run; the "
                            "settings file is not changed."),
             QStringLiteral("DEVICE")),
      m_download(QStringLiteral("download"),
                 QStringLiteral("Without a window: download the logged data into FILE (READ.DATA, "
                                "XMODEM-1K at 115200 baud, back to 9600) and exit."),
                 QStringLiteral("FILE")),
      m_send(QStringLiteral("send"),
             QStringLiteral("Without a window: send the command list LIST, one command a line, "
                            "print what the instrument answers, and exit."),
             QStringLiteral("LIST")),
      m_dump(QStringLiteral("dump"),
             QStringLiteral("Without a window: save the instrument's text dump (TEXT.DUMP) into "
                            "FILE and exit."),
             QStringLiteral("FILE")),
      m_quiet(QStringLiteral("quiet"),
              QStringLiteral("With a job: no progress on standard error, only a failure.")),
      m_force(QStringLiteral("force"),
              QStringLiteral("With --download or --dump: replace FILE when it exists.")),
      m_line(QStringLiteral("line"),
             QStringLiteral("With a job: the line's SETTINGS for this run (speed,parity,data "
                            "bits,stop bits, for example 9600,n,8,1); nothing is stored. Without "
                            "it, the stored settings, else 9600,n,8,1, the instrument's console "
                            "speed. auto finds the console's speed: 9600, 19200, 38400, 57600 "
                            "and 115200 baud (n,8,1) are tried in turn, each with one carriage "
                            "return, and the first whose answer is clean text is taken."),
             QStringLiteral("SETTINGS")),
      m_flow(QStringLiteral("flow"),
             QStringLiteral("With a job: the flow control for this run: none, xonxoff or rtscts; "
                            "nothing is stored. Without it, xonxoff."),
             QStringLiteral("MODE")),
      m_wake(QStringLiteral("wake"),
             QStringLiteral("With a job: wake an instrument that is asleep (SNOOZING, or no "
                            "answer at all) with the wake sequence, as the wake window does.")) {
    // The placeholders are filled in order with the settings file's path and the two job timeouts
    // in seconds, so the help always shows the values the program uses.
    m_parser.setApplicationDescription(
        QStringLiteral("ZORV Terminal Session: the service terminal for the ZORV instrument on "
                       "a serial line.\n\n"
                       "COMn opens the device mapped in the settings file, section Ports (for "
                       "example\nCOM1=/dev/ttyS0), else /dev/ttyUSB<n-1>. The session opens "
                       "COM1.\nSettings file: %1\n\n"
                       "Qt's own options (-platform, -style, -reverse, -display ...) are taken "
                       "as by any Qt program.\n\n"
                       "Jobs without a window (--download, --send, --dump) need no display. "
                       "They open COM1\n(or --port DEVICE, which may be rfc2217://HOST:PORT) as "
                       "Connect does, run the job\nand exit: 0 when all of it succeeded, 1 when "
                       "it failed (one line on standard\nerror says why), 2 for wrong usage. "
                       "A job fails when the instrument stays\nsilent for %2 seconds while the "
                       "job waits for it. Progress goes to standard\nerror: a bar on a "
                       "terminal, a line every few seconds otherwise. An existing\nFILE is "
                       "replaced only with --force. Each job holds its device alone, so jobs\n"
                       "on different devices run side by side. The job begins once the "
                       "instrument has\nanswered the connect sequence and the line has then "
                       "been quiet for half a\nsecond; one that never goes quiet is given up "
                       "after %3 seconds.")
            .arg(AppSettings::fileName())
            .arg(JobRequest::AnswerTimeoutSeconds)
            .arg(JobRequest::ReadyTimeoutSeconds));
    // Our own help and version options: Qt's would add --help-all, whose list of Qt's options
    // needs a GUI application, where the help must work without a display; the description
    // names Qt's options instead.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    // QCommandLineParser lists options in its help in the order they are added, so this order is
    // the order --help prints.
    m_parser.addOption(help);
    m_parser.addOption(version);
    m_parser.addOption(m_listPorts);
    m_parser.addOption(m_port);
    for (const QCommandLineOption* o :
         {&m_download, &m_send, &m_dump, &m_quiet, &m_force, &m_line, &m_flow, &m_wake})
        m_parser.addOption(*o);

    // "-port" is --port, as Qt's own options come with one dash; "-xyz" is not -x -y -z.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    // Only split.ours reaches the parser. parse, unlike process, neither prints nor exits, so
    // every failure lands in m_error and main decides what to print.
    const QtOptions::Split split = QtOptions::split(arguments);
    const bool parsed = m_parser.parse(split.ours);
    // The first check that holds wins. A missing value after a Qt option outranks the parser's
    // error, because split stopped early and the list it handed over may be cut short. Usage
    // errors and a refused --port come before --help and --version, so these still fail with a bad
    // --port; help and version come before readJob, so they work whatever job options are also
    // given.
    if (!split.error.isEmpty()) {
        m_action = Action::Fail;
        m_error = split.error;
    } else if (!parsed) {
        m_action = Action::Fail;
        m_error = m_parser.errorText();
    } else if (!m_parser.positionalArguments().isEmpty()) {
        m_action = Action::Fail;
        m_error = QStringLiteral("Unexpected argument '%1'.")
                      .arg(m_parser.positionalArguments().constFirst());
    } else if (m_parser.isSet(m_port) && port().isEmpty()) {
        m_action = Action::Fail;
        m_error = QStringLiteral("--port needs a device, for example --port /dev/ttyUSB0.");
    } else if (const QString why = LineKinds::refusal(port()); !why.isEmpty()) {
        m_action = Action::Fail;
        m_error = QStringLiteral("--port: %1.").arg(why);
    } else if (m_parser.isSet(help)) {
        m_action = Action::Help;
    } else if (m_parser.isSet(version)) {
        m_action = Action::Version;
    } else if (const QString why = readJob(); !why.isEmpty()) {
        m_action = Action::Fail;
        m_error = why;
    } else if (m_parser.isSet(m_listPorts)) {
        m_action = Action::ListPorts;
    } else if (m_job.kind != JobRequest::Kind::None) {
        m_action = Action::Job;
    }
}

// Tracing "--download a --dump b": the first pass records --download and fills m_job, the second
// adds --dump and returns "One job at a time: --download and --dump were both given." A repeated
// "--send x --send y" is caught by its own values count before the two-job test.
QString CommandLine::readJob() {
    const struct {
        const QCommandLineOption& option;
        JobRequest::Kind kind;
    } jobs[] = {{m_download, JobRequest::Kind::Download},
                {m_send, JobRequest::Kind::Send},
                {m_dump, JobRequest::Kind::Dump}};
    QStringList given;
    for (const auto& j : jobs) {
        if (!m_parser.isSet(j.option))
            continue;
        given << QStringLiteral("--") + j.option.names().constFirst();
        const QStringList values = m_parser.values(j.option);
        if (values.size() > 1)
            return QStringLiteral("One job at a time: %1 was given twice.").arg(given.last());
        if (given.size() > 1)
            return QStringLiteral("One job at a time: %1 and %2 were both given.")
                .arg(given.constFirst(), given.last());
        // "--dump=" yields an empty value; every job needs one, --send's command list included.
        if (values.constFirst().isEmpty())
            return QStringLiteral("%1 needs a file name.").arg(given.last());
        m_job.kind = j.kind;
        m_job.file = values.constFirst();
    }
    if (m_parser.isSet(m_listPorts) && !given.isEmpty())
        return QStringLiteral("--list-ports and %1 do not go together.").arg(given.constFirst());
    // The modifiers are refused without a job, so "--quiet" alone is a usage error.
    if (given.isEmpty())
        for (const QCommandLineOption* o : {&m_quiet, &m_force, &m_line, &m_flow, &m_wake})
            if (m_parser.isSet(*o))
                return QStringLiteral("--%1 goes with a job: --download, --send or --dump.")
                    .arg(o->names().constFirst());
    // Reached only when a job was given or no modifier is set, so these are true only for a job.
    m_job.quiet = m_parser.isSet(m_quiet);
    m_job.force = m_parser.isSet(m_force);
    if (m_job.force && m_job.kind == JobRequest::Kind::Send)
        return QStringLiteral("--force goes with --download or --dump: --send writes no file.");
    return readLine();
}

// A repeated --line or --flow is refused, since value() would keep only the last one.
QString CommandLine::readLine() {
    for (const QCommandLineOption* o : {&m_line, &m_flow})
        if (m_parser.values(*o).size() > 1)
            return QStringLiteral("--%1 was given twice.").arg(o->names().constFirst());
    if (m_parser.isSet(m_line)) {
        const QString settings = m_parser.value(m_line).trimmed();
        // Only the exact word "auto", after trimming, turns on speed finding and leaves m_job.line
        // as it was; other text must pass LineSettings::refusal and is stored trimmed, so "
        // 9600,n,8,1 " becomes "9600,n,8,1".
        if (settings == QStringLiteral("auto")) {
            m_job.findSpeed = true;
        } else if (const QString why = LineSettings::refusal(settings); !why.isEmpty()) {
            return QStringLiteral("--line: %1").arg(why);
        } else {
            m_job.line = settings;
        }
    }
    if (m_parser.isSet(m_flow)) {
        // Case and surrounding spaces do not matter: " RtsCts" becomes "rtscts" and selects
        // FlowControl::Rts.
        const QString mode = m_parser.value(m_flow).trimmed().toLower();
        const struct {
            const char* name;
            FlowControl flow;
        } modes[] = {{"none", FlowControl::None},
                     {"xonxoff", FlowControl::XonXoff},
                     {"rtscts", FlowControl::Rts}};
        for (const auto& m : modes)
            if (mode == QLatin1String(m.name))
                m_job.flow = m.flow;
        // Still unset means no table entry matched; the message quotes the value as typed, not the
        // lowered one.
        if (!m_job.flow)
            return QStringLiteral("--flow: \"%1\" is none of none, xonxoff and rtscts.")
                .arg(m_parser.value(m_flow));
    }
    m_job.wake = m_parser.isSet(m_wake);
    return QString();
}

QString CommandLine::port() const {
    return m_parser.value(m_port);
}

QString CommandLine::versionText() {
    return QStringLiteral("zorv-terminal %1\n").arg(BuildInfo::Version);
}

QString CommandLine::helpText() const {
    return m_parser.helpText();
}
