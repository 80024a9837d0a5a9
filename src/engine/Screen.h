#pragma once

#include <QByteArray>
#include <QString>
#include <deque>

// The terminal's text, fed with received bytes. Printable bytes are shown (bytes from 0x80 on
// as Latin-1); CR, LF, BS, TAB and BEL act; escape sequences and other control bytes are
// consumed. Memory stays bounded whatever arrives: lines wrap at maxColumns and only the last
// maxLines are kept.
class Screen {
public:
    static constexpr int DefaultMaxLines = 5000;
    static constexpr int DefaultMaxColumns = 1024;
    static constexpr int TabWidth = 8;

    explicit Screen(int maxLines = DefaultMaxLines, int maxColumns = DefaultMaxColumns);

    void feed(const char* data, qsizetype size);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
    void clear();

    // Lines joined with CR LF; the line holding the cursor is the last one.
    QString text() const;
    int lineCount() const { return int(m_lines.size()); }
    QString line(int index) const { return QString::fromLatin1(m_lines[size_t(index)]); }
    int cursorColumn() const { return m_column; }

    // Lines dropped from the top since the start; lets a view keep a selection in place.
    qint64 droppedLines() const { return m_dropped; }
    // Changes whenever the text changes.
    quint64 revision() const { return m_revision; }
    // BEL bytes seen since the last call.
    int takeBells();

private:
    enum class State { Text, Escape, EscapeIntermediate, Csi, String, StringEscape };

    void putRun(const char* data, qsizetype size);
    void newLine();
    void control(unsigned char c);
    void escaped(unsigned char c);

    std::deque<QByteArray> m_lines;
    int m_maxLines;
    int m_maxColumns;
    int m_column = 0;
    State m_state = State::Text;
    int m_sequenceLength = 0;
    qint64 m_dropped = 0;
    quint64 m_revision = 0;
    int m_bells = 0;
};
