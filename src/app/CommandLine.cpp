#include "CommandLine.h"

#include "AppSettings.h"
#include "BuildInfo.h"
#include "PortName.h"
#include "QtOptions.h"
#include "Rfc2217Address.h"

CommandLine::CommandLine(const QStringList& arguments)
    : m_listPorts(QStringLiteral("list-ports"),
                  QStringLiteral("List the serial devices found and the COM port that opens "
                                 "each, and exit.")),
      m_port(QStringLiteral("port"),
             QStringLiteral("COM1, the port the program opens, is DEVICE for this run; the "
                            "settings file is not changed."),
             QStringLiteral("DEVICE")) {
    m_parser.setApplicationDescription(
        QStringLiteral("ZORV Terminal Session: the service terminal for the ZORV instrument on "
                       "a serial line.\n\n"
                       "COMn opens the device mapped in the settings file, section Ports (for "
                       "example\nCOM1=/dev/ttyS0), else /dev/ttyUSB<n-1>. The session opens "
                       "COM1.\nSettings file: %1\n\n"
                       "Qt's own options (-platform, -style, -reverse, -display ...) are taken "
                       "as by any Qt program.")
            .arg(AppSettings::fileName()));
    // Our own help and version options: Qt's would add --help-all, whose list of Qt's options
    // needs a GUI application, where the help must work without a display; the description
    // names Qt's options instead.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    m_parser.addOption(help);
    m_parser.addOption(version);
    m_parser.addOption(m_listPorts);
    m_parser.addOption(m_port);

    // "-port" is --port, as Qt's own options come with one dash; "-xyz" is not -x -y -z.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    const QtOptions::Split split = QtOptions::split(arguments);
    const bool parsed = m_parser.parse(split.ours);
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
    } else if (QString why;
               Rfc2217Address::isNetworkDevice(port()) && !Rfc2217Address::parse(port(), &why)) {
        m_action = Action::Fail;
        m_error = QStringLiteral("--port: %1.").arg(why);
    } else if (m_parser.isSet(help)) {
        m_action = Action::Help;
    } else if (m_parser.isSet(version)) {
        m_action = Action::Version;
    } else if (m_parser.isSet(m_listPorts)) {
        m_action = Action::ListPorts;
    }
}

QString CommandLine::port() const {
    return m_parser.value(m_port);
}

void CommandLine::applyPort() const {
    if (!port().isEmpty())
        PortName::setOverride(QStringLiteral("COM1"), port());
}

QString CommandLine::versionText() {
    return QStringLiteral("zorv-terminal %1\n").arg(BuildInfo::Version);
}

QString CommandLine::helpText() const {
    return m_parser.helpText();
}
