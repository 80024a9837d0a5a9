#pragma once

#include "JobProgress.h"

#include <QString>
#include <cstdio>

// What a job tells on standard error: its lines, each "zorv-terminal: …", and its progress, a
// bar redrawn in place on a terminal or a plain line in a log. With --quiet only a failure.
class JobOutput {
public:
    JobOutput(std::FILE* err, bool errIsTerminal, bool quiet)
        : m_err(err), m_errIsTerminal(errIsTerminal), m_quiet(quiet) {}

    bool quiet() const { return m_quiet; }
    // One line, unless quiet.
    void say(const QString& line);
    // One line, also when quiet: a failure is always told.
    void sayAlways(const QString& line);
    // The progress as it is now.
    void progress(const JobProgress::Figures& figures);

private:
    void write(const QString& line);

    std::FILE* m_err;
    bool m_errIsTerminal;
    bool m_quiet;
    bool m_barShown = false;
};
