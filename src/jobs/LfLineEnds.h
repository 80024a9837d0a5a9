#pragma once

#include <QByteArray>

// The instrument's answers as a text file of the platform: its CR LF and lone CR line ends
// become LF, also when a pair is split between two pieces, and the text ends with a newline.
class LfLineEnds {
public:
    // The next piece as it may be written now; a CR at its end waits for what follows it.
    QByteArray feed(const QByteArray& bytes);
    // What is still to be written at the end: the held CR, or the missing last newline.
    QByteArray finish();

private:
    bool m_heldCr = false;
    bool m_any = false;    // something was written
    bool m_lastLf = false; // what was written last is a line end
};
