/*
 * Builds every sentence a job may end with, as plain functions of their arguments that keep no
 * state. The seconds they name come from JobRequest's constants, paths pass through
 * QDir::toNativeSeparators, and byte counts are read from the file on disk at the moment a message
 * is built.
 */
#include "JobMessages.h"

#include <QDir>
#include <QFileInfo>

namespace JobMessages {

QString oneLine(const QString& text) {
    // Splitting on '\n' with SkipEmptyParts drops blank lines, so "a\n\nb\n" becomes "a b";
    // trimmed() then clears whitespace only at the two ends.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
}

QString sentence(const QString& text) {
    const QString line = oneLine(text);
    // A full stop is added only when the line lacks one: "Port lost" gives "Port lost." and "Port
    // lost." stays as it is.
    return line.endsWith(QLatin1Char('.')) ? line : line + QLatin1Char('.');
}

QString speedFound(const QString& where, const QString& settings) {
    return QStringLiteral("The instrument on %1 answers at %2.").arg(where, settings);
}

QString asleep(const QString& where) {
    return QStringLiteral("The instrument on %1 is asleep (SNOOZING): run the job again with "
                          "--wake to wake it.")
        .arg(where);
}

QString waking() {
    return QStringLiteral("The instrument was asleep (SNOOZING): waking it.");
}

QString noAnswer(const QString& where, const QString& settings, bool wakeHint) {
    // %4 is either the hint or an empty string, so without wakeHint the text ends right after
    // "seconds.".
    return QStringLiteral("No answer from the instrument on %1 at %2 within %3 seconds.%4")
        .arg(where, settings, QString::number(JobRequest::AnswerTimeoutSeconds),
             wakeHint ? QStringLiteral(" If it is asleep, --wake wakes it.") : QString());
}

QString noAnswerAfterDownload(const QString& settings, const QString& file) {
    return QStringLiteral("The instrument did not answer at %1 after the download within %2 "
                          "seconds; the data is in %3.")
        .arg(settings, QString::number(JobRequest::AnswerTimeoutSeconds),
             QDir::toNativeSeparators(file));
}

QString neverQuiet(const QString& where) {
    return QStringLiteral("The instrument on %1 did not become ready within %2 seconds: it "
                          "kept sending without a pause.")
        .arg(where)
        .arg(JobRequest::ReadyTimeoutSeconds);
}

QString lineStayedAt(const QString& settings) {
    return QStringLiteral("The line stayed at %1.").arg(settings);
}

QString lineClosed(const QString& where) {
    return QStringLiteral("The line to %1 was closed.").arg(where);
}

QString noSwitchBack(const QString& file) {
    return QStringLiteral("The data is in %1, but the instrument did not say that it went back "
                          "to 9600 baud within %2 seconds.")
        .arg(QDir::toNativeSeparators(file), QString::number(JobRequest::AnswerTimeoutSeconds));
}

QString stoppedAfterDownload(const QString& file) {
    // The size is the file's size when this message is built, not a count kept by the transfer.
    return QStringLiteral("Stopped by the user after the download was complete: the data is in "
                          "%1 (%2 bytes); the instrument's answer at 9600 baud was not awaited.")
        .arg(QDir::toNativeSeparators(file))
        .arg(QFileInfo(file).size());
}

QString stopped() {
    return QStringLiteral("Stopped by the user.");
}

QString summary(const JobRequest& request, qint64 transferMs, qint64 blocks,
                const QString& sendOutcome) {
    const QString file = QDir::toNativeSeparators(request.file);
    // Only Download and Dump read the file's size; Send hands back the command list's own outcome
    // text unchanged, and None gets an empty string.
    switch (request.kind) {
    case JobRequest::Kind::Download:
        // transferMs is shown in seconds with two decimals: 23100 ms gives "23.10".
        return QStringLiteral("%1 bytes into %2 in %3 s, %4 blocks; the line is back at 9600 "
                              "baud.")
            .arg(QFileInfo(request.file).size())
            .arg(file)
            .arg(double(transferMs) / 1000.0, 0, 'f', 2)
            .arg(blocks);
    case JobRequest::Kind::Dump:
        return QStringLiteral("%1 bytes of text into %2.")
            .arg(QFileInfo(request.file).size())
            .arg(file);
    case JobRequest::Kind::Send:
        return sendOutcome;
    case JobRequest::Kind::None:
        break;
    }
    return QString();
}

} // namespace JobMessages
