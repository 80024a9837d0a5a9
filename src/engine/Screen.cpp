/*
 * Keeps the terminal's text as a bounded deque of Latin-1 lines plus a cursor column, driven
 * through a small state machine. feed splits its input into runs of printable bytes, which putRun
 * writes at the cursor, and single other bytes, which go to control. Once ESC is seen, escaped
 * consumes the rest of the sequence one byte at a time; the state persists, so a sequence may span
 * several feeds. newLine enforces the line limit by dropping lines from the top and counting them,
 * and revision rises on each non-empty feed and on clear.
 */
#include "Screen.h"

#include <algorithm>
#include <cstring>

namespace {
// A sequence longer than this is broken and would otherwise swallow the text behind it.
constexpr int MaxSequence = 64;
// The limit for string sequences, which end only at BEL or at ESC followed by a backslash.
constexpr int MaxString = 4096;

inline bool printable(unsigned char c) {
    // Every byte from 0x20 on except DEL counts as printable, so bytes from 0x80 up are written as
    // text.
    return c >= 0x20 && c != 0x7f;
}
} // namespace

Screen::Screen(int maxLines, int maxColumns)
    : m_maxLines(std::max(1, maxLines)), m_maxColumns(std::max(1, maxColumns)) {
    // There is always at least one line, the cursor's, so m_lines.back() is always valid.
    m_lines.emplace_back();
}

void Screen::clear() {
    // Only the text and the cursor restart; the dropped-line count is kept.
    m_lines.clear();
    m_lines.emplace_back();
    m_column = 0;
    m_state = State::Text;
    ++m_revision;
}

int Screen::takeBells() {
    // Returns the count and resets it to zero in one step.
    return std::exchange(m_bells, 0);
}

QString Screen::text() const {
    // Reserves room for every line plus two bytes of CR LF each, one pair more than the join
    // needs.
    qsizetype total = 0;
    for (const QByteArray& l : m_lines)
        total += l.size() + 2;
    QByteArray joined;
    joined.reserve(total);
    bool first = true;
    for (const QByteArray& l : m_lines) {
        if (!first)
            joined.append("\r\n", 2);
        first = false;
        joined.append(l);
    }
    return QString::fromLatin1(joined);
}

void Screen::newLine() {
    m_lines.emplace_back();
    m_column = 0;
    // Example: with maxLines 5000, the 5001st line pushes out the first and the dropped count
    // becomes 1.
    while (int(m_lines.size()) > m_maxLines) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

// Writes printable bytes at the cursor, overwriting what stands there and wrapping at the
// column limit.
void Screen::putRun(const char* data, qsizetype size) {
    while (size > 0) {
        // Wrapping happens only before a write, so the cursor may rest at m_maxColumns until the
        // next printable byte arrives.
        if (m_column >= m_maxColumns)
            newLine();
        QByteArray& l = m_lines.back();
        const qsizetype n = std::min<qsizetype>(size, m_maxColumns - m_column);
        // A tab can leave the cursor beyond the line's end; the gap is filled with spaces.
        if (l.size() < m_column)
            l.append(m_column - l.size(), ' ');
        if (m_column == l.size()) {
            l.append(data, n);
        } else {
            // Bytes over existing text overwrite it; the rest of the run, if any, extends the
            // line.
            const qsizetype overlap = std::min<qsizetype>(n, l.size() - m_column);
            std::memcpy(l.data() + m_column, data, size_t(overlap));
            if (n > overlap)
                l.append(data + overlap, n - overlap);
        }
        m_column += int(n);
        data += n;
        size -= n;
    }
}

void Screen::control(unsigned char c) {
    switch (c) {
    case '\r':
        m_column = 0;
        break;
    case '\n':
        newLine();
        break;
    case '\b':
        if (m_column > 0)
            --m_column;
        break;
    case '\t':
        // Moves to the next multiple of TabWidth, e.g. from column 3 to 8 and from 8 to 16, but
        // never past the column limit.
        m_column = std::min(m_maxColumns, (m_column / TabWidth + 1) * TabWidth);
        break;
    case 0x07:
        ++m_bells;
        break;
    case 0x1b:
        m_state = State::Escape;
        // The length counter restarts with each ESC, so the limits apply to one sequence at a
        // time.
        m_sequenceLength = 0;
        break;
    default:
        break; // other control bytes are not shown
    }
}

void Screen::escaped(unsigned char c) {
    // The counter includes the byte that ends the sequence; a sequence running past its limit is
    // abandoned, and the bytes after it are shown as text.
    ++m_sequenceLength;
    switch (m_state) {
    case State::Escape:
        if (c == '[')
            m_state = State::Csi;
        else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
            m_state = State::String;
        else if (c >= 0x20 && c <= 0x2f)
            m_state = State::EscapeIntermediate;
        else
            m_state = State::Text;
        break;
    case State::EscapeIntermediate:
        if (!(c >= 0x20 && c <= 0x2f) || m_sequenceLength > MaxSequence)
            m_state = State::Text;
        break;
    case State::Csi:
        // A final byte from 0x40 to 0x7E ends a CSI sequence; its parameters are never acted on.
        if ((c >= 0x40 && c <= 0x7e) || m_sequenceLength > MaxSequence)
            m_state = State::Text;
        else if (c == 0x1b)
            m_state = State::Escape, m_sequenceLength = 0;
        else if (c < 0x20)
            control(c); // C0 controls act inside a sequence
        break;
    case State::String:
        // A string ends at BEL, at ESC followed by a backslash, or once it grows past MaxString.
        if (c == 0x07 || m_sequenceLength > MaxString)
            m_state = State::Text;
        else if (c == 0x1b)
            m_state = State::StringEscape;
        break;
    case State::StringEscape:
        // After an ESC inside a string, only a backslash ends it; any other byte is taken as
        // string content again.
        m_state = c == '\\' ? State::Text : State::String;
        break;
    case State::Text:
        break;
    }
}

void Screen::feed(const char* data, qsizetype size) {
    if (size <= 0)
        return;
    // revision changes on any non-empty input, even when the bytes change no visible text.
    ++m_revision;
    const char* end = data + size;
    const char* p = data;
    while (p < end) {
        // Inside a sequence, bytes go one at a time to escaped, so a sequence split across feeds
        // carries on from the saved state.
        if (m_state != State::Text) {
            escaped(static_cast<unsigned char>(*p++));
            continue;
        }
        const char* run = p;
        // Scanning a whole printable run first lets putRun copy it in blocks instead of byte by
        // byte.
        while (p < end && printable(static_cast<unsigned char>(*p)))
            ++p;
        if (p > run)
            putRun(run, p - run);
        if (p < end)
            control(static_cast<unsigned char>(*p++));
    }
}
