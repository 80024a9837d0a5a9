/*
 * Writes a job's lines and progress to the error stream and the instrument's answers to the output
 * stream, flushing after each write so that a pipe sees it at once.
 */
#include "JobOutput.h"

namespace {
const QString Program = QStringLiteral("zorv-terminal");
} // namespace

void JobOutput::say(const QString& line) {
    if (!m_quiet)
        write(line);
}

void JobOutput::sayAlways(const QString& line) {
    write(line);
}

void JobOutput::write(const QString& line) {
    if (line.isEmpty())
        return;
    if (m_barShown) { // the bar's line stays as it was last drawn
        std::fputc('\n', m_err);
        m_barShown = false;
    }
    std::fputs(
        (Program + QStringLiteral(": ") + line + QLatin1Char('\n')).toLocal8Bit().constData(),
        m_err);
    std::fflush(m_err);
}

void JobOutput::progress(const JobProgress::Figures& f) {
    if (m_quiet)
        return;
    if (m_errIsTerminal) {
        // The "\r" returns to the start of the line, and ESC [K clears whatever an earlier, longer
        // bar left to the right.
        std::fputs(("\r" + JobProgress::bar(f) + "\x1b[K").toLocal8Bit().constData(), m_err);
        std::fflush(m_err);
        m_barShown = true;
    } else {
        write(JobProgress::line(f));
    }
}

void JobOutput::writeOut(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}
