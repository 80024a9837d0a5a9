#include "JobSetUp.h"

#include "AppSettings.h"
#include "CommPort.h"
#include "FailureReport.h"
#include "FileKind.h"
#include "LineSettings.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

#include <QDir>
#include <QFileInfo>

QString JobSetUp::targetRefusal(const JobRequest& request) {
    if (request.kind != JobRequest::Kind::Download && request.kind != JobRequest::Kind::Dump)
        return QString();
    if (QFileInfo::exists(request.file) && FileKind::of(request.file) == FileKind::Regular &&
        !request.force)
        return QStringLiteral("%1 exists; give --force to replace it.")
            .arg(QDir::toNativeSeparators(request.file));
    // Before the instrument is asked for anything.
    return FileKind::writeRefusal(request.file);
}

// This run's line: --line and --flow, else what the store says; a job never speaks at a speed
// that nobody chose, so without either it takes the instrument's console speed, and says so.
void JobSetUp::line(TerminalEngine& t, Prompter& prompter, const JobRequest& request,
                    const std::function<void(const QString&)>& say, const QString& where) {
    QString settings = request.line;
    if (settings.isEmpty() && !request.findSpeed) { // --line auto: the search sets the speed
        const QString stored = AppSettings::loadProperties().settings;
        if (stored.isEmpty() || !LineSettings::refusal(stored).isEmpty()) {
            settings = ZorvProtocol::ConsoleSettings;
            say(QStringLiteral("%1 at %2, the instrument's console speed: no --line given%3.")
                    .arg(where, settings,
                         stored.isEmpty() ? QStringLiteral(" and none stored")
                                          : QStringLiteral(" and the stored one refused")));
        }
    }
    if (!settings.isEmpty())
        attempt(prompter, [&] { t.switchLineSettings(settings); });
    if (request.flow)
        attempt(prompter, [&] { t.switchFlowControl(*request.flow); });
}

QString JobSetUp::where(const CommPort& port) {
    return QStringLiteral("%1 (%2)").arg(port.device(), port.name());
}
