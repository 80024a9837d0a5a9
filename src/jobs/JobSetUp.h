#pragma once

#include "JobRequest.h"

#include <QString>
#include <functional>

class CommPort;
class Prompter;
class TerminalEngine;

// What a job settles before it opens the line: that its FILE can be written, and the line's
// settings for this run.
namespace JobSetUp {
// Why the job's FILE cannot be written, or exists without --force; empty when it can.
QString targetRefusal(const JobRequest& request);
// This run's line settings and flow control (--line, --flow, else the store); a note for the
// user through `say` when the instrument's console speed is taken for want of any other.
void line(TerminalEngine& terminal, Prompter& prompter, const JobRequest& request,
          const std::function<void(const QString&)>& say, const QString& where);
// The port as a job names it: "/dev/ttyUSB0 (COM1)".
QString where(const CommPort& port);
} // namespace JobSetUp
