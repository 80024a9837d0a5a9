#include "JobSetUp.h"

#include "AppSettings.h"
#include "FailureReport.h"
#include "FileKind.h"
#include "LineSettings.h"
#include "TerminalEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

QString JobSetUp::targetRefusal(const JobRequest& request) {
    if (request.kind != JobRequest::Kind::Download && request.kind != JobRequest::Kind::Dump)
        return QString();
    const QString shown = QDir::toNativeSeparators(request.file);
    if (const QString why = FileKind::refusal(FileKind::of(request.file), true); !why.isEmpty())
        return QStringLiteral("Cannot write %1: %2.").arg(shown, why);
    const QFileInfo info(request.file);
    if (info.exists() && !request.force)
        return QStringLiteral("%1 exists; give --force to replace it.").arg(shown);
    // Before the instrument is asked for anything: a file written beside it is what the job
    // will need.
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.zorv-terminal-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("Cannot write into %1: %2.")
            .arg(QDir::toNativeSeparators(info.absolutePath()), probe.errorString());
    return QString();
}

// This run's line: --line and --flow, else what the store says; a job never speaks at a speed
// that nobody chose, so without either it takes the instrument's console speed, and says so.
void JobSetUp::line(TerminalEngine& t, Prompter& prompter, const JobRequest& request,
                    const std::function<void(const QString&)>& say, const QString& where) {
    QString settings = request.line;
    if (settings.isEmpty() && !request.findSpeed) { // --line auto: the search sets the speed
        const QString stored = AppSettings::loadProperties().settings;
        if (stored.isEmpty() || !LineSettings::refusal(stored).isEmpty()) {
            settings = JobRequest::ConsoleSettings;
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
