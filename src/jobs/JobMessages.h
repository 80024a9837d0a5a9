#pragma once

#include "JobRequest.h"

#include <QString>

// The words a job ends with on standard error, kept apart from the job's course so that a
// reader finds every sentence a script may see in one place. `where` is "/dev/ttyUSB0 (COM1)".
namespace JobMessages {

// A message of several lines as one line.
QString oneLine(const QString& text);
// A cause as the line tells it ("The connection to … was lost: …") as a sentence of its own.
QString sentence(const QString& text);

QString speedFound(const QString& where, const QString& settings);
QString asleep(const QString& where);
QString waking();
// Nothing came back while waiting for the instrument; `wakeHint` adds how --wake helps.
QString noAnswer(const QString& where, const QString& settings, bool wakeHint);
QString noAnswerAfterDownload(const QString& settings, const QString& file);
QString neverQuiet(const QString& where);
QString lineStayedAt(const QString& settings);
QString lineClosed(const QString& where);
QString noSwitchBack(const QString& file);
// Stopped once the data was whole and in its file.
QString stoppedAfterDownload(const QString& file);
QString stopped();

// What a job that went well did: "262144 bytes into data.DATX in 23.10 s, 256 blocks; …".
QString summary(const JobRequest& request, qint64 transferMs, qint64 blocks,
                const QString& sendOutcome);

} // namespace JobMessages
