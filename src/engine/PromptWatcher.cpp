/*
 * Scans each received chunk, joined to a tail carried over from earlier chunks, for every watched
 * prompt, and keeps the unfinished line so that the line a prompt ends can be reported. setPrompts
 * also resets the tail and the line, so a new prompt list never matches against bytes seen under
 * the old one.
 */
#include "PromptWatcher.h"

#include <algorithm>
#include <utility>

namespace {

// Where the text after the last line end begins.
qsizetype lineStart(QByteArrayView text) {
    // lastIndexOf gives -1 when neither byte is found, so a text without line ends starts at 0.
    return std::max(text.lastIndexOf('\r'), text.lastIndexOf('\n')) + 1;
}

} // namespace

void PromptWatcher::setPrompts(const QStringList& prompts) {
    m_prompts.clear();
    m_longest = 0;
    reset();
    for (const QString& p : prompts) {
        m_prompts.append(p.toLatin1());
        m_longest = std::max(m_longest, m_prompts.back().size());
    }
}

QList<int> PromptWatcher::feed(const QByteArray& bytes, QList<QByteArray>* lines) {
    QList<int> found;
    if (m_longest == 0 || bytes.isEmpty())
        return found;
    const QByteArray window = m_tail + bytes;
    const qsizetype seen = m_tail.size();  // matches ending within these were reported before
    QList<std::pair<qsizetype, int>> hits; // (end position, prompt index)
    for (int i = 0; i < m_prompts.size(); ++i) {
        const QByteArray& p = m_prompts[i];
        if (p.isEmpty())
            continue;
        // Starting at seen - size + 1 skips matches lying wholly in the tail, which an earlier
        // chunk already reported. Example: tail "ab" (seen 2) and prompt "abc" start at 0, so "ab"
        // + "c" still matches.
        qsizetype from = std::max<qsizetype>(0, seen - p.size() + 1);
        // Moving on by one from the last start finds overlapping occurrences too.
        for (qsizetype at; (at = window.indexOf(p, from)) >= 0; from = at + 1)
            hits.append({at + p.size(), i});
    }
    // Sorting the pairs orders hits by end position, then by prompt index.
    std::sort(hits.begin(), hits.end());
    for (const auto& h : hits) {
        found.append(h.second);
        if (lines)
            lines->append(lineUpTo(bytes, h.first - seen));
    }
    // longest - 1 bytes are enough to complete any prompt split across chunks, and never more than
    // the window holds.
    const qsizetype keep = std::min(m_longest - 1, window.size());
    m_tail = window.right(keep);
    m_line = lineUpTo(bytes, bytes.size());
    return found;
}

// The line that these bytes, up to `end`, end.
QByteArray PromptWatcher::lineUpTo(const QByteArray& bytes, qsizetype end) const {
    const qsizetype start = lineStart(QByteArrayView(bytes).first(end));
    // With no line end before end, the line began in earlier chunks, so the saved m_line is put in
    // front.
    const QByteArray line = start > 0 ? bytes.mid(start, end - start) : m_line + bytes.left(end);
    // Only the last LineMax bytes are kept, which also bounds m_line, since it is built here.
    return line.right(LineMax);
}
