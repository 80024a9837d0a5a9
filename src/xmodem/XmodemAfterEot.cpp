#include "XmodemAfterEot.h"

// Two characters of text in a row (a block's number and complement never are) are words.
// Anything else that follows the EOT back to back is the rest of a block. After a pause as
// long as charMs a byte is no part of the block that the EOT might have been: taking it for
// one would swallow the sender's repeated EOT without an answer.
XmodemAfterEot::Verdict XmodemAfterEot::take(char c, qint64 nowMs) {
    const bool joined = nowMs - m_frameMs < m_charMs;
    if (isText(c) && !m_holding) {
        m_holding = true;
        m_held = c;
        if (joined)
            m_frameMs = nowMs;
        return Verdict::Held;
    }
    if (isText(c))
        return Verdict::Words;
    if (!joined) {
        m_holding = false;
        return Verdict::Noise;
    }
    m_frameMs = nowMs;
    return Verdict::RestOfBlock;
}
