#pragma once

#include <QtGlobal>

// What the bytes after an EOT that was answered with a NAK are: a lone EOT may be line noise,
// or a block's header that the line changed. Pure: bytes and the time in, a verdict out.
class XmodemAfterEot {
public:
    enum class Verdict {
        Held,        // a first character of text: the sender's words, or noise?
        Words,       // a second one: the sender's closing words instead of a second EOT
        RestOfBlock, // back to back with the EOT: the rest of a block whose header it was
        Noise        // after a pause: no part of anything the EOT began
    };

    // A block's bytes never pause as long as charMs.
    explicit XmodemAfterEot(qint64 charMs) : m_charMs(charMs) {}

    // The EOT came at nowMs and was answered.
    void answered(qint64 nowMs) {
        m_frameMs = nowMs;
        m_holding = false;
    }
    // A byte that is no header, EOT or CAN; `c` is taken after the held character, if any.
    Verdict take(char c, qint64 nowMs);
    // Drops the held character (a header, a CAN or a request came).
    void dropHeld() { m_holding = false; }
    bool holding() const { return m_holding; }
    char held() const { return m_held; }

    // What a sender writes as words: printable ASCII and the line controls.
    static bool isText(char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t';
    }

private:
    qint64 m_charMs;
    qint64 m_frameMs = 0; // the last byte that may belong with the EOT came then
    bool m_holding = false;
    char m_held = 0;
};
