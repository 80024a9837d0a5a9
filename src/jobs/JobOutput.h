#pragma once

#include "JobProgress.h"
#include "LfLineEnds.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

// What a job tells on standard error: its lines, each "zorv-terminal: …", and its progress, a
// bar redrawn in place on a terminal or a plain line in a log. With --quiet only a failure.
// The instrument's answers to a command list go to standard output, with the platform's line
// ends.
class JobOutput {
public:
    JobOutput(std::FILE* out, std::FILE* err, bool errIsTerminal, bool quiet)
        : m_out(out), m_err(err), m_errIsTerminal(errIsTerminal), m_quiet(quiet) {}

    bool quiet() const { return m_quiet; }
    // One line, unless quiet.
    void say(const QString& line);
    // One line, also when quiet: a failure is always told.
    void sayAlways(const QString& line);
    // The progress as it is now.
    void progress(const JobProgress::Figures& figures);

    // What the instrument answered, as it comes; then the end of its last line.
    void answers(const QByteArray& bytes) { writeOut(m_lf.feed(bytes)); }
    void answersEnd() { writeOut(m_lf.finish()); }

private:
    void write(const QString& line);
    void writeOut(const QByteArray& bytes);

    std::FILE* m_out;
    LfLineEnds m_lf;
    std::FILE* m_err;
    bool m_errIsTerminal;
    bool m_quiet;
    bool m_barShown = false;
};
